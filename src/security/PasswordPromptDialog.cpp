#include "security/PasswordPromptDialog.h"

#include "security/ChooseOwnPasswordDialog.h"
#include "security/Password.h"
#include "security/PasswordAttempts.h"
#include "security/PasswordRetryWait_ui.h"

#include <wx/button.h>
#include <wx/config.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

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

    // Room for the countdown from the start, so the dialog keeps its size.
    waitText_ = new wxStaticText(box->GetStaticBox(), wxID_ANY, PasswordRetryWait::LongestText());
    waitText_->SetMinSize(waitText_->GetBestSize());
    waitText_->SetLabel(wxString());
    box->Add(waitText_, 0, wxLEFT | wxRIGHT, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    confirm_ = new wxButton(box->GetStaticBox(), ID_CONFIRM, _("Confirm"));
    confirm_->SetDefault();
    buttons->Add(confirm_, 0, wxALL, 5);
    buttons->Add(new wxButton(box->GetStaticBox(), ID_CANCEL, _("Cancel")), 0, wxALL, 5);
    box->Add(buttons, 0, wxALIGN_RIGHT);

    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(box, 1, wxEXPAND | wxALL, 5);
    SetSizerAndFit(main);
    SetEscapeId(ID_CANCEL); // Esc as the Cancel button
    CentreOnParent();
    field_->SetFocus();

    wait_ = std::make_unique<PasswordRetryWait>(confirm_, waitText_);
    wait_->StartIfDue(); // wrong entries of an earlier prompt, or of velyra-cli
}

PasswordPromptDialog::~PasswordPromptDialog() = default;

bool PasswordPromptDialog::AcceptEntered() {
    if (wait_->Waiting()) return false;
    PasswordAttempts attempts(wxConfigBase::Get());
    PasswordCheck check;
    {
        wxBusyCursor hashing; // the slow hash takes a moment by design
        check = VerifyPassword(wxConfigBase::Get(), field_->GetValue());
    }
    if (check == PasswordCheck::Wrong) {
        attempts.RecordWrong();
        wxMessageBox(_("Incorrect Password Entered"), _("Info"), wxOK | wxICON_INFORMATION, this);
        wait_->StartIfDue();
        return false;
    }
    attempts.RecordRight();
    acceptedBuiltIn_ = check == PasswordCheck::RightBuiltIn;
    return true;
}

bool PasswordPromptDialog::Confirm() {
    if (!AcceptEntered()) return false;
    if (acceptedBuiltIn_) {
        ChooseOwnPasswordDialog choose(this);
        choose.ShowModal();
    }
    if (IsModal()) EndModal(wxID_OK);
    return true;
}

void PasswordPromptDialog::OnCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }

} // namespace velyra
