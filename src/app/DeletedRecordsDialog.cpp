#include "app/DeletedRecordsDialog.h"

#include "app/ListColumns.h"
#include "resources/Pictures.h"
#include "security/PasswordPromptDialog.h"
#include "storage/RecordTrash.h"
#include "storage/TrashRetention.h"

#include <wx/button.h>
#include <wx/config.h>
#include <wx/datetime.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace velyra {

DeletedRecordsDialog::DeletedRecordsDialog(wxWindow* parent, RecordsIndex& index)
    : wxDialog(parent, wxID_ANY, _("Deleted Records"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, "dialog"),
      index_(index), trash_(std::make_unique<RecordTrash>(index)) {
    SetIcons(Pictures::windowIcons());
    EmptyExpiredTrash(*trash_, wxConfigBase::Get());

    auto* main = new wxBoxSizer(wxVERTICAL);
    const int days = TrashRetentionDays(wxConfigBase::Get());
    main->Add(new wxStaticText(this, wxID_ANY,
                               wxString::Format(wxPLURAL("Deleted records are kept for %d day, then removed for good.",
                                                         "Deleted records are kept for %d days, then removed for good.",
                                                         days),
                                                days)),
              0, wxALL, 10);
    list_ = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, FromDIP(wxSize(480, 220)), wxLC_REPORT);
    list_->InsertColumn(0, _("Record Name"));
    list_->InsertColumn(1, _("Patient ID"));
    list_->InsertColumn(2, _("Patient Name"));
    list_->InsertColumn(3, _("Deleted"));
    main->Add(list_, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_RESTORE, _("Restore")), 0, wxALL, 5);
    buttons->Add(new wxButton(this, ID_EMPTY, _("Empty Trash...")), 0, wxALL, 5);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_CANCEL, _("Close")), 0, wxALL, 5);
    main->Add(buttons, 0, wxEXPAND | wxALL, 5);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RestoreSelected(); }, ID_RESTORE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EmptyTrash(); }, ID_EMPTY);

    SetSizerAndFit(main);
    Fill();
    CentreOnParent();
}

DeletedRecordsDialog::~DeletedRecordsDialog() = default;

void DeletedRecordsDialog::Fill() {
    list_->DeleteAllItems();
    long row = 0;
    for (const TrashedRecord& r : trash_->records()) {
        const RecordEntry& e = r.entry;
        list_->InsertItem(row, e.recordName);
        list_->SetItem(row, 1, e.patientId);
        list_->SetItem(row, 2, e.forename + " " + e.surname);
        list_->SetItem(row, 3, wxDateTime(static_cast<time_t>(r.deletedAt)).Format("%x %X"));
        ++row;
    }
    WidenColumnsToFit(list_);
    FindWindow(ID_EMPTY)->Enable(!trash_->records().empty());
}

void DeletedRecordsDialog::RestoreSelected() {
    std::vector<wxString> keys;
    for (long item = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item != -1;
         item = list_->GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        if (item < static_cast<long>(trash_->records().size())) keys.push_back(trash_->records()[item].entry.key);
    if (keys.empty()) {
        wxMessageBox(_("Please select the records to restore"), _("No Record(s) selected"), wxOK | wxICON_INFORMATION,
                     this);
        return;
    }
    wxString failed;
    for (const wxString& key : keys) {
        const wxString name = trash_->records()[trash_->find(key)].entry.recordName;
        if (trash_->restore(key) == RecordTrash::Result::Done)
            restored_ = true;
        else
            failed << "\n" << name;
    }
    Fill();
    if (!failed.empty())
        wxMessageBox(_("These records could not be restored:") + failed, _("Restore"), wxOK | wxICON_WARNING, this);
}

void DeletedRecordsDialog::EmptyTrash() {
    const int n = static_cast<int>(trash_->records().size());
    if (n == 0) return;
    if (wxMessageBox(wxString::Format(wxPLURAL("Remove %d deleted record for good? This cannot be undone.",
                                               "Remove %d deleted records for good? This cannot be undone.", n),
                                      n),
                     _("Empty Trash"), wxYES_NO | wxICON_WARNING, this) != wxYES)
        return;
    PasswordPromptDialog prompt(this, wxID_ANY, _("Password Protection"));
    prompt.SetIcons(Pictures::windowIcons());
    if (prompt.ShowModal() != wxID_OK) return;
    if (trash_->empty() != n)
        wxMessageBox(_("The trash could not be emptied."), _("Empty Trash"), wxOK | wxICON_ERROR, this);
    Fill();
}

} // namespace velyra
