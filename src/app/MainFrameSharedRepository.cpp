// The saved-records page and the organisation's shared repository: upload,
// fetch and review, each explicit; the local repository stays the working copy.
#include "app/MainFrame.h"

#include "app/ProgressDialogReporter.h"
#include "app/SavedRecordsSharing.h"
#include "app/SharedAuditDialog.h"
#include "app/SharedFetchDialog.h"
#include "central/SharedServerSetting.h"
#include "storage/RecordsIndex.h"

#include <wx/config.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>

namespace velyra {

SavedRecordsSharing& MainFrame::Sharing() {
    if (!sharing_)
        sharing_ = std::make_unique<SavedRecordsSharing>(
            this, [] { return central::SharedServerSetting::Read(wxConfigBase::Get()); });
    return *sharing_;
}

std::vector<RecordEntry> MainFrame::SelectedSavedEntries() const {
    std::vector<RecordEntry> entries;
    for (int row : SelectedSavedRows()) entries.push_back(records_->GetRecords()[row]);
    return entries;
}

namespace {

std::vector<wxString> keysOf(const std::vector<RecordEntry>& entries) {
    std::vector<wxString> keys;
    for (const RecordEntry& entry : entries) keys.push_back(entry.key);
    return keys;
}

} // namespace

void MainFrame::UploadSelectedRecords() {
    const std::vector<RecordEntry> entries = SelectedSavedEntries();
    if (entries.empty()) {
        wxMessageBox(_("Please select record(s) to upload"), _("No Record(s) selected"), wxOK | wxICON_INFORMATION,
                     this);
        return;
    }
    if (!Sharing().Connect()) return;
    const int answer = wxMessageBox(_("Upload the patient details with the records?\n\n"
                                      "Yes: with name, date of birth and patient ID.\n"
                                      "No: de-identified (the patient fields are left empty)."),
                                    _("Upload"), wxYES_NO | wxCANCEL | wxICON_QUESTION, this);
    if (answer == wxCANCEL) return;
    ProgressDialogReporter progress(this);
    Sharing().Upload(entries, answer == wxNO, progress);
    FillSavedRecordsList();
}

void MainFrame::FetchSharedRecords() {
    if (!Sharing().Connect()) return;
    SharedFetchDialog dialog(this, [this](const central::SharedListFilter& filter,
                                          std::vector<central::SharedRecordRow>& rows, bool& more) {
        return Sharing().List(filter, rows, more);
    });
    if (Sharing().connected()) dialog.Search();
    if (dialog.ShowModal() != wxID_OK) return;
    ProgressDialogReporter progress(this);
    Sharing().Fetch(dialog.SelectedKeys(), *records_, progress);
    FillSavedRecordsList();
}

void MainFrame::MarkSelectedReviewed() {
    const std::vector<RecordEntry> entries = SelectedSavedEntries();
    if (entries.empty()) {
        wxMessageBox(_("Please select record(s) to mark as reviewed"), _("No Record(s) selected"),
                     wxOK | wxICON_INFORMATION, this);
        return;
    }
    if (!Sharing().Connect()) return;
    wxTextEntryDialog ask(this, _("Review note (optional):"), _("Mark reviewed"), wxEmptyString,
                          wxOK | wxCANCEL | wxTE_MULTILINE);
    if (ask.ShowModal() != wxID_OK) return;
    if (Sharing().MarkReviewed(keysOf(entries), ask.GetValue()))
        wxMessageBox(_("The review was recorded in the shared repository."), _("Mark reviewed"),
                     wxOK | wxICON_INFORMATION, this);
    FillSavedRecordsList();
}

void MainFrame::ShowSharedAudit() {
    std::vector<central::AuditRow> rows;
    if (!Sharing().Audit(rows)) return;
    SharedAuditDialog dialog(this, rows);
    dialog.ShowModal();
}

} // namespace velyra
