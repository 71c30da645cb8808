/*
 * Lets the user pick shared records through three filters and an injected lister that returns one
 * page at a time. Search builds a fresh SharedListFilter, clears rows_ and the list, then loads
 * the first page. ShowMore reuses the saved filter_ with after set to the last key. listPage
 * appends each page to both rows_ and the list control, so a list item's index is its index in
 * rows_. SelectedKeys relies on that match, and OK closes the dialog only when something is
 * selected.
 */
#include "app/SharedFetchDialog.h"

#include "app/ListColumns.h"
#include "app/SharedStateText.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/datetime.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace velyra {

namespace {

wxString wx(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

// A calendar date as typed, YYYY-MM-DD; empty is no condition.
bool isDate(const wxString& text) {
    // Empty means no date condition. Otherwise the whole text must parse: "2026-03-01x" fails
    // because end stops at the x, not at text.end().
    if (text.empty()) return true;
    wxDateTime date;
    wxString::const_iterator end;
    return date.ParseFormat(text, "%Y-%m-%d", &end) && end == text.end();
}

} // namespace

SharedFetchDialog::SharedFetchDialog(wxWindow* parent, Lister lister)
    : wxDialog(parent, wxID_ANY, _("Fetch from shared repository"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      lister_(std::move(lister)) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* filters = new wxFlexGridSizer(2, wxSize(8, 4));
    filters->Add(new wxStaticText(this, wxID_ANY, _("Incidents since (YYYY-MM-DD):")), 0, wxALIGN_CENTRE_VERTICAL);
    since_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(120, -1));
    filters->Add(since_);
    filters->Add(new wxStaticText(this, wxID_ANY, _("Device serial:")), 0, wxALIGN_CENTRE_VERTICAL);
    serial_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(120, -1));
    filters->Add(serial_);
    filters->Add(new wxStaticText(this, wxID_ANY, _("Review state:")), 0, wxALIGN_CENTRE_VERTICAL);
    state_ = new wxChoice(this, wxID_ANY);
    state_->Append(_("All"));
    // "All" takes index 0 and the review states follow in reviewStates() order, so selection n
    // stands for reviewStates()[n - 1] in Search.
    for (const std::string& state : central::reviewStates()) state_->Append(SharedStateText(state));
    state_->SetSelection(0);
    filters->Add(state_);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(filters, 1, wxALL, 5);
    top->Add(new wxButton(this, ID_SEARCH, _("Search")), 0, wxALIGN_BOTTOM | wxALL, 5);
    column->Add(top, 0, wxEXPAND);

    results_ = new wxListCtrl(this, ID_RESULTS, wxDefaultPosition, wxSize(720, 260), wxLC_REPORT);
    const wxString headings[] = {_("Record Name"), _("Device"), _("Device serial"), _("Incident start"),
                                 _("Review state"), _("Reviewer")};
    for (int i = 0; i < 6; ++i) results_->InsertColumn(i, headings[i]);
    column->Add(results_, 1, wxEXPAND | wxALL, 5);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    more_ = new wxButton(this, ID_MORE, _("Show more"));
    more_->Disable();
    bottom->Add(more_, 0, wxALIGN_CENTRE_VERTICAL | wxALL, 5);
    auto* buttons = new wxStdDialogButtonSizer();
    auto* fetch = new wxButton(this, wxID_OK, _("Fetch"));
    buttons->AddButton(fetch);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("Cancel")));
    buttons->Realize();
    bottom->Add(buttons, 1, wxEXPAND);
    column->Add(bottom, 0, wxEXPAND | wxALL, 5);
    SetSizerAndFit(column);

    // These handlers do not skip the event, so a press of OK runs OnFetch instead of the dialog's
    // own closing, and the dialog closes only through its EndModal.
    Bind(wxEVT_BUTTON, &SharedFetchDialog::OnSearch, this, ID_SEARCH);
    Bind(wxEVT_BUTTON, &SharedFetchDialog::OnMore, this, ID_MORE);
    Bind(wxEVT_BUTTON, &SharedFetchDialog::OnFetch, this, wxID_OK);
}

bool SharedFetchDialog::Search() {
    central::SharedListFilter filter;
    // Spaces at either end are removed before validation, so " 2026-03-01 " passes.
    const wxString since = since_->GetValue().Strip(wxString::both);
    if (!isDate(since)) {
        wxMessageBox(_("Please enter the date as YYYY-MM-DD, for example 2026-03-01."), _("Fetch from shared repository"),
                     wxOK | wxICON_WARNING, this);
        return false;
    }
    filter.since = std::string(since.utf8_str());
    filter.serial = std::string(serial_->GetValue().Strip(wxString::both).utf8_str());
    const int state = state_->GetSelection();
    // GetSelection gives wxNOT_FOUND (-1) when nothing is chosen, which fails this test just like
    // "All" does, so neither adds a state condition.
    if (state > 0) filter.state = central::reviewStates()[state - 1];

    filter.limit = central::kSharedListPageRows;
    // The filter is saved so that ShowMore pages with these conditions even if the fields are
    // edited later. Because it is new, any after key left by ShowMore is dropped, and the search
    // starts from the first page.
    filter_ = filter;
    rows_.clear();
    results_->DeleteAllItems();
    return listPage();
}

bool SharedFetchDialog::ShowMore() {
    // With no search yet, or an empty first page, there is no last key to continue from.
    if (rows_.empty()) return false;
    // The next page is chosen by the last key listed rather than by an offset.
    filter_.after = rows_.back().key;
    return listPage();
}

bool SharedFetchDialog::listPage() {
    std::vector<central::SharedRecordRow> page;
    bool more = false;
    lastStatus_ = lister_(filter_, page, more);
    // The button is enabled only after a successful page that says more follow; a failure disables
    // it.
    more_->Enable(lastStatus_.ok() && more);
    if (!lastStatus_.ok()) {
        wxMessageBox(SharedFailureText(lastStatus_), _("Fetch from shared repository"), wxOK | wxICON_ERROR, this);
        return false;
    }
    // New items start at rows_.size(), after those already listed; rows_ itself grows only after
    // the loop, so this index and rows_ stay in step.
    long row = static_cast<long>(rows_.size());
    for (const central::SharedRecordRow& r : page) {
        results_->InsertItem(row, wx(r.recordName));
        results_->SetItem(row, 1, wx(r.deviceKind));
        results_->SetItem(row, 2, wx(r.deviceSerial));
        results_->SetItem(row, 3, wx(r.incidentStart));
        results_->SetItem(row, 4, SharedStateText(r.reviewState));
        results_->SetItem(row, 5, wx(r.reviewer));
        ++row;
    }
    // first is read before the insert. Columns are widened only for the first page of a search,
    // because Search clears rows_.
    const bool first = rows_.empty();
    rows_.insert(rows_.end(), page.begin(), page.end());
    if (first) WidenColumnsToFit(results_);
    return true;
}

std::vector<std::string> SharedFetchDialog::SelectedKeys() const {
    std::vector<std::string> keys;
    for (long item = results_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item != -1;
         item = results_->GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        if (item < static_cast<long>(rows_.size())) keys.push_back(rows_[item].key);
    return keys;
}

void SharedFetchDialog::OnFetch(wxCommandEvent&) {
    // Nothing selected keeps the dialog open after the message, so the caller never receives an
    // empty selection from OK.
    if (SelectedKeys().empty()) {
        wxMessageBox(_("Please select record(s) to fetch"), _("No Record(s) selected"), wxOK | wxICON_INFORMATION, this);
        return;
    }
    EndModal(wxID_OK);
}

} // namespace velyra
