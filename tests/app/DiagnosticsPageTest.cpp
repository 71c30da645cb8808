#include "app/MainFrameIds.h"
#include "devices/Clock.h"
#include "devices/zuz/PadLink.h"
#include "management/FSTCanvas.h"
#include "simulation/ZuzEmulator.h"
#include "support/MainFrameFixture.h"

#include <wx/combobox.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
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
        frame_->SetPadLinkFactory(
            [this] { return std::make_unique<PadLink>(PadLink::kConnect, PadLinkSeams{&*zuz, &clock, nullptr}); });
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

const char* const kSwitchedOff =
    "The ZUZ is switched off: it switches itself off at the end of the On/Off key and charge-up tests.\n\n"
    "Switch it on again with its On/Off key, then select the option again.";

TEST_F(DiagnosticsPage, OnOffKeyPressedThenTheZuzIsSwitchedOff) {
    zuz->setKeyPressMs(1500);
    ModalExpectations::instance().expect({"ZUZ switched off", kSwitchedOff, wxID_OK, {}});
    startTest("On/Off key operation");
    ModalExpectations::instance().verify();
    EXPECT_EQ("On/Off key pressed", status(0));
    EXPECT_EQ("Tests that the on/off key works", status(1));
    EXPECT_EQ(FSTCanvas::LedNone, frame_->frontPanel()->image());
    EXPECT_FALSE(zuz->poweredOn());
    for (int id : {ID_TEST_START, ID_BACK_DIAGNOSTICS, ID_TEST_CHOICE}) EXPECT_TRUE(shownControl(id)->IsEnabled()) << id;
}

TEST_F(DiagnosticsPage, ZuzSwitchedOffByTheChargeTestIsNeverSilent) {
    zuz->setBatteryLevel(700);
    ModalExpectations::instance().expect({"Warning", "", wxID_YES, {}});
    ModalExpectations::instance().expect({"Test Passed", "", wxID_OK, {}});
    ModalExpectations::instance().expect({"ZUZ switched off", kSwitchedOff, wxID_OK, {}});
    startTest("Capacitor charge-up");
    ModalExpectations::instance().verify();
    ASSERT_FALSE(zuz->poweredOn());
    EXPECT_TRUE(frame_->padSwitchedOff());

    // Still off: the configuration, the clock and the next test say so instead of doing nothing.
    click(ID_BACK_DIAGNOSTICS);
    for (int command : {ID_PAD_CONFIG, ID_PAD_TIME}) {
        ModalExpectations::instance().expect({"ZUZ switched off", kSwitchedOff, wxID_OK, {}});
        click(command);
        ModalExpectations::instance().verify();
    }
    ModalExpectations::instance().expect({"ZUZ switched off", kSwitchedOff, wxID_OK, {}});
    click(ID_PAD_DIAGNOSTICS);
    ModalExpectations::instance().verify();
    EXPECT_EQ(PageState::PadSettings, frame_->pageState());

    // Switched on with its key: the next command connects afresh and works.
    zuz->switchOn();
    click(ID_PAD_DIAGNOSTICS);
    ASSERT_EQ(PageState::DiagnosticTests, frame_->pageState());
    EXPECT_FALSE(frame_->padSwitchedOff());
    startTest("Pads icon");
    EXPECT_EQ("Test finished", status(0));
}

TEST_F(DiagnosticsPage, DemoZuzIsSwitchedOnAgainFromTheBox) {
    frame_->SetPadSwitchOn([this] { zuz->switchOn(); });
    zuz->setKeyPressMs(1500);
    ModalExpectations::instance().expect({"ZUZ switched off", "", wxID_YES, [](wxDialog* d) {
        auto* box = dynamic_cast<wxMessageDialog*>(d);
        ASSERT_NE(nullptr, box);
        EXPECT_TRUE(box->GetMessage().EndsWith("Switch the demo ZUZ on again now?")) << box->GetMessage();
    }});
    startTest("On/Off key operation");
    ModalExpectations::instance().verify();
    EXPECT_TRUE(zuz->poweredOn());
    EXPECT_FALSE(frame_->padSwitchedOff());
    startTest("Pads icon");
    EXPECT_EQ("Test finished", status(0));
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
        test::deviceNotFoundBox("The ZUZ was not found"));
    startTest("Shock key operation");
    EXPECT_EQ("Test failed - Communications Error", status(0));
    EXPECT_EQ("Check all connections and try again", status(1));
}

TEST_F(DiagnosticsPage, WithoutAZuzStartShowsTheCommunicationsBox) {
    frame_->SetPadLink(nullptr);
    ModalExpectations::instance().expect(
        test::deviceNotFoundBox("The ZUZ was not found"));
    startTest("Pads icon");
    EXPECT_EQ(PageState::DiagnosticTests, frame_->pageState());
}

} // namespace
} // namespace velyra
