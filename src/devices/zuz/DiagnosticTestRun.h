#pragma once

#include "devices/zuz/DiagnosticTests.h"

#include <wx/event.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <memory>

namespace velyra {

class PadTester;

// What a test run shows and asks; the main window in the program.
class DiagnosticTestView {
public:
    virtual ~DiagnosticTestView() = default;

    virtual void setImage(int index) = 0;
    virtual void setStatus(const wxString& text, int field) = 0;
    // Waits this long while the window and the run's timers go on.
    virtual void pause(int milliseconds) = 0;
    // A Yes/No box with the warning icon; true for Yes.
    virtual bool confirm(const wxString& message, const wxString& caption) = 0;
    virtual void showBox(const wxString& message, const wxString& caption, long style) = 0;
    virtual void showCommunicationsError() = 0;
};

// One diagnostic test of the ZUZ from the Start button to its reported
// outcome: pictures, countdowns, prompts, the link's test and the messages.
class DiagnosticTestRun : public wxEvtHandler {
public:
    // Outcomes of the run besides the link's results.
    static constexpr int kShockKeyPressed = 7;
    static constexpr int kOnOffKeyPressed = 8;
    static constexpr int kChargeReported = -96;
    static constexpr int kChargeAborted = -97;
    static constexpr int kNoBatteryInserted = -98;
    static constexpr int kBatteryEmpty = -99;

    DiagnosticTestRun(PadTester& pad, DiagnosticTestView& view);
    ~DiagnosticTestRun() override;

    // Runs the test, shows the resting picture and the test's description,
    // switches the ZUZ off after tests 8 and 9, and reports the outcome.
    int start(const DiagnosticTest& test);
    // The ZUZ accepted the power-down at the end of the run.
    bool switchedPadOff() const { return switchedPadOff_; }
    // The test alone; its outcome code.
    int run(int testNumber);
    // Status texts and log lines of an outcome.
    void report(int result);

    // The three timers' ticks.
    void beepTick();
    void keyTick();
    void chargeTick();
    const wxString& beepText() const { return beepText_; }
    // The timer of the test in progress, or null.
    const wxTimer* timer() const { return timer_.get(); }

private:
    int runIcon(int testNumber, int countdownOffset);
    bool countdown(int offset);
    int runAllIcons();
    int runBeep();
    int runKey(int testNumber);
    int runCharge();
    int chargeAfterBattery();
    void pauseTenths(int tenths);
    void startTimer(int id, int milliseconds);
    void stopTimer();
    void moveBeepMarker(int to);
    void OnTimer(wxTimerEvent& event);

    PadTester& pad_;
    DiagnosticTestView& view_;
    std::unique_ptr<wxTimer> timer_;
    bool switchedPadOff_ = false;
    int keyCountdown_ = 0;
    int chargeEstimate_ = 0;
    int chargeTicks_ = 0;
    int beepPosition_ = 0;
    wxString beepText_;
};

} // namespace velyra
