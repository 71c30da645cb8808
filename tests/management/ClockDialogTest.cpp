#include "management/ClockDialog.h"

#include "app/MainFrameIds.h"
#include "devices/Clock.h"
#include "devices/datacell/DataCellLink.h"
#include "devices/zuz/PadLink.h"
#include "simulation/DataCellEmulator.h"
#include "simulation/ZuzEmulator.h"
#include "support/MainFrameFixture.h"
#include "support/ModalExpectations.h"
#include "support/TestLog.h"

#include <gtest/gtest.h>

#include <wx/statbox.h>

namespace velyra {
namespace {

using test::ModalExpectations;

const char* const kCommunicationBox =
    "There was a problem communicating with the device.\n\nTry re-making the connection and try again";

// The PC and a device clock agree to within a few seconds.
void expectNearNow(const wxDateTime& local) {
    ASSERT_TRUE(local.IsValid());
    EXPECT_LE(std::abs(local.Subtract(wxDateTime::Now()).GetSeconds().ToLong()), 3) << local.Format("%c");
}

TEST(ClockDialog, ZuzClockShownSetAndLostOnce) {
    ManualClock clock;
    sim::ZuzEmulator zuz(clock);
    PadLink link(PadLink::kConnect, PadLinkSeams{&zuz, &clock, nullptr});
    ASSERT_TRUE(link.isConnected());
    const wxDateTime set(15, wxDateTime::Jul, 2026, 9, 41, 10);
    ASSERT_EQ(100, link.setClock(set));

    ClockDialog dialog(nullptr, link);
    EXPECT_EQ("Manage ZUZ Clock", dialog.GetTitle());
    EXPECT_EQ("ZUZ Time", dialog.deviceGroupLabel());
    EXPECT_TRUE(dialog.timer().IsRunning());
    EXPECT_EQ(500, dialog.timer().GetInterval());
    EXPECT_EQ(set.FormatTime(), dialog.deviceTime());
    EXPECT_EQ("Wed 15-Jul-26", dialog.deviceDate());
    EXPECT_EQ(wxDateTime::Now().Format("%a %d-%b-%y"), dialog.pcDate());

    dialog.Synchronize();
    EXPECT_TRUE(dialog.timer().IsRunning());
    wxDateTime read;
    ASSERT_EQ(100, link.readClock(read));
    expectNearNow(read);

    // Unplugged: the synchronisation that failed says so at once, once.
    zuz.unplug();
    ModalExpectations::instance().expect({"Communications Error", kCommunicationBox, wxID_OK, {}});
    dialog.Synchronize();
    ModalExpectations::instance().verify();
    EXPECT_FALSE(dialog.timer().IsRunning());
    dialog.RefreshClocks(); // no second box
    dialog.Synchronize();
    EXPECT_EQ(wxID_CANCEL, dialog.ShowModal()); // the dialog is closing
}

TEST(ClockDialog, ZuzClockWithoutItsTimeShowsEmptyFieldsUntilSynchronized) {
    ManualClock clock;
    sim::ZuzEmulator zuz(clock);
    PadLink link(PadLink::kConnect, PadLinkSeams{&zuz, &clock, nullptr});
    ASSERT_TRUE(link.isConnected());
    zuz.loseClockTime();
    wxDateTime none;
    ASSERT_EQ(102, link.readClock(none));

    ClockDialog dialog(nullptr, link);  // no box: the ZUZ answered
    EXPECT_EQ("", dialog.deviceTime());
    EXPECT_EQ("", dialog.deviceDate());
    EXPECT_TRUE(dialog.timer().IsRunning());
    EXPECT_FALSE(dialog.pcTime().empty());

    dialog.Synchronize();
    EXPECT_TRUE(dialog.timer().IsRunning());
    EXPECT_EQ(wxDateTime::Now().Format("%a %d-%b-%y"), dialog.deviceDate());
    wxDateTime read;
    ASSERT_EQ(100, link.readClock(read));
    expectNearNow(read);
    ModalExpectations::instance().verify();
}

TEST(ClockDialog, DataCellClockShownSetAndNotReady) {
    sim::DataCellEmulator cell(wxDateTime(1, wxDateTime::Jun, 2026, 12, 0, 0));
    sim::EmulatedRxu noReaderOnUsb(&cell, {});
    sim::EmulatedParallelPort port(cell);
    DataCellLink link;
    ASSERT_TRUE(link.open(nullptr, true));
    ASSERT_TRUE(link.isParallel());

    ClockDialog dialog(nullptr, link);
    EXPECT_EQ("Manage Data-Cell Clock", dialog.GetTitle());
    EXPECT_EQ("Battery Time", dialog.deviceGroupLabel());
    EXPECT_FALSE(dialog.deviceTime().empty());
    dialog.Synchronize();
    expectNearNow(link.readClock());
    dialog.RefreshClocks();
    EXPECT_EQ(wxDateTime::Now().Format("%a %d-%b-%y"), dialog.deviceDate());

    // A stopped clock chip keeps the dialog open with empty fields.
    cell.setOscillatorStopped(true);
    test::LogLines log;
    dialog.RefreshClocks();
    EXPECT_EQ("", dialog.deviceTime());
    EXPECT_EQ("", dialog.deviceDate());
    EXPECT_TRUE(dialog.timer().IsRunning());
    EXPECT_EQ(1, static_cast<int>(log.at(wxLOG_Info).size() + log.at(wxLOG_Message).size()));

    // Its time cannot be set either, and the user is told.
    ModalExpectations::instance().expect({"Communications Error", kCommunicationBox, wxID_OK, {}});
    dialog.Synchronize();
    ModalExpectations::instance().verify();
    EXPECT_FALSE(dialog.timer().IsRunning());
}

TEST(ClockDialog, EmulatedDataCellClockRunsAlsoAfterSynchronize) {
    sim::DataCellEmulator cell(wxDateTime(1, wxDateTime::Jun, 2026, 12, 0, 0));
    ManualClock chipTime;
    cell.runClockOn(chipTime);
    sim::EmulatedRxu noReaderOnUsb(&cell, {});
    sim::EmulatedParallelPort port(cell);
    DataCellLink link;
    ASSERT_TRUE(link.open(nullptr, true));

    ClockDialog dialog(nullptr, link);
    const wxString first = dialog.deviceTime();
    chipTime.sleepMs(3000);
    dialog.RefreshClocks();
    EXPECT_NE(first, dialog.deviceTime());

    dialog.Synchronize();
    const wxDateTime set = link.readClock();
    chipTime.sleepMs(2000);
    EXPECT_EQ(2, (link.readClock() - set).GetSeconds().ToLong());
}

// The main window's clock buttons.
class ClockButtons : public test::MainFrameFixture {};

TEST_F(ClockButtons, AedTimeOpensTheDataCellAndPowersItDownAfter) {
    sim::DataCellEmulator cell;
    sim::EmulatedRxu reader(&cell);
    sim::EmulatedParallelPort port(cell);
    click(ID_HOME_AED);
    click(ID_AED_SETTINGS);
    bool poweredWhileShown = false;
    ModalExpectations::instance().expect({"Manage Data-Cell Clock", "", wxID_CLOSE, [&](wxDialog* d) {
                                              poweredWhileShown = cell.powered();
                                              EXPECT_FALSE(static_cast<ClockDialog*>(d)->deviceTime().empty());
                                          }});
    click(ID_AED_TIME);
    ModalExpectations::instance().verify();
    EXPECT_TRUE(poweredWhileShown);
    EXPECT_FALSE(cell.powered());

    cell.setCardPresent(false);
    ModalExpectations::instance().expect(
        test::deviceNotFoundBox("The Data-Cell was not found"));
    click(ID_AED_TIME);
}

TEST_F(ClockButtons, ZuzTimeWithoutAZuzShowsTheCommunicationsBox) {
    frame_->SetPadLink(nullptr);
    click(ID_HOME_PAD);
    click(ID_PAD_SETTINGS);
    ModalExpectations::instance().expect(
        test::deviceNotFoundBox("The ZUZ was not found"));
    click(ID_PAD_TIME);
}

} // namespace
} // namespace velyra
