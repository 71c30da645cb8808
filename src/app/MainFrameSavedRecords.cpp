// The saved-records page: list, view, export, import and delete.
#include "app/MainFrame.h"

#include "app/DeleteQuestion.h"
#include "app/DeletedRecordsDialog.h"
#include "app/GuiArchiveUserInterface.h"
#include "app/ListColumns.h"
#include "app/MainFrameIds.h"
#include "app/ProgressDialogReporter.h"
#include "app/SavedRecordsSharing.h"
#include "events/EventCatalogue.h"
#include "events/Incident.h"
#include "export/StandardExportDialog.h"
#include "resources/Pictures.h"
#include "security/PasswordPromptDialog.h"
#include "storage/RecordArchiver.h"
#include "storage/RecordTrash.h"
#include "storage/RecordListQuery.h"
#include "storage/RecordsIndex.h"
#include "viewer/EventViewerDialog.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include <iterator>
#include <wx/sizer.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>

#include <algorithm>

namespace velyra {

std::vector<int> MainFrame::SelectedSavedRows() const {
    std::vector<int> rows;
    for (long item = savedList_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item != -1;
         item = savedList_->GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        if (const int row = SavedRecordAt(item); row >= 0) rows.push_back(row);
    // Index order, whatever order the list shows.
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<wxString> MainFrame::SelectedSavedKeysOrSay(const wxString& warning) {
    std::vector<wxString> keys;
    for (int row : SelectedSavedRows()) keys.push_back(records_->GetRecords()[row].key);
    if (keys.empty())
        wxMessageBox(warning, _("No Record(s) selected"), wxCANCEL | wxICON_INFORMATION, this);
    return keys;
}

int MainFrame::SavedRecordAt(long row) const {
    if (row < 0 || row >= savedList_->GetItemCount()) return -1;
    const auto at = static_cast<int>(savedList_->GetItemData(row));
    return at < static_cast<int>(records_->GetRecords().size()) ? at : -1;
}

namespace {

// Which of the saved-records page's columns a clicked header is.
RecordColumn savedColumn(int column) {
    static const RecordColumn kColumns[] = {RecordColumn::Name, RecordColumn::PatientId, RecordColumn::Date,
                                            RecordColumn::PatientName, RecordColumn::Shared};
    return column >= 0 && column < static_cast<int>(std::size(kColumns)) ? kColumns[column] : RecordColumn::Name;
}

} // namespace

void MainFrame::FillSavedRecordsList() {
    // The selection is the user's: it outlives a new filter or order where its records stay shown.
    std::vector<wxString> selected;
    for (int row : SelectedSavedRows()) selected.push_back(records_->GetRecords()[row].key);
    savedList_->DeleteAllItems();
    const std::vector<RecordEntry>& records = records_->GetRecords();
    if (sharing_ && sharing_->connected()) {
        std::vector<wxString> keys;
        for (const RecordEntry& entry : records) keys.push_back(entry.key);
        sharing_->RefreshStates(keys);
    }
    const wxString filter = savedFilter_ ? savedFilter_->GetValue() : wxString();
    const std::vector<int> shown =
        savedSort_.active()
            ? SelectRecords(records, filter, {savedColumn(savedSort_.column), savedSort_.ascending},
                            [this](const RecordEntry& e) { return sharing_ ? sharing_->StateText(e.key) : wxString(); })
            : SelectRecords(records, filter);
    long row = 0;
    for (int at : shown) {
        const RecordEntry& entry = records[at];
        savedList_->InsertItem(row, entry.recordName);
        savedList_->SetItemData(row, at);
        savedList_->SetItem(row, 1, entry.patientId);
        savedList_->SetItem(row, 2, entry.eventDateTime);
        savedList_->SetItem(row, 3, entry.forename + " " + entry.surname);
        if (sharing_) savedList_->SetItem(row, 4, sharing_->StateText(entry.key));
        if (std::find(selected.begin(), selected.end(), entry.key) != selected.end())
            savedList_->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        ++row;
    }
    savedNoMatchWanted_ = shown.empty() && !records.empty() && !filter.Strip(wxString::both).empty();
    ShowSavedNoMatch();
    ShowListSort(savedList_, savedSort_);
    WidenColumnsToFit(savedList_);
    // Every column in view: the page asks for their room ("Not uploaded" was cut at the list's edge).
    const int needed = ColumnsWidth(savedList_);
    if (needed > savedList_->GetMinSize().x) {
        savedList_->SetMinSize(wxSize(needed, savedList_->GetMinSize().y));
        if (pageState_ == PageState::SavedRecords) FitToShownPage();
    }
}

void MainFrame::SetSavedFilter(const wxString& text) {
    savedFilter_->ChangeValue(text);
    FillSavedRecordsList();
}

void MainFrame::SortSavedRecords(int column) {
    if (column < 0 || column >= savedList_->GetColumnCount()) return;
    savedSort_.Click(column);
    FillSavedRecordsList();
}

void MainFrame::ViewSelectedRecord() {
    const std::vector<int> rows = SelectedSavedRows();
    if (rows.size() != 1) {
        wxMessageBox(_("Please select a single event to view"), _("Selection Error"), wxOK | wxICON_WARNING, this);
        return;
    }
    ViewRecord(rows[0]);
}

void MainFrame::ViewRecord(int row) {
    const auto& records = records_->GetRecords();
    if (row < 0 || row >= static_cast<int>(records.size())) return;
    const RecordEntry entry = records[row];
    auto incident = std::make_unique<Incident>(*catalogue_, entry.key);
    if (incident->loadFromRepository() < 0) {
        wxLogWarning("Didn't load from repository");
        return;
    }
    {
        // Formatting a long recording takes a while: shown as after a download.
        ProgressDialogReporter progress(this);
        incident->formatEcgForDisplay(&progress);
    }
    incident->buildEventList();
    EventViewerDialog viewer(std::move(incident), records_.get(), this, wxEmptyString, _("*Untitled"));
    viewer.SetTitle(entry.recordName);
    viewer.EnableSave(false);
    viewer.ShowModal();
}

void MainFrame::ExportSelectedRecords() {
    const std::vector<wxString> keys = SelectedSavedKeysOrSay(_("Export Warning, Please select record(s) to export"));
    if (keys.empty()) return;
    GuiArchiveUserInterface ui(this);
    RecordArchiver(records_.get()).ExportRecords(ui, keys);
}

void MainFrame::ImportArchive() {
    GuiArchiveUserInterface ui(this);
    RecordArchiver(records_.get()).ImportRecords(ui);
    FillSavedRecordsList();
    records_->Save();
}

void MainFrame::DeleteSelectedRecords() {
    const std::vector<wxString> keys = SelectedSavedKeysOrSay(_("Delete Warning, Please select record(s) to delete"));
    if (keys.empty()) return;
    if (wxMessageBox(DeleteQuestion(SelectedSavedEntries()), _("Delete Records"), wxYES_NO | wxICON_QUESTION, this) !=
        wxYES)
        return;
    PasswordPromptDialog prompt(this, wxID_ANY, _("Password Protection"));
    prompt.SetIcons(Pictures::windowIcons());
    if (prompt.ShowModal() != wxID_OK) return;

    // Where the selection was, the row that takes its place is selected.
    const long firstSelected = savedList_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    RecordTrash trash(*records_);
    const RecordTrash::Result moved = trash.moveToTrash(keys);
    FillSavedRecordsList();
    if (moved != RecordTrash::Result::Done) {
        wxMessageBox(_("The records could not be moved to the trash; nothing was deleted."), _("Delete Records"),
                     wxOK | wxICON_ERROR, this);
        return;
    }
    if (savedList_->GetItemCount() > 0 && firstSelected >= 0) {
        const long row = std::min<long>(firstSelected, savedList_->GetItemCount() - 1);
        savedList_->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                 wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        savedList_->EnsureVisible(row);
    }
    wxMessageBox(_("Deletion successful"), _("Information"), wxOK | wxICON_INFORMATION, this);
}

void MainFrame::ShowDeletedRecords() {
    DeletedRecordsDialog dialog(this, *records_);
    dialog.ShowModal();
    if (dialog.restored()) FillSavedRecordsList();
}

void MainFrame::OnSavedView(wxCommandEvent&) { ViewSelectedRecord(); }
void MainFrame::OnSavedExport(wxCommandEvent&) { ExportSelectedRecords(); }
void MainFrame::OnSavedImport(wxCommandEvent&) { ImportArchive(); }
void MainFrame::OnSavedStandardExport(wxCommandEvent&) { StandardExportSelected(false); }
void MainFrame::OnSavedCaseReport(wxCommandEvent&) { StandardExportSelected(true); }

void MainFrame::StandardExportSelected(bool caseReport) {
    const std::vector<wxString> keys = SelectedSavedKeysOrSay(_("Export Warning, Please select record(s) to export"));
    if (keys.empty()) return;
    RunStandardExport(this, *records_, *catalogue_, keys, caseReport);
}
void MainFrame::OnSavedDelete(wxCommandEvent&) { DeleteSelectedRecords(); }
void MainFrame::OnSavedActivated(wxListEvent& event) { ViewRecord(SavedRecordAt(event.GetIndex())); }
void MainFrame::OnSavedColumnClick(wxListEvent& event) {
    wxLogMessage("Column is: %d", event.GetColumn());
    SortSavedRecords(event.GetColumn());
}

// Showing a page shows everything in it, this note too: it is set again after.
void MainFrame::ShowSavedNoMatch() {
    if (!savedNoMatch_ || savedNoMatch_->IsShown() == savedNoMatchWanted_) return;
    savedNoMatch_->Show(savedNoMatchWanted_);
    savedNoMatch_->GetContainingSizer()->Layout();
}

} // namespace velyra
