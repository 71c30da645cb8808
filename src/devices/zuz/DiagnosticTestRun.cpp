#include "devices/zuz/DiagnosticTestRun.h"

#include "devices/zuz/DiagnosticPicture.h"
#include "devices/zuz/PadProtocol.h"
#include "devices/zuz/PadTester.h"

#include <wx/defs.h>
#include <wx/intl.h>
#include <wx/log.h>

namespace velyra {
namespace {

using zuz::kBeepTest;
using zuz::kChargeTest;
using zuz::kCommunicationFailed;
using zuz::kInvalidTest;
using zuz::kOk;
using zuz::kOnOffKeyTest;
using zuz::kShockKeyTest;
constexpr int kDeviceFault = zuz::kUnexpectedAnswer;
constexpr int kTimedOut = zuz::kKeyTimedOut;

// The run's own timers, told apart by their ids.
enum { ID_TIMER_BEEP = 6027, ID_TIMER_KEY, ID_TIMER_CHARGE };

constexpr int kAllIcons = -1;
constexpr int kTestSeconds = 5;

// Battery levels as the ZUZ reads them.
constexpr int kEmptyBatteryFloor = 101;
constexpr int kGoodBatteryFloor = 657;  // a battery above it can charge
constexpr int kInsertionRise = 3;
constexpr int kPromptTicks = 150;       // 15 s of 100 ms
constexpr int kPromptPhaseMs = 3000;

constexpr int kChargeEstimateSeconds = 15;
constexpr int kChargeOk = 491;          // above: OK
constexpr int kChargeLow = 391;         // from here to kChargeOk: LOW

int iconPicture(int testNumber) {
    switch (testNumber) {
    case 1: return DiagnosticPicture::LedPads;
    case 2: return DiagnosticPicture::LedPlacement;
    case 3: return DiagnosticPicture::LedShock;
    case 4: return DiagnosticPicture::LedClear;
    default: return DiagnosticPicture::LedCpr;
    }
}

} // namespace

DiagnosticTestRun::DiagnosticTestRun(PadTester& pad, DiagnosticTestView& view) : pad_(pad), view_(view) {
    Bind(wxEVT_TIMER, &DiagnosticTestRun::OnTimer, this);
}

DiagnosticTestRun::~DiagnosticTestRun() { stopTimer(); }

int DiagnosticTestRun::start(const DiagnosticTest& test) {
    const int result = run(test.number);
    view_.setImage(DiagnosticPicture::LedNone);
    view_.setStatus(test.description, 1);
    if (test.number == kOnOffKeyTest || test.number == kChargeTest) {
        if (pad_.powerDown() == kOk)
            switchedPadOff_ = true;
        else
            wxLogWarning("Failed to power down ZUZ!");
    }
    report(result);
    return result;
}

int DiagnosticTestRun::run(int testNumber) {
    switch (testNumber) {
    case kAllIcons: return runAllIcons();
    case kBeepTest: return runBeep();
    case kShockKeyTest:
    case kOnOffKeyTest: return runKey(testNumber);
    case kChargeTest: return runCharge();
    default: return runIcon(testNumber, 0);
    }
}

void DiagnosticTestRun::report(int result) {
    switch (result) {
    case kOk:
        view_.setStatus(_("Test finished"), 0);
        wxLogInfo("Test Passed");
        break;
    case kShockKeyPressed: view_.setStatus(_("Shock key pressed"), 0); break;
    case kOnOffKeyPressed: view_.setStatus(_("On/Off key pressed"), 0); break;
    // The charge result was given in its box; the status only says the test ended.
    case kChargeReported: view_.setStatus(_("Test finished"), 0); break;
    case kInvalidTest:
        view_.setStatus(_("Test failed"), 0);
        wxLogError("An invalid test ID was sent to the device");
        break;
    case kDeviceFault:
        view_.setStatus(_("Test failed"), 0);
        view_.setStatus(_("Device fault!"), 1);
        wxLogError("Device fault!");
        break;
    case kCommunicationFailed:
        view_.setStatus(_("Test failed - Communications Error"), 0);
        view_.setStatus(_("Check all connections and try again"), 1);
        wxLogError("Communications failed during test.\nPlease re-make connections and try again.");
        break;
    case kTimedOut:
        view_.setStatus(_("Test timed out"), 0);
        wxLogWarning("The test timed out. If you are sure you pressed the\nkey it is possible that there is a fault "
                       "with your device.");
        break;
    case kChargeAborted: view_.setStatus(_("Charge-up test aborted"), 0); break;
    case kNoBatteryInserted: view_.setStatus(_("No battery inserted"), 0); break;
    case kBatteryEmpty:
        view_.setStatus(_("Battery empty"), 0);
        wxLogWarning("This battery appears to be empty!\nPlease repeat the test with a good battery");
        break;
    default: wxLogError("An unknown error ocurred during the test"); break;
    }
}

int DiagnosticTestRun::runIcon(int testNumber, int countdownOffset) {
    view_.setImage(iconPicture(testNumber));
    int result = pad_.runTest(testNumber, kTestSeconds);
    if (!countdown(countdownOffset)) result = kCommunicationFailed;
    return result;
}

bool DiagnosticTestRun::countdown(int offset) {
    for (int k = kTestSeconds; k >= 1; --k) {
        view_.setStatus(wxString::Format(_("%d sec remaining"), offset + k), 1);
        if (!pad_.isPresent()) return false;
        pauseTenths(10);
    }
    return true;
}

int DiagnosticTestRun::runAllIcons() {
    int result = kOk;
    for (int icon = 1; icon <= 5 && result == kOk; ++icon) result = runIcon(icon, (5 - icon) * kTestSeconds);
    return result;
}

int DiagnosticTestRun::runBeep() {
    view_.setImage(DiagnosticPicture::Beep);
    const wxString beep = "BEEP";
    beepText_ = "|...." + beep + ".....";
    int marker = 0;
    view_.setStatus(beepText_, 1);
    timer_ = std::make_unique<wxTimer>(this, ID_TIMER_BEEP);

    for (int i = 1; i <= 25; ++i) {
        view_.pause(100);
        if (i == 25) {
            beepText_[marker] = '.';
            view_.setStatus(beepText_, 1);
        } else if (i % 5 == 0) {
            moveBeepMarker(++marker);
            view_.setStatus(beepText_, 1);
        }
    }

    beepPosition_ = static_cast<int>(beep.length()) + 5;
    timer_->Start(500);
    beepText_[beepPosition_] = '|';
    view_.setStatus(beepText_, 1);
    ++beepPosition_;

    const int result = pad_.runTest(kBeepTest, kTestSeconds);
    view_.setStatus(wxEmptyString, 1);
    stopTimer();
    return result;
}

void DiagnosticTestRun::moveBeepMarker(int to) {
    beepText_[to] = '|';
    if (to > 0) beepText_[to - 1] = '.';
}

void DiagnosticTestRun::beepTick() {
    if (beepPosition_ >= static_cast<int>(beepText_.length())) return; // stays on the last character
    moveBeepMarker(beepPosition_);
    view_.setStatus(beepText_, 1);
    ++beepPosition_;
}

int DiagnosticTestRun::runKey(int testNumber) {
    view_.setImage(testNumber == kShockKeyTest ? DiagnosticPicture::LedShockNow : DiagnosticPicture::OnOffNow);
    keyCountdown_ = kTestSeconds;
    timer_ = std::make_unique<wxTimer>(this, ID_TIMER_KEY);
    view_.setStatus(testNumber == kShockKeyTest ? _("5 sec remaining...") : _("Push key now... 5 sec remaining"), 1);
    timer_->Start(1000);

    int result = pad_.runTest(testNumber, kTestSeconds);
    if (result == kOk) {
        result = testNumber;
    } else if (result != kTimedOut) {
        view_.showCommunicationsError();
        result = kCommunicationFailed;
    }
    view_.setStatus(wxEmptyString, 1);
    stopTimer();
    return result;
}

void DiagnosticTestRun::keyTick() {
    --keyCountdown_;
    view_.setStatus(wxString::Format(_("Push key now... %d sec remaining"), keyCountdown_), 1);
}

int DiagnosticTestRun::runCharge() {
    if (!view_.confirm(_("This test significantly depletes the battery.\nAre you sure you want to continue?"),
                       _("Warning")))
        return kChargeAborted;

    int first = 0;
    int rc = pad_.readBatteryLevel(first);
    if (rc != kOk) return rc;
    pauseTenths(3);
    int second = 0;
    rc = pad_.readBatteryLevel(second);
    if (rc != kOk) return rc;

    const int rise = second - first;
    if (rise < kInsertionRise && second >= kEmptyBatteryFloor && second <= kGoodBatteryFloor) return kBatteryEmpty;

    const bool goodBatteryInPlace = second > kGoodBatteryFloor && rise <= kInsertionRise;
    if (!goodBatteryInPlace) {
        bool inserted = false;
        for (int t = 0; t < kPromptTicks && !inserted; ++t) {
            int level = 0;
            if (pad_.readBatteryLevel(level) == kOk && level - first >= kInsertionRise) inserted = true;
            const int elapsedMs = t * 100;
            const int secondsLeft = kChargeEstimateSeconds - elapsedMs / 1000;
            const bool phaseStart = elapsedMs % kPromptPhaseMs == 0;
            if (elapsedMs % (2 * kPromptPhaseMs) < kPromptPhaseMs) {
                view_.setStatus(wxString::Format(_("%d sec... Insert battery..."), secondsLeft), 1);
                if (phaseStart) view_.setImage(DiagnosticPicture::InsertBattery);
            } else {
                view_.setStatus(wxString::Format(_("%d sec... then press the on/off key"), secondsLeft), 1);
                if (phaseStart) view_.setImage(DiagnosticPicture::OnOffNow);
            }
            view_.pause(100);
        }
        if (!inserted) return kNoBatteryInserted;

        pauseTenths(3);
        int level = 0;
        rc = pad_.readBatteryLevel(level);
        if (rc != kOk) return rc;
        if (level <= kGoodBatteryFloor) return kBatteryEmpty;
    }
    return chargeAfterBattery();
}

int DiagnosticTestRun::chargeAfterBattery() {
    view_.setImage(DiagnosticPicture::LedClear);
    chargeEstimate_ = kChargeEstimateSeconds;
    chargeTicks_ = 1;
    timer_ = std::make_unique<wxTimer>(this, ID_TIMER_CHARGE);
    view_.setStatus(wxString::Format(_("Estimating %d sec remaining"), chargeEstimate_), 1);
    timer_->Start(1000);

    const int r = pad_.runTest(kChargeTest, kTestSeconds);
    stopTimer();
    if (r != kOk) {
        view_.showBox(_("Charge-up test failed.\nCheck all connections and try again"), _("Test Failed"),
                      wxOK | wxICON_INFORMATION);
        return r;
    }
    int charge = 0;
    const int rc = pad_.readChargeLevel(charge);
    if (rc != kOk) return rc;
    if (charge > kChargeOk)
        view_.showBox(_("Charge-up test passed.\nBattery condition: OK"), _("Test Passed"), wxOK | wxICON_INFORMATION);
    else if (charge >= kChargeLow)
        view_.showBox(_("Charge-up test passed.\nBattery condition: LOW"), _("Test Passed"), wxOK | wxICON_INFORMATION);
    else
        view_.showBox(_("Charge-up test failed.\nBattery condition: EMPTY"), _("Test Failed"), wxOK | wxICON_WARNING);
    return kChargeReported;
}

void DiagnosticTestRun::chargeTick() {
    if (chargeEstimate_ > 1) --chargeEstimate_;
    view_.setStatus(wxString::Format(_("Estimating %d sec remaining"), chargeEstimate_), 1);
    if (chargeTicks_ >= 8)
        view_.setImage(DiagnosticPicture::LedShock);
    else
        view_.setImage(chargeTicks_ % 2 == 1 ? DiagnosticPicture::LedNone : DiagnosticPicture::LedClear);
    ++chargeTicks_;
}

void DiagnosticTestRun::pauseTenths(int tenths) {
    for (int i = 0; i < tenths; ++i) view_.pause(100);
}

void DiagnosticTestRun::stopTimer() {
    if (timer_) timer_->Stop();
    timer_.reset();
}

void DiagnosticTestRun::OnTimer(wxTimerEvent& event) {
    switch (event.GetId()) {
    case ID_TIMER_BEEP: beepTick(); break;
    case ID_TIMER_KEY: keyTick(); break;
    case ID_TIMER_CHARGE: chargeTick(); break;
    default: event.Skip(); break;
    }
}

} // namespace velyra
