#pragma once

#include <wx/dialog.h>

class wxTextCtrl;

namespace velyra {

// Asked before every erase, deletion and configuration change; ends with
// wxID_OK only once the right password was confirmed.
class PasswordPromptDialog : public wxDialog {
public:
    enum { ID_CONFIRM = 6001, ID_CANCEL = 6002 };

    PasswordPromptDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                         long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);

    wxTextCtrl* passwordField() const { return field_; }
    // What Confirm does short of closing: checks the field, telling the user
    // when it is wrong; true when the dialog may end with wxID_OK.
    bool AcceptEntered();

private:
    void OnConfirm(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    wxTextCtrl* field_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};

} // namespace velyra
