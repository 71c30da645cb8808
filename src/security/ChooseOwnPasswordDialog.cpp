#include "security/ChooseOwnPasswordDialog.h"

#include "resources/Pictures.h"
#include "security/Password.h"

#include <wx/button.h>
#include <wx/config.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace velyra {

ChooseOwnPasswordDialog::ChooseOwnPasswordDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("Choose Your Password"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog") {
    SetIcons(Pictures::windowIcons());
    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* why = new wxStaticText(this, wxID_ANY,
                                 _("Velyra is still protected by its built-in password, which everyone who has the "
                                   "program's build settings knows. Choose a password of your own."));
    why->Wrap(FromDIP(380));
    main->Add(why, 0, wxALL, 10);

    auto* fields = new wxFlexGridSizer(2, 5, 5);
    fields->AddGrowableCol(1);
    new_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
    confirm_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
    fields->Add(new wxStaticText(this, wxID_ANY, _("Enter new password:")), 0, wxALIGN_CENTRE_VERTICAL);
    fields->Add(new_, 1, wxEXPAND);
    fields->Add(new wxStaticText(this, wxID_ANY, _("Confirm new password:")), 0, wxALIGN_CENTRE_VERTICAL);
    fields->Add(confirm_, 1, wxEXPAND);
    main->Add(fields, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* set = new wxButton(this, ID_SET, _("Set Password"));
    set->SetDefault();
    buttons->Add(set, 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, _("Skip")), 0, wxALL, 5);
    main->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
    Bind(wxEVT_BUTTON, &ChooseOwnPasswordDialog::OnSet, this, ID_SET);

    SetSizerAndFit(main);
    CentreOnParent();
    new_->SetFocus();
}

bool ChooseOwnPasswordDialog::Apply() {
    auto info = [this](const wxString& text) { wxMessageBox(text, _("Info"), wxOK | wxICON_INFORMATION, this); };
    const wxString password = new_->GetValue();
    if (password.empty()) {
        info(_("Please enter new password"));
    } else if (password != confirm_->GetValue()) {
        info(_("New passwords do not match"));
    } else if (IsBuiltInPassword(password)) {
        info(_("Choose a password other than the built-in one."));
    } else if (!SetPassword(wxConfigBase::Get(), password)) {
        info(_("An error has occurred whilst writing new password to system configuration"));
    } else {
        info(_("Password successfully changed"));
        return true;
    }
    return false;
}

void ChooseOwnPasswordDialog::OnSet(wxCommandEvent&) {
    if (Apply()) EndModal(wxID_OK);
}

} // namespace velyra
