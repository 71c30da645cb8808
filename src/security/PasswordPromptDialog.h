#pragma once

#include <wx/dialog.h>

#include <memory>

class wxButton;
class wxStaticText;
class wxTextCtrl;

namespace velyra {

class PasswordRetryWait;

// Asked before every erase, deletion and configuration change; ends with
// wxID_OK only once the right password was confirmed. After a wrong one,
// Confirm waits out the growing delay (the dialog stays responsive); after
// the build's default password, the user is asked to choose their own.
class PasswordPromptDialog : public wxDialog {
public:
    enum { ID_CONFIRM = 6001, ID_CANCEL = 6002 };

    PasswordPromptDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                         long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    ~PasswordPromptDialog() override;

    wxTextCtrl* passwordField() const { return field_; }
    wxButton* confirmButton() const { return confirm_; }
    wxStaticText* waitText() const { return waitText_; }
    // What Confirm does short of closing: checks the field, telling the user
    // when it is wrong; true when the dialog may end with wxID_OK. False
    // without a check while the delay after wrong entries runs.
    bool AcceptEntered();
    // What the Confirm button does: AcceptEntered, then, for the default
    // password, the offer to choose one's own; ends the dialog when right.
    bool Confirm();
    bool acceptedBuiltIn() const { return acceptedBuiltIn_; }

private:
    void OnConfirm(wxCommandEvent&) { Confirm(); }
    void OnCancel(wxCommandEvent& event);

    wxTextCtrl* field_ = nullptr;
    wxButton* confirm_ = nullptr;
    wxStaticText* waitText_ = nullptr;
    std::unique_ptr<PasswordRetryWait> wait_;
    bool acceptedBuiltIn_ = false;

    wxDECLARE_EVENT_TABLE();
};

} // namespace velyra
