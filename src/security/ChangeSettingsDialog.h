#pragma once

#include <wx/dialog.h>

#include <array>
#include <memory>

class wxButton;
class wxComboBox;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

namespace velyra {

class PasswordRetryWait;

// "Change Settings": who knows the current password may set a new one and
// choose the interface language (which applies at the next start).
class ChangeSettingsDialog : public wxDialog {
public:
    enum { ID_CONFIRM = 6001, ID_PASSWORD_APPLY = 6002, ID_LANGUAGE = 6003, ID_LANGUAGE_APPLY = 6004,
           ID_SHARED_SERVER_APPLY = 6005, ID_RETENTION_APPLY = 6006 };
    static const std::array<const char*, 8> kLanguageFileNames;

    ChangeSettingsDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                         long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    ~ChangeSettingsDialog() override;

    bool restartRequested() const { return restartRequested_; }
    bool passwordChanged() const { return passwordChanged_; }
    const wxString& currentLanguage() const { return currentLanguage_; }

    wxTextCtrl* currentPasswordField() const { return current_; }
    wxTextCtrl* newPasswordField() const { return new_; }
    wxTextCtrl* confirmPasswordField() const { return confirm_; }
    wxComboBox* languageBox() const { return language_; }
    wxButton* confirmButton() const { return confirmButton_; }
    wxTextCtrl* sharedServerField() const { return sharedServer_; }

    // The buttons' actions; tests call them directly, the buttons call them too.
    void Confirm();
    void ApplyPassword();
    void ApplyLanguage();
    // Keeps the shared repository's connection string; refuses one with a password in it.
    void ApplySharedServer();
    // Keeps how many days deleted records stay in the trash.
    void ApplyRetention();
    wxSpinCtrl* retentionField() const { return retention_; }
    void Ok();
    // The result the dialog ended with, 0 while it is open (outside a modal loop).
    int endedWith() const { return endedWith_; }

private:
    void OnConfirm(wxCommandEvent&) { Confirm(); }
    void OnPasswordApply(wxCommandEvent&) { ApplyPassword(); }
    void OnLanguageApply(wxCommandEvent&) { ApplyLanguage(); }
    void OnSharedServerApply(wxCommandEvent&) { ApplySharedServer(); }
    void OnRetentionApply(wxCommandEvent&) { ApplyRetention(); }
    void OnOk(wxCommandEvent&) { Ok(); }
    void OnCancel(wxCommandEvent&) { Finish(wxID_CANCEL); }

    void SetNewPasswordEditable(bool editable);
    // Writes langChoice.txt and asks about restarting: wxID_YES, wxID_NO, or 0
    // when the typed text is no language of the list and nothing was written.
    int WriteLanguageChoice();
    // Returns whether the dialog ended.
    bool FinishPasswordPart(const wxString& caption);
    void Finish(int code);
    void Info(const wxString& text);

    bool restartRequested_ = false;
    bool passwordChanged_ = false;
    wxString currentLanguage_;
    int endedWith_ = 0;

    wxTextCtrl* current_ = nullptr;
    wxButton* confirmButton_ = nullptr;
    wxStaticText* waitText_ = nullptr;
    std::unique_ptr<PasswordRetryWait> wait_;
    wxTextCtrl* new_ = nullptr;
    wxTextCtrl* confirm_ = nullptr;
    wxButton* passwordApply_ = nullptr;
    wxComboBox* language_ = nullptr;
    wxButton* languageApply_ = nullptr;
    wxTextCtrl* sharedServer_ = nullptr;
    wxButton* sharedServerApply_ = nullptr;
    wxSpinCtrl* retention_ = nullptr;
    wxButton* retentionApply_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};

} // namespace velyra
