#include "app/MainFrameIds.h"
#include "devices/Clock.h"
#include "devices/zuz/PadLink.h"
#include "management/FSTCanvas.h"
#include "simulation/ZuzEmulator.h"
#include "support/MainFrameFixture.h"

#include <wx/combobox.h>
#include <wx/log.h>
#include <wx/statusbr.h>

#include <optional>

namespace velyra {
namespace {

using test::ModalExpectations;

// The main window with an emulated ZUZ attached, on the diagnostics page.
class DiagnosticsPage : public test::MainFrameFixture {
protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        zuz.emplace(clock);
        frame_->SetPadLink(std::make_unique<PadLink>(PadLink::kConnect, PadLinkSeams{&*zuz, &clock, nullptr}));
        ASSERT_TRUE(frame_->padLink()->isConnected());
        click(ID_HOME_PAD);
        click(ID_PAD_SETTINGS);
        click(ID_PAD_DIAGNOSTICS);
        ASSERT_EQ(PageState::DiagnosticTests, frame_->pageState());
    }

    void startTest(const wxString& name) {
        ASSERT_TRUE(frame_->testChoice()->SetStringSelection(name));
        click(ID_TEST_START);
    }
    wxString status(int field) const { return frame_->GetStatusBar()->GetStatusText(field); }
    std::string programLog() const {
        wxLog::FlushActive();
        return test::readFile(dir_->path() + "/logFile.txt");
    }

    ManualClock clock;
    std::optional<sim::ZuzEmulator> zuz;
};

TEST_F(DiagnosticsPage, OnOffKeyPressedThenTheZuzIsSwitchedOff) {
    zuz->setKeyPressMs(1500);
    startTest("On/Off key operation");
    EXPECT_EQ("On/Off key pressed", status(0));
    EXPECT_EQ("Tests that the on/off key works", status(1));
    EXPECT_EQ(FSTCanvas::LedNone, frame_->frontPanel()->image());
    EXPECT_FALSE(zuz->poweredOn());
    for (int id : {ID_TEST_START, ID_BACK_DIAGNOSTICS, ID_TEST_CHOICE}) EXPECT_TRUE(shownControl(id)->IsEnabled()) << id;
}

TEST_F(DiagnosticsPage, ShockKeyNeverPressedTimesOut) {
    zuz->setKeyPressMs(-1);
    startTest("Shock key operation");
    EXPECT_EQ("Test timed out", status(0));
    EXPECT_NE(std::string::npos, programLog().find("The test timed out. If you are sure you pressed the"));
    EXPECT_TRUE(zuz->poweredOn());
}

TEST_F(DiagnosticsPage, ZuzUnpluggedDuringTheKeyWait) {
    zuz->setKeyPressMs(-1);
    zuz->unplugAfterMs(1000);
    ModalExpectations::instance().expect(
        {"Communications Error", "Check all connections and select option again", wxID_OK, {}});
    startTest("Shock key operation");
    EXPECT_EQ("Test failed - Communications Error", status(0));
    EXPECT_EQ("Check all connections and try again", status(1));
}

TEST_F(DiagnosticsPage, WithoutAZuzStartShowsTheCommunicationsBox) {
    frame_->SetPadLink(nullptr);
    ModalExpectations::instance().expect(
        {"Communications Error", "Check all connections and select option again", wxID_OK, {}});
    startTest("Pads icon");
    EXPECT_EQ(PageState::DiagnosticTests, frame_->pageState());
}

} // namespace
} // namespace velyra
