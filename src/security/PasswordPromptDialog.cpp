#include "security/PasswordPromptDialog.h"

#include "security/Password.h"

#include <wx/button.h>
#include <wx/config.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace velyra {

wxBEGIN_EVENT_TABLE(PasswordPromptDialog, wxDialog)
    EVT_BUTTON(PasswordPromptDialog::ID_CONFIRM, PasswordPromptDialog::OnConfirm)
    EVT_BUTTON(PasswordPromptDialog::ID_CANCEL, PasswordPromptDialog::OnCancel)
wxEND_EVENT_TABLE()

PasswordPromptDialog::PasswordPromptDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                           const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "dialog") {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _("Current Password"));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, _("Enter current password: ")), 0,
             wxALIGN_CENTRE_VERTICAL | wxALL, 5);
    field_ = new wxTextCtrl(box->GetStaticBox(), wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                            wxTE_PASSWORD);
    row->Add(field_, 1, wxALIGN_CENTRE_VERTICAL | wxALL, 5);
    box->Add(row, 0, wxEXPAND);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* confirm = new wxButton(box->GetStaticBox(), ID_CONFIRM, _("Confirm"));
    confirm->SetDefault();
    buttons->Add(confirm, 0, wxALL, 5);
    buttons->Add(new wxButton(box->GetStaticBox(), ID_CANCEL, _("Cancel")), 0, wxALL, 5);
    box->Add(buttons, 0, wxALIGN_RIGHT);

    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(box, 1, wxEXPAND | wxALL, 5);
    SetSizerAndFit(main);
    SetEscapeId(ID_CANCEL); // Esc as the Cancel button
    CentreOnParent();
    field_->SetFocus();
}

bool PasswordPromptDialog::AcceptEntered() {
    if (CheckPassword(wxConfigBase::Get(), field_->GetValue())) return true;
    wxMessageBox(_("Incorrect Password Entered"), _("Info"), wxOK | wxICON_INFORMATION, this);
    return false;
}

void PasswordPromptDialog::OnConfirm(wxCommandEvent&) {
    if (AcceptEntered()) EndModal(wxID_OK);
}

void PasswordPromptDialog::OnCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }

} // namespace velyra
