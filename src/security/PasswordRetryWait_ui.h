#pragma once

#include <wx/timer.h>

class wxStaticText;
class wxWindow;

namespace velyra {

// After wrong passwords, keeps a dialog's Confirm button disabled while the
// store's wait runs (PasswordAttempts) and counts it down in a text. A timer
// of the dialog's event loop does the waiting: the window stays alive.
class PasswordRetryWait : public wxEvtHandler {
public:
    PasswordRetryWait(wxWindow* confirmButton, wxStaticText* text);
    ~PasswordRetryWait() override;

    // Starts the countdown when the store asks for a wait; true when it did.
    bool StartIfDue();
    bool Waiting() const { return timer_.IsRunning(); }
    // The longest text the countdown shows, to reserve its room.
    static wxString LongestText();

private:
    void Tick(wxTimerEvent&);
    void Show(long long secondsLeft);

    wxWindow* confirm_;
    wxStaticText* text_;
    wxTimer timer_;
};

} // namespace velyra
