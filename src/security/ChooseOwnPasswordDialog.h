#pragma once

#include <wx/dialog.h>

class wxTextCtrl;

namespace velyra {

// Shown once the build's default password was accepted: everyone who has the
// program's build settings knows it, so the user is asked to choose their
// own. "Skip" leaves the default in place.
class ChooseOwnPasswordDialog : public wxDialog {
public:
    enum { ID_SET = 6101 };

    explicit ChooseOwnPasswordDialog(wxWindow* parent);

    wxTextCtrl* newPasswordField() const { return new_; }
    wxTextCtrl* confirmPasswordField() const { return confirm_; }
    // What "Set Password" does short of closing: checks and stores the new
    // password, telling the user what is wrong; true once it is stored.
    bool Apply();

private:
    void OnSet(wxCommandEvent&);

    wxTextCtrl* new_ = nullptr;
    wxTextCtrl* confirm_ = nullptr;
};

} // namespace velyra
