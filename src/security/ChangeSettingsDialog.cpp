#include "security/ChangeSettingsDialog.h"

#include "app/LanguageChoice.h"
#include "app/MyStaticBitmap.h"
#include "central/SharedServerSetting.h"
#include "resources/Pictures.h"
#include "security/Password.h"
#include "security/PasswordAttempts.h"
#include "security/PasswordRetryWait_ui.h"
#include "storage/TrashRetention.h"
#include "storage/SafeReplaceFile.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/ffile.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/spinctrl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace velyra {

wxBEGIN_EVENT_TABLE(ChangeSettingsDialog, wxDialog)
    EVT_BUTTON(ChangeSettingsDialog::ID_CONFIRM, ChangeSettingsDialog::OnConfirm)
    EVT_BUTTON(ChangeSettingsDialog::ID_PASSWORD_APPLY, ChangeSettingsDialog::OnPasswordApply)
    EVT_BUTTON(ChangeSettingsDialog::ID_LANGUAGE_APPLY, ChangeSettingsDialog::OnLanguageApply)
    EVT_BUTTON(ChangeSettingsDialog::ID_SHARED_SERVER_APPLY, ChangeSettingsDialog::OnSharedServerApply)
    EVT_BUTTON(ChangeSettingsDialog::ID_RETENTION_APPLY, ChangeSettingsDialog::OnRetentionApply)
    EVT_BUTTON(wxID_OK, ChangeSettingsDialog::OnOk)
    EVT_BUTTON(wxID_CANCEL, ChangeSettingsDialog::OnCancel)
wxEND_EVENT_TABLE()

const std::array<const char*, 8> ChangeSettingsDialog::kLanguageFileNames = {
    "English", "French", "German", "Italian", "Spanish", "Brazilian Portuguese", "Turkish", "Russian",
};

namespace {

// The words of the language file as the user sees them.
wxArrayString languageItems() {
    wxArrayString items;
    for (const auto& language : kInterfaceLanguages) items.Add(wxGetTranslation(language.fileName));
    return items;
}

wxTextCtrl* passwordField(wxWindow* parent) {
    return new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(140, -1), wxTE_PASSWORD);
}

wxSizer* labelled(wxWindow* parent, const wxString& label, wxWindow* control) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_ANY, label), 1, wxALIGN_CENTRE_VERTICAL | wxALL, 5);
    row->Add(control, 0, wxALIGN_CENTRE_VERTICAL | wxALL, 5);
    return row;
}

} // namespace

ChangeSettingsDialog::ChangeSettingsDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                           const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "dialog") {
    SetIcons(Pictures::windowIcons());
    auto* columns = new wxBoxSizer(wxHORIZONTAL);

    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(new MyStaticBitmap(this, Pictures::get("logo")), 0, wxALL, 5);
    auto* about = new wxStaticBoxSizer(wxVERTICAL, this, "Velyra");
    wxWindow* aboutBox = about->GetStaticBox();
    about->Add(new wxStaticText(aboutBox, wxID_ANY, "Velyra : Rev 1.0.6"), 0, wxALL, 15);
    about->Add(new wxStaticText(aboutBox, wxID_ANY,
                                _("Velyra and its device software are the property\nof their makers. All rights reserved.")),
               0, wxALL, 15);
    about->Add(new wxStaticText(aboutBox, wxID_ANY,
                                _("For support, contact the distributor of your\ndefibrillator or see the user manual.")),
               0, wxALL, 15);
    left->Add(about, 1, wxEXPAND | wxALL, 5);
    columns->Add(left, 0, wxEXPAND);

    auto* right = new wxBoxSizer(wxVERTICAL);
    auto* currentBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Current Password"));
    current_ = passwordField(currentBox->GetStaticBox());
    currentBox->Add(labelled(currentBox->GetStaticBox(), _("Enter current password:"), current_), 0, wxEXPAND);
    waitText_ = new wxStaticText(currentBox->GetStaticBox(), wxID_ANY, PasswordRetryWait::LongestText());
    waitText_->SetMinSize(waitText_->GetBestSize());
    waitText_->SetLabel(wxString());
    currentBox->Add(waitText_, 0, wxLEFT | wxRIGHT, 5);
    confirmButton_ = new wxButton(currentBox->GetStaticBox(), ID_CONFIRM, _("Confirm"));
    confirmButton_->SetDefault();
    currentBox->Add(confirmButton_, 0, wxALIGN_RIGHT | wxALL, 5);
    right->Add(currentBox, 0, wxEXPAND | wxALL, 5);

    auto* newBox = new wxStaticBoxSizer(wxVERTICAL, this, _("New Password"));
    new_ = passwordField(newBox->GetStaticBox());
    confirm_ = passwordField(newBox->GetStaticBox());
    newBox->Add(labelled(newBox->GetStaticBox(), _("Enter new password:"), new_), 0, wxEXPAND);
    newBox->Add(labelled(newBox->GetStaticBox(), _("Confirm new password:"), confirm_), 0, wxEXPAND);
    passwordApply_ = new wxButton(newBox->GetStaticBox(), ID_PASSWORD_APPLY, _("Apply"));
    newBox->Add(passwordApply_, 0, wxALIGN_RIGHT | wxALL, 5);
    right->Add(newBox, 0, wxEXPAND | wxALL, 5);

    auto* languageBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Language Selection"));
    language_ = new wxComboBox(languageBox->GetStaticBox(), ID_LANGUAGE, wxEmptyString, wxDefaultPosition,
                               wxSize(140, -1));
    languageBox->Add(labelled(languageBox->GetStaticBox(), _("Please Select Language:"), language_), 0, wxEXPAND);
    languageApply_ = new wxButton(languageBox->GetStaticBox(), ID_LANGUAGE_APPLY, _("Apply"));
    languageBox->Add(languageApply_, 0, wxALIGN_RIGHT | wxALL, 5);
    right->Add(languageBox, 0, wxEXPAND | wxALL, 5);

    auto* sharedBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Shared Repository"));
    wxWindow* sharedParent = sharedBox->GetStaticBox();
    sharedBox->Add(new wxStaticText(sharedParent, wxID_ANY, _("PostgreSQL connection (for example\n"
                                                              "host=cases.example.org dbname=velyra sslmode=verify-full):")),
                   0, wxALL, 5);
    sharedServer_ = new wxTextCtrl(sharedParent, wxID_ANY, central::SharedServerSetting::Read(wxConfigBase::Get()),
                                   wxDefaultPosition, wxSize(300, -1));
    sharedServer_->SetToolTip(_("Passwords are taken from ~/.pgpass or asked for when connecting; never enter one here."));
    sharedBox->Add(sharedServer_, 0, wxEXPAND | wxALL, 5);
    sharedServerApply_ = new wxButton(sharedParent, ID_SHARED_SERVER_APPLY, _("Apply"));
    sharedBox->Add(sharedServerApply_, 0, wxALIGN_RIGHT | wxALL, 5);
    right->Add(sharedBox, 0, wxEXPAND | wxALL, 5);

    auto* trashBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Deleted Records"));
    retention_ = new wxSpinCtrl(trashBox->GetStaticBox(), wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxSP_ARROW_KEYS, 1, kLongestTrashRetentionDays,
                                TrashRetentionDays(wxConfigBase::Get()));
    trashBox->Add(labelled(trashBox->GetStaticBox(), _("Keep deleted records for (days):"), retention_), 0, wxEXPAND);
    retentionApply_ = new wxButton(trashBox->GetStaticBox(), ID_RETENTION_APPLY, _("Apply"));
    trashBox->Add(retentionApply_, 0, wxALIGN_RIGHT | wxALL, 5);
    right->Add(trashBox, 0, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, _("Ok")), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, _("Cancel")), 0, wxALL, 5);
    right->Add(buttons, 0, wxALIGN_CENTRE_HORIZONTAL);
    columns->Add(right, 1, wxEXPAND);

    SetNewPasswordEditable(false);
    passwordApply_->Disable();
    language_->Disable();
    languageApply_->Disable();
    sharedServer_->Disable();
    sharedServerApply_->Disable();
    retention_->Disable();
    retentionApply_->Disable();
    SetSizerAndFit(columns);
    CentreOnParent();
    wait_ = std::make_unique<PasswordRetryWait>(confirmButton_, waitText_);
    wait_->StartIfDue();

    // The current language as the file names it, then the items.
    std::string content;
    wxFFile file(kLanguageChoiceFile, "rb");
    if (file.IsOpened()) {
        char buffer[256];
        std::size_t n;
        while ((n = file.Read(buffer, sizeof buffer)) > 0) content.append(buffer, n);
    }
    const std::string word = firstWord(content);
    language_->SetValue(word.empty() ? wxString() : wxGetTranslation(wxString::FromUTF8(word.c_str())));
    currentLanguage_ = language_->GetValue();
    language_->Append(languageItems());
}

void ChangeSettingsDialog::SetNewPasswordEditable(bool editable) {
    const wxColour background = editable ? *wxWHITE : wxSystemSettings::GetColour(wxSYS_COLOUR_SCROLLBAR);
    for (wxTextCtrl* field : {new_, confirm_}) {
        field->SetEditable(editable);
        field->SetBackgroundColour(background);
        field->Refresh();
    }
}

void ChangeSettingsDialog::Info(const wxString& text) {
    wxMessageBox(text, _("Info"), wxOK | wxICON_INFORMATION, this);
}

void ChangeSettingsDialog::Finish(int code) {
    endedWith_ = code;
    if (IsModal()) EndModal(code);
}

ChangeSettingsDialog::~ChangeSettingsDialog() = default;

void ChangeSettingsDialog::Confirm() {
    if (wait_->Waiting()) return;
    PasswordAttempts attempts(wxConfigBase::Get());
    PasswordCheck check;
    {
        wxBusyCursor hashing;
        check = VerifyPassword(wxConfigBase::Get(), current_->GetValue());
    }
    if (check == PasswordCheck::Wrong) {
        attempts.RecordWrong();
        Info(_("Incorrect password entered"));
        wait_->StartIfDue();
        return;
    }
    attempts.RecordRight();
    SetNewPasswordEditable(true);
    passwordApply_->Enable();
    languageApply_->Enable();
    language_->Enable();
    sharedServer_->Enable();
    sharedServerApply_->Enable();
    retention_->Enable();
    retentionApply_->Enable();
}

void ChangeSettingsDialog::ApplyRetention() {
    if (SetTrashRetentionDays(wxConfigBase::Get(), retention_->GetValue()))
        Info(_("The retention of deleted records was saved."));
    else
        Info(_("The setting could not be saved."));
}

void ChangeSettingsDialog::ApplySharedServer() {
    switch (central::SharedServerSetting::Write(wxConfigBase::Get(), sharedServer_->GetValue())) {
    case central::SharedServerSetting::Check::Ok:
        Info(_("The shared repository setting was saved."));
        break;
    case central::SharedServerSetting::Check::Malformed:
        Info(_("This is not a valid PostgreSQL connection string."));
        break;
    case central::SharedServerSetting::Check::CarriesPassword:
        Info(_("The connection string must not contain a password.\n"
               "Put the password in ~/.pgpass, or enter it when asked."));
        break;
    }
}

void ChangeSettingsDialog::ApplyPassword() {
    const wxString password = new_->GetValue();
    if (password.empty()) {
        Info(_("Please enter new password"));
    } else if (password == confirm_->GetValue()) {
        if (SetPassword(wxConfigBase::Get(), password)) {
            new_->Clear();
            confirm_->Clear();
            SetNewPasswordEditable(false);
            passwordApply_->Disable();
            current_->Clear();
            Info(_("Password successfully changed"));
            passwordChanged_ = true;
        } else {
            Info(_("An error has occurred whilst writing new password to system configuration"));
        }
    } else {
        Info(_("New passwords do not match"));
    }
}

int ChangeSettingsDialog::WriteLanguageChoice() {
    int position = language_->GetSelection();
    if (position == wxNOT_FOUND) position = language_->FindString(language_->GetValue(), true);
    if (position < 0 || position >= static_cast<int>(kLanguageFileNames.size())) {
        // A typed text that is no language of the list must not reach the file.
        Info(_("Please select a language from the list"));
        return 0;
    }
    if (!SafeReplaceFile::writeWhole(kLanguageChoiceFile, kLanguageFileNames[position]))
        wxLogError("%s", wxString("Couldn't write ") + kLanguageChoiceFile);
    return wxMessageBox(_("Velyra will have to be restarted for language changes to take effect.\n\n Would you like to close Velyra now?"),
                        _("Language Change"), wxYES_NO | wxICON_WARNING, this) == wxYES
               ? wxID_YES
               : wxID_NO;
}

bool ChangeSettingsDialog::FinishPasswordPart(const wxString& caption) {
    if (passwordChanged_) {
        Finish(wxID_OK);
        return true;
    }
    const wxString password = new_->GetValue();
    if (password.empty()) {
        const int answer = wxMessageBox(_("The password has not been changed.\n Would you like to change the password?"),
                                        caption, wxYES_NO | wxICON_WARNING, this);
        if (answer == wxNO) {
            Finish(wxID_OK);
            return true;
        }
        return false;
    }
    if (password == confirm_->GetValue()) {
        if (SetPassword(wxConfigBase::Get(), password)) {
            Finish(wxID_OK);
            return true;
        }
        Info(_("An error has occurred whilst writing new password to system configuration"));
        return false;
    }
    Info(_("New passwords do not match"));
    return false;
}

void ChangeSettingsDialog::ApplyLanguage() {
    if (language_->GetValue() == currentLanguage_) return;
    const int answer = WriteLanguageChoice();
    if (answer == 0 || answer == wxID_NO) return;
    restartRequested_ = true;
    FinishPasswordPart(_("Info!"));
}

void ChangeSettingsDialog::Ok() {
    if (!passwordApply_->IsEnabled() && !languageApply_->IsEnabled()) {
        Finish(wxID_OK);
        return;
    }
    if (language_->GetValue() != currentLanguage_) {
        const int answer = WriteLanguageChoice();
        if (answer == 0) return;
        if (answer == wxID_YES) restartRequested_ = true;
    }
    FinishPasswordPart(_("Info"));
}

} // namespace velyra
