/*
 * Runs the main window's device workflows against emulators. A pad device sits on a PadLink with a
 * switchable clock, and a card packed with three synthetic incidents sits in a parallel-port
 * reader. Tests queue the modal boxes they expect and click the window's buttons. They cover
 * saving the memory image, erasing with its questions, progress and interruption, device arrival
 * and removal through OnDevicesChanged and queued DeviceChange batches, and the exit guard that
 * probes the card's reader. SwitchableClock lets device waits pass instantly until a test makes
 * time run faster than real time, so the window's timers and progress dialog can be observed
 * mid-erase.
 */
#include "app/MainFrameIds.h"
#include "devices/Clock.h"
#include "devices/DeviceChangeSource.h"
#include "devices/zuz/PadLink.h"
#include "download/PadIncidentSource.h"
#include "security/PasswordPromptDialog.h"
#include "simulation/DataCellEmulator.h"
#include "simulation/SyntheticIncident.h"
#include "simulation/ZuzEmulator.h"
#include "support/MainFrameFixture.h"
#include "viewer/EventViewerDialog.h"

#include <wx/app.h>
#include <wx/progdlg.h>
#include <wx/listctrl.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <memory>

namespace velyra {
namespace {

using test::MainFrameFixture;
using test::ModalExpectations;
using Expected = ModalExpectations::Expected;

// Expects the password prompt, types the accepted password and requires AcceptEntered to succeed.
Expected password() {
    return Expected{"Password Protection", "", wxID_OK, [](wxDialog* d) {
                        auto* prompt = static_cast<PasswordPromptDialog*>(d);
                        prompt->passwordField()->SetValue("kumquats");
                        ASSERT_TRUE(prompt->AcceptEntered());
                    }};
}

// Start of the newest demo incident; the card's other two incidents are dated one and two days
// before it.
const wxDateTime kLastStart(20, wxDateTime::Mar, 2026, 9, 15, 0);

// Manual time until told to run: then it runs `factor` times faster than real
// time, and sleeping really sleeps (for a factor-th of the time), so that the
// window's real timers tick during a device wait of many seconds.
class SwitchableClock : public Clock {
public:
    // In manual mode returns base_ alone. Once running, returns base_ plus real elapsed
    // milliseconds times factor_, so at factor 5 one real second reads as 5000 ms.
    int64_t nowMs() override { return factor_ ? base_ + realMsSinceStart() * factor_ : base_; }
    // A manual sleep advances base_ at once. A running sleep waits ms / factor_ of real time, so
    // 1000 ms at factor 5 waits 200 ms, and the clock advances through real elapsed time.
    void sleepMs(int64_t ms) override {
        if (ms <= 0) return;
        if (!factor_) {
            base_ += ms;
            return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(ms * 1000 / factor_));
    }
    // base_ is read before start_ and factor_ change, so time continues from the manual value
    // without a jump.
    void runFaster(int factor) {
        base_ = nowMs();
        start_ = std::chrono::steady_clock::now();
        factor_ = factor;
    }

private:
    int64_t realMsSinceStart() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
    }
    int64_t base_ = 0;
    int factor_ = 0;
    std::chrono::steady_clock::time_point start_;
};

// Returns the first shown progress dialog among the top-level windows, or null.
wxGenericProgressDialog* shownProgressDialog() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxGenericProgressDialog*>(w); dialog && dialog->IsShown()) return dialog;
    return nullptr;
}

// The ZUZ event list of an emulated ZUZ holding two self-test starts and two rescues.
class ZuzWorkflows : public test::MainFrameFixture {
protected:
    // Builds the demo memory and gives the window a connected PadLink with no wait notifier. It
    // then opens the event list and asserts that four entries appear.
    void SetUp() override {
        MainFrameFixture::SetUp();
        zuz = std::make_unique<sim::ZuzEmulator>(clock);
        ASSERT_TRUE(sim::buildDemoZuzMemory(frame_->catalogue(), "12345678", kLastStart, zuz->memory()));
        zuz->setSerial("12345678");
        frame_->SetPadLink(std::make_unique<PadLink>(PadLink::kConnect, PadLinkSeams{zuz.get(), &clock, nullptr}));
        frame_->ShowPage(PageState::Pad);
        click(ID_PAD_DATA);
        ASSERT_EQ(PageState::PadEvents, frame_->pageState());
        ASSERT_EQ(4, frame_->eventList()->GetItemCount());
    }
    void TearDown() override {
        // The link is dropped before the fixture tears down the window, while the emulator and
        // clock it refers to still exist.
        frame_->SetPadLink(nullptr);
        MainFrameFixture::TearDown();
    }
    std::string path(const std::string& name) const { return dir_->path() + "/" + name; }
    // Password, confirmation and the question about the two rescues not saved, answered so.
    static void eraseQuestions(int answer) {
        ModalExpectations::instance().expect(password());
        ModalExpectations::instance().expect(
            {"Erase Warning", "Please confirm that you wish to delete the record", wxID_OK, {}});
        ModalExpectations::instance().expect(
            {"ZUZ memory erase",
             "There are 2 events in the ZUZ memory that have not been downloaded\nContinue erase?", answer, {}});
    }

    // clock is declared before zuz, so the emulator built over it in SetUp is destroyed first.
    SwitchableClock clock;
    std::unique_ptr<sim::ZuzEmulator> zuz;
};

TEST_F(ZuzWorkflows, SaveAllArchivesTheImageUnderTheNextFreeName) {
    // Occupies the _0 name, so the save must pick _1.
    std::filesystem::create_directory(path("ZUZ BIN"));
    test::writeFile(path("ZUZ BIN/12345678_0.bin"), "taken");
    // The image saved when the list was read lies beside the folder.
    ASSERT_TRUE(std::filesystem::exists(path("12345678.bin")));
    ModalExpectations::instance().expect(
        {"Save All Complete", "File 12345678_1.bin successfully saved to ZUZ BIN directory", wxID_OK, {}});
    click(ID_EVENTS_SAVE_ALL);
    ModalExpectations::instance().verify();

    // The archive is a zip whose first entry is log.bin of 1048576 bytes, and the loose image is
    // gone.
    wxFFileInputStream file(path("ZUZ BIN/12345678_1.bin"));
    wxZipInputStream zip(file);
    std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry());
    ASSERT_TRUE(entry);
    EXPECT_EQ("log.bin", entry->GetName());
    EXPECT_EQ(1048576, entry->GetSize());
    EXPECT_FALSE(std::filesystem::exists(path("12345678.bin")));

    // A second Save All finds no loose image and shows the error.
    ModalExpectations::instance().expect(
        {"File Error", "File 12345678.bin does not exists.\nCannot complete save all", wxID_OK, {}});
    click(ID_EVENTS_SAVE_ALL);
}

TEST_F(ZuzWorkflows, EraseAsksAboutTheRescuesNotSavedAndEmptiesTheList) {
    // Answered No: nothing is erased.
    eraseQuestions(wxID_NO);
    click(ID_EVENTS_ERASE);
    ModalExpectations::instance().verify();
    EXPECT_EQ(4, frame_->eventList()->GetItemCount());

    // With the clock still manual, the 3 s erase elapses without real waiting.
    zuz->setEraseMs(3000);
    eraseQuestions(wxID_YES);
    ModalExpectations::instance().expect({"Erase Status", "Events successfully erased", wxID_OK, {}});
    click(ID_EVENTS_ERASE);
    ModalExpectations::instance().verify();
    EXPECT_EQ(0, frame_->eventList()->GetItemCount());
    EXPECT_EQ("Erase Succeeded", frame_->GetStatusBar()->GetStatusText(0));
    EXPECT_EQ(PageState::PadEvents, frame_->pageState());
}

TEST_F(ZuzWorkflows, InterruptedEraseStillAsksForAFreshRead) {
    zuz->setEraseMs(3000);
    zuz->unplugAfterMs(1000); // pulled out while erasing
    eraseQuestions(wxID_YES);
    ModalExpectations::instance().expect({"Communications Error", "", wxID_OK, {}});
    click(ID_EVENTS_ERASE);
    ModalExpectations::instance().verify();
    EXPECT_EQ("Erase action incomplete", frame_->GetStatusBar()->GetStatusText(0));
    // Even an interrupted erase empties the list.
    EXPECT_EQ(0, frame_->eventList()->GetItemCount());
}

TEST_F(ZuzWorkflows, EraseAsksFirstThenShowsItsProgressAndCountdownOverTheWindow) {
    // The window's own waits, as the program's links have.
    frame_->SetPadLink(nullptr);  // the adapter opens once at a time
    // The new link is given the window's wait notifier.
    frame_->SetPadLink(std::make_unique<PadLink>(PadLink::kConnect,
                                                 PadLinkSeams{zuz.get(), &clock, &frame_->waitNotifier()}));
    ASSERT_TRUE(frame_->padLink()->isConnected());
    zuz->setEraseMs(-1);
    ModalExpectations::instance().expect(password());
    // This box and the next each check that no progress dialog is open yet, so progress starts
    // only after the last answer.
    ModalExpectations::instance().expect({"Erase Warning", "", wxID_OK, [](wxDialog*) {
                                              EXPECT_EQ(nullptr, shownProgressDialog());
                                          }});
    ModalExpectations::instance().expect({"ZUZ memory erase", "", wxID_YES, [](wxDialog*) {
                                              EXPECT_EQ(nullptr, shownProgressDialog()) << "opened before the answer";
                                          }});
    // Pulled out 12 s into the erase: the box comes while the progress still shows.
    bool checked = false;
    // The error box must open while progress still shows. The progress must be parented by and
    // centred over the main window, with its bar at 10 or more and a seconds countdown in the
    // status bar's second field.
    ModalExpectations::instance().expect({"Communications Error", "", wxID_OK, [&](wxDialog*) {
        checked = true;
        wxGenericProgressDialog* progress = shownProgressDialog();
        ASSERT_NE(nullptr, progress);
        EXPECT_EQ(frame_, progress->GetParent());
        EXPECT_TRUE(frame_->GetScreenRect().Contains(progress->GetScreenRect().GetPosition() +
                                                     progress->GetSize() / 2))
            << "not over the main window";
        EXPECT_GE(progress->GetValue(), 10) << "the bar never moved";
        const wxString countdown = frame_->GetStatusBar()->GetStatusText(1);
        EXPECT_TRUE(countdown.EndsWith(" sec remaining")) << countdown;
    }});
    // Time now runs five times faster, so the unplug at 12 s of clock time comes after about 2.4 s
    // of real time.
    clock.runFaster(5);
    zuz->unplugAfterMs(12000);
    click(ID_EVENTS_ERASE);
    ModalExpectations::instance().verify();
    EXPECT_TRUE(checked);
    EXPECT_EQ(nullptr, shownProgressDialog());
}

TEST_F(ZuzWorkflows, UnpluggingTheZuzReturnsToTheZuzPage) {
    frame_->OnDevicesChanged(); // some other device: nothing changes
    EXPECT_EQ(PageState::PadEvents, frame_->pageState());
    // After a real removal, the link is dropped and the window returns to the device page.
    zuz->unplug();
    frame_->OnDevicesChanged();
    EXPECT_EQ(PageState::Pad, frame_->pageState());
    EXPECT_EQ(nullptr, frame_->padLink());
}

TEST_F(MainFrameFixture, ZuzPluggedInAfterStartIsListed) {
    ManualClock clock;
    sim::ZuzEmulator zuz(clock);
    ASSERT_TRUE(sim::buildDemoZuzMemory(frame_->catalogue(), "12345678", kLastStart, zuz.memory()));
    zuz.unplug();
    frame_->SetPadLink(nullptr);
    // The factory makes a new link whenever a device change needs one.
    frame_->SetPadLinkFactory(
        [&] { return std::make_unique<PadLink>(PadLink::kConnect, PadLinkSeams{&zuz, &clock, nullptr}); });
    // The emulator is unplugged, so no link is kept.
    frame_->OnDevicesChanged();
    EXPECT_EQ(nullptr, frame_->padLink());

    zuz.plugIn();
    frame_->OnDevicesChanged();
    ASSERT_NE(nullptr, frame_->padLink());
    frame_->ShowPage(PageState::Pad);
    click(ID_PAD_DATA);
    EXPECT_EQ(PageState::PadEvents, frame_->pageState());
    EXPECT_EQ(4, frame_->eventList()->GetItemCount());
    // Dropped before the emulator and clock on the stack go out of scope.
    frame_->SetPadLink(nullptr);
}

// Changes queued by the platform while the program was busy, handed over at once.
class ScriptedDeviceChanges : public DeviceChangeSource {
public:
    // Holds the test's batch list by pointer. Each takeChanges pops the front batch and returns
    // empty once all are taken.
    explicit ScriptedDeviceChanges(std::vector<std::vector<DeviceChange>>* batches) : batches_(batches) {}
    bool isWatching() const override { return true; }
    std::vector<DeviceChange> takeChanges() override {
        if (batches_->empty()) return {};
        std::vector<DeviceChange> batch = batches_->front();
        batches_->erase(batches_->begin());
        return batch;
    }

private:
    std::vector<std::vector<DeviceChange>>* batches_;
};

TEST_F(MainFrameFixture, EveryQueuedDeviceChangeIsActedOnInOrder) {
    ManualClock clock;
    sim::ZuzEmulator zuz(clock);
    ASSERT_TRUE(sim::buildDemoZuzMemory(frame_->catalogue(), "12345678", kLastStart, zuz.memory()));
    const auto connect = [&] {
        return std::make_unique<PadLink>(PadLink::kConnect, PadLinkSeams{&zuz, &clock, nullptr});
    };
    frame_->SetPadLinkFactory(connect);
    frame_->SetPadLink(connect());
    ASSERT_NE(nullptr, frame_->padLink());
    std::vector<std::vector<DeviceChange>> batches;
    frame_->SetDeviceChangeSource(std::make_unique<ScriptedDeviceChanges>(&batches));

    // Pulled out and plugged in again while the program was busy: both changes wait in the queue.
    zuz.unplug();
    zuz.plugIn();
    // Acted on in order, the Added that follows the Removed leaves a link to the present device.
    batches.push_back({DeviceChange::Removed, DeviceChange::Added});
    frame_->ActOnDeviceChanges();
    ASSERT_NE(nullptr, frame_->padLink());
    EXPECT_TRUE(frame_->padLink()->isPresent());
    frame_->ShowPage(PageState::Pad);
    click(ID_PAD_DATA);
    EXPECT_EQ(PageState::PadEvents, frame_->pageState());
    EXPECT_EQ(4, frame_->eventList()->GetItemCount());

    // Plugged in and pulled out again: gone in the end.
    zuz.unplug();
    // Added then Removed while the device is already gone: no link remains, and the window returns
    // to the device page.
    batches.push_back({DeviceChange::Added, DeviceChange::Removed});
    frame_->ActOnDeviceChanges();
    EXPECT_EQ(nullptr, frame_->padLink());
    EXPECT_EQ(PageState::Pad, frame_->pageState());
    // The source points at the local batches, so it is dropped before they go out of scope.
    frame_->SetDeviceChangeSource(nullptr);
}

// An emulated Data-Cell with a rescue, a self-test start and another rescue, in a parallel-port reader.
class AedWorkflows : public test::MainFrameFixture {
protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        // Each built incident is moved into the DataCellPacker built over the emulated card.
        sim::DataCellPacker packer(cell);
        const std::string serial = "87654321";
        const sim::Scenario scenarios[] = {
            sim::typicalRescue(sim::DeviceKind::Aed, serial, kLastStart - wxDateSpan::Days(2)),
            sim::selfTestStart(sim::DeviceKind::Aed, serial, kLastStart - wxDateSpan::Days(1), true),
            sim::noShockRescue(sim::DeviceKind::Aed, serial, kLastStart),
        };
        for (const sim::Scenario& s : scenarios) {
            sim::SyntheticIncident incident;
            ASSERT_TRUE(sim::buildIncident(frame_->catalogue(), s, incident));
            ASSERT_TRUE(packer.add(std::move(incident)));
        }
        frame_->ShowPage(PageState::Aed);
    }
    void makeRechargeable() {
        // The same clock-RAM marker that hides the capacity on the configuration page; here it
        // enables Erase.
        cell.clockRam()[0x44] = 'w';
        cell.clockRam()[0x45] = 'U';
    }
    void eraseExpectations() {
        ModalExpectations::instance().expect(password());
        ModalExpectations::instance().expect({"Erase Warning", "", wxID_OK, {}});
        ModalExpectations::instance().expect(
            {"AED memory erase",
             "There are 2 events in the AED memory that have not been downloaded\nContinue erase?", wxID_YES, {}});
    }

    sim::DataCellEmulator cell;
    sim::EmulatedRxu noUsbReader{&cell, {}};
    sim::EmulatedParallelPort port{cell};
};

TEST_F(AedWorkflows, ListsAndViewsTheDataCellIncidents) {
    click(ID_AED_DATA);
    ASSERT_EQ(PageState::AedEvents, frame_->pageState());
    ASSERT_EQ(3, frame_->eventList()->GetItemCount());
    EXPECT_FALSE(shownControl(ID_EVENTS_ERASE)->IsEnabled()); // not rechargeable
    EXPECT_FALSE(shownControl(ID_EVENTS_SAVE_ALL)->IsEnabled());
    // Listing leaves the card unpowered, and so does viewing an incident.
    EXPECT_FALSE(cell.powered());

    ModalExpectations::instance().expect({"*Untitled", "", wxID_CANCEL, [](wxDialog* d) {
                                              auto* viewer = static_cast<EventViewerDialog*>(d);
                                              EXPECT_TRUE(viewer->hasControls());
                                          }});
    // Downloads the first incident and opens the viewer, which the expectation closes with Cancel.
    frame_->DownloadAndView(0);
    ModalExpectations::instance().verify();
    EXPECT_FALSE(cell.powered());
}

TEST_F(AedWorkflows, EraseOfARechargeableDataCellIsVerified) {
    makeRechargeable();
    click(ID_AED_DATA);
    ASSERT_TRUE(shownControl(ID_EVENTS_ERASE)->IsEnabled());
    eraseExpectations();
    ModalExpectations::instance().expect({"Erase Status", "Events Successfully Erased", wxID_OK, {}});
    click(ID_EVENTS_ERASE);
    ModalExpectations::instance().verify();
    EXPECT_EQ(0, frame_->eventList()->GetItemCount());
    EXPECT_EQ(PageState::AedEvents, frame_->pageState());
    // After the erase, block 62719 reads back as an empty Block.
    EXPECT_EQ(sim::DataCellEmulator::Block{}, cell.block(62719));
}

TEST_F(AedWorkflows, EraseWhoseVerifyFailsGoesBack) {
    makeRechargeable();
    click(ID_AED_DATA);
    eraseExpectations();
    // With block 62719 failing, the erase's check fails and the window goes back to the card page.
    cell.failBlock(62719, 5);
    ModalExpectations::instance().expect(
        {"Erase Status", "A problem occurred during erase.\nCheck all connections and try again", wxID_OK, {}});
    click(ID_EVENTS_ERASE);
    ModalExpectations::instance().verify();
    EXPECT_EQ(PageState::Aed, frame_->pageState());
    EXPECT_EQ("Erase Failed", frame_->GetStatusBar()->GetStatusText(0));
}

TEST_F(AedWorkflows, ExitIsRefusedWhileADataCellIsPoweredOnTheParallelPort) {
    ModalExpectations::instance().expect(
        {"Warning", "You must remove the battery from the RXU\n before exiting the application", wxID_OK, {}});
    // With the card powered in the parallel-port reader, exit is refused after a warning.
    EXPECT_TRUE(frame_->ExitGuardRefuses());
    ModalExpectations::instance().verify();

    sim::EmulatedRxu usbReader(&cell); // the same Data-Cell, now in a USB reader
    EXPECT_FALSE(frame_->ExitGuardRefuses());
}

TEST_F(AedWorkflows, ClosingTheWindowProbesTheReaderOnce) {
    // Refused: one box, one supply pulse, the window stays.
    ModalExpectations::instance().expect(
        {"Warning", "You must remove the battery from the RXU\n before exiting the application", wxID_OK, {}});
    // powerUps counts supply pulses, and each Close probes the reader once.
    const int before = cell.powerUps;
    EXPECT_FALSE(frame_->Close());
    ModalExpectations::instance().verify();
    EXPECT_EQ(before + 1, cell.powerUps);
    EXPECT_FALSE(cell.powered());

    // Nothing answers: the window closes after one probe.
    cell.setCardPresent(false);
    EXPECT_TRUE(frame_->Close());
    EXPECT_EQ(before + 2, cell.powerUps);
    // Close hands the frame to the toolkit's pending-delete list instead of deleting it at once.
    EXPECT_TRUE(wxPendingDelete.Member(frame_));
    frame_ = nullptr;  // deleted when the toolkit is next idle
}

// No parallel port and no USB reader: exit must not power the port up and
// wait for a card that cannot answer.
TEST_F(AedWorkflows, ExitGuardLeavesAMissingPortAlone) {
    // Port I/O that reports no port, always reads 0 and counts reads of odd port addresses as
    // status reads.
    class AbsentPort : public portio::PortIo {
    public:
        long statusReads = 0;
        short Inp32(short port) override {
            if (port & 1) ++statusReads;
            return 0;
        }
        void Out32(short, short) override {}
        bool isPresent() override { return false; }
    } absent;
    // Installed for the guard call alone and restored before the checks, so a failed expectation
    // leaves the global port I/O as it was.
    portio::PortIo* const previous = portio::setPortIo(&absent);
    const bool refused = frame_->ExitGuardRefuses();
    portio::setPortIo(previous);
    EXPECT_FALSE(refused);
    // No status read means the guard never polled for a card on the missing port.
    EXPECT_EQ(absent.statusReads, 0);
}

} // namespace
} // namespace velyra
