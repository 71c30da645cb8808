/*
 * Drives the AED configuration dialog from the main window against an emulated card in a
 * parallel-port reader, and reads the card's settings back through a separate DataCellLink before
 * and after. Each test queues the modal dialogs it expects, in opening order, each with a callback
 * that edits or inspects the dialog and the button that closes it. The test then clicks the
 * configuration button and verifies the queue. The tests cover an unchanged dialog, a change
 * confirmed by password, a refused password, capacity that cannot be told or is hidden, and a card
 * that is missing or stops answering.
 */
#include "app/MainFrameIds.h"
#include "devices/datacell/DataCellLink.h"
#include "devices/datacell/DataCellSettings.h"
#include "management/AedConfigDialog.h"
#include "security/PasswordPromptDialog.h"
#include "simulation/DataCellEmulator.h"
#include "support/MainFrameFixture.h"

#include "wxUtility/BigEndian.h"

#include <wx/gauge.h>
#include <wx/textctrl.h>

namespace velyra {
namespace {

using test::ModalExpectations;
using Expected = ModalExpectations::Expected;

// The five settings as read back from the card, compared field by field.
struct Settings {
    int volume = 0, backlight = 0;
    bool recording = false, selfTest = false, metronome = false;
    bool operator==(const Settings& o) const {
        return volume == o.volume && backlight == o.backlight && recording == o.recording &&
               selfTest == o.selfTest && metronome == o.metronome;
    }
};

// The main window with an emulated Data-Cell in a parallel-port reader, on the AED management page.
class AedConfigPage : public test::MainFrameFixture {
protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        frame_->ShowPage(PageState::AedSettings);
    }
    // Opens its own link to the card and reads all five settings. A failed open is recorded as a
    // failure, but the reads still run, and their results are not checked.
    Settings stored() {
        DataCellLink link;
        EXPECT_TRUE(link.open(nullptr, true));
        DataCellSettings settings(link);
        Settings s;
        settings.getVolume(s.volume);
        settings.getBacklight(s.backlight);
        settings.getRecording(s.recording);
        settings.getSelfTest(s.selfTest);
        settings.getMetronome(s.metronome);
        return s;
    }
    // Expects the configuration dialog: change edits or inspects it, and Confirm must return the
    // same result the expectation closes it with.
    static Expected dialog(std::function<void(AedConfigDialog&)> change, int result) {
        return Expected{"AED Configuration", "", result, [change, result](wxDialog* d) {
                            auto* config = static_cast<AedConfigDialog*>(d);
                            change(*config);
                            EXPECT_EQ(result, config->Confirm());
                        }};
    }
    // Types the given text into the prompt. AcceptEntered must succeed only when the answer is OK,
    // so a wrong entry is simply cancelled.
    static Expected password(const wxString& typed, int answer) {
        return Expected{"Password Protection", "", answer, [typed, answer](wxDialog* d) {
                            auto* prompt = static_cast<PasswordPromptDialog*>(d);
                            prompt->passwordField()->SetValue(typed);
                            if (answer == wxID_OK) {
                                ASSERT_TRUE(prompt->AcceptEntered());
                            }
                        }};
    }

    // These members are built with the fixture, before SetUp shows the page, and destroyed after
    // TearDown.
    sim::DataCellEmulator cell;
    sim::EmulatedRxu noUsbReader{&cell, {}};
    sim::EmulatedParallelPort port{cell};
};

TEST_F(AedConfigPage, OkWithoutChangesWritesNothing) {
    const Settings before = stored();
    // Clears the record of block writes, so only writes made after the dialog opens are counted.
    cell.blockWrites.clear();
    ModalExpectations::instance().expect(dialog([](AedConfigDialog& d) { EXPECT_TRUE(d.CapacityShown()); }, wxID_CANCEL));
    click(ID_AED_CONFIG);
    ModalExpectations::instance().verify();
    // No write to block 1 may be recorded.
    EXPECT_TRUE(std::count(cell.blockWrites.begin(), cell.blockWrites.end(), 1u) == 0);
    EXPECT_TRUE(before == stored());
}

TEST_F(AedConfigPage, ChangingTheBacklightWritesAllFiveAfterThePassword) {
    Settings expected = stored();
    expected.backlight = 3601;
    ModalExpectations::instance().expect(
        dialog([](AedConfigDialog& d) { d.SetBacklight(3601); }, wxID_OK));
    ModalExpectations::instance().expect(password("kumquats", wxID_OK));
    click(ID_AED_CONFIG);
    ModalExpectations::instance().verify();
    EXPECT_TRUE(expected == stored());
    // The card is left unpowered once the write is done.
    EXPECT_FALSE(cell.powered());
}

TEST_F(AedConfigPage, WrongPasswordLeavesTheDataCellUnchanged) {
    const Settings before = stored();
    ModalExpectations::instance().expect(
        dialog([](AedConfigDialog& d) { d.SetMetronome(!d.Metronome()); }, wxID_CANCEL));
    ModalExpectations::instance().expect(password("wrong", wxID_CANCEL));
    click(ID_AED_CONFIG);
    ModalExpectations::instance().verify();
    EXPECT_TRUE(before == stored());
}

TEST_F(AedConfigPage, CapacityThatCannotBeToldShowsUnknown) {
    writeBe32(cell.blockBytes(0), 0xFFFFFFFF);  // no counter on the card
    cell.clockRam()[0x3F] = 0;                  // nor in the clock chip
    // With neither counter available, the capacity row still shows, reading Unknown with its gauge
    // disabled.
    ModalExpectations::instance().expect(dialog(
        [](AedConfigDialog& d) {
            EXPECT_TRUE(d.CapacityShown());
            EXPECT_EQ("Unknown", d.CapacityText());
            EXPECT_FALSE(d.capacityGauge()->IsEnabled());
        },
        wxID_CANCEL));
    click(ID_AED_CONFIG);
}

TEST_F(AedConfigPage, CardThatStopsAnsweringIsReportedNotIgnored) {
    // While reading: no dialog of made-up values.
    cell.failBlock(1, 1000);
    ModalExpectations::instance().expect(test::deviceNotFoundBox("The Data-Cell was not found"));
    click(ID_AED_CONFIG);
    ModalExpectations::instance().verify();

    // While writing.
    cell.failBlock(1, 0);
    ModalExpectations::instance().expect(dialog(
        [this](AedConfigDialog& d) {
            d.SetBacklight(3601);
            cell.failBlock(1, 1000);
        },
        wxID_OK));
    ModalExpectations::instance().expect(password("kumquats", wxID_OK));
    ModalExpectations::instance().expect(test::deviceNotFoundBox("The Data-Cell was not found"));
    click(ID_AED_CONFIG);
}

TEST_F(AedConfigPage, RechargeableMarkerInClockRamHidesTheCapacity) {
    // The marker bytes are in the clock RAM before the dialog reads it.
    cell.clockRam()[0x44] = 'w';
    cell.clockRam()[0x45] = 'U';
    ModalExpectations::instance().expect(
        dialog([](AedConfigDialog& d) { EXPECT_FALSE(d.CapacityShown()); }, wxID_CANCEL));
    click(ID_AED_CONFIG);
}

TEST_F(AedConfigPage, NoDataCellShowsTheCommunicationsBox) {
    // With no card in the reader, the click shows the same not-found box as a card that stops
    // answering.
    cell.setCardPresent(false);
    ModalExpectations::instance().expect(
        test::deviceNotFoundBox("The Data-Cell was not found"));
    click(ID_AED_CONFIG);
}

} // namespace
} // namespace velyra
