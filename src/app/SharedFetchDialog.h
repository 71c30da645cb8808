#pragma once

#include "central/SharedRecord.h"
#include "central/SharedStatus.h"

#include <wx/dialog.h>

#include <functional>
#include <string>
#include <vector>

class wxButton;
class wxChoice;
class wxListCtrl;
class wxTextCtrl;

namespace velyra {

// "Fetch from shared repository...": lists the shared records, filtered by
// incident date, device serial and review state, a page at a time ("Show
// more" fetches the next), and returns the ones chosen. The listing is a
// function, so the dialog runs without a server in tests.
class SharedFetchDialog : public wxDialog {
public:
    // Fills one page of rows and tells whether more follow.
    using Lister = std::function<central::Status(const central::SharedListFilter&, std::vector<central::SharedRecordRow>&,
                                                 bool& more)>;
    enum { ID_SEARCH = 6201, ID_RESULTS = 6202, ID_MORE = 6203 };

    SharedFetchDialog(wxWindow* parent, Lister lister);

    // Runs the listing with the filters as typed; false (with the message
    // shown) when a filter is malformed or the listing failed.
    bool Search();
    // Adds the page after the rows listed; false (with the message shown) when it failed.
    bool ShowMore();
    // The keys of the selected rows, in list order.
    std::vector<std::string> SelectedKeys() const;

    wxTextCtrl* sinceField() const { return since_; }
    wxTextCtrl* serialField() const { return serial_; }
    wxChoice* stateChoice() const { return state_; }
    wxListCtrl* results() const { return results_; }
    wxButton* moreButton() const { return more_; }
    const std::vector<central::SharedRecordRow>& rows() const { return rows_; }
    const central::Status& lastStatus() const { return lastStatus_; }

private:
    void OnSearch(wxCommandEvent&) { Search(); }
    void OnMore(wxCommandEvent&) { ShowMore(); }
    bool listPage();
    void OnFetch(wxCommandEvent&);

    Lister lister_;
    central::SharedListFilter filter_;
    std::vector<central::SharedRecordRow> rows_;
    central::Status lastStatus_;
    wxTextCtrl* since_ = nullptr;
    wxTextCtrl* serial_ = nullptr;
    wxChoice* state_ = nullptr;
    wxListCtrl* results_ = nullptr;
    wxButton* more_ = nullptr;
};

} // namespace velyra
