#include "security/PasswordRetryWait_ui.h"

#include "security/PasswordAttempts.h"

#include <wx/config.h>
#include <wx/intl.h>
#include <wx/stattext.h>
#include <wx/window.h>

namespace velyra {
namespace {

constexpr int kTickMs = 200;

wxString waitText(long long seconds) {
    return wxString::Format(_("Wrong password. Try again in %lld s."), seconds);
}

} // namespace

PasswordRetryWait::PasswordRetryWait(wxWindow* confirmButton, wxStaticText* text)
    : confirm_(confirmButton), text_(text), timer_(this) {
    Bind(wxEVT_TIMER, &PasswordRetryWait::Tick, this);
}

PasswordRetryWait::~PasswordRetryWait() { timer_.Stop(); }

wxString PasswordRetryWait::LongestText() { return waitText(60); }

bool PasswordRetryWait::StartIfDue() {
    const auto wait = PasswordAttempts(wxConfigBase::Get()).WaitBeforeNext();
    if (wait.count() <= 0) return false;
    confirm_->Disable();
    Show((wait.count() + 999) / 1000);
    timer_.Start(kTickMs);
    return true;
}

void PasswordRetryWait::Tick(wxTimerEvent&) {
    const auto wait = PasswordAttempts(wxConfigBase::Get()).WaitBeforeNext();
    if (wait.count() > 0) {
        Show((wait.count() + 999) / 1000);
        return;
    }
    timer_.Stop();
    text_->SetLabel(wxString());
    confirm_->Enable();
}

void PasswordRetryWait::Show(long long secondsLeft) {
    const wxString text = waitText(secondsLeft);
    if (text_->GetLabel() != text) text_->SetLabel(text);
}

} // namespace velyra
