#pragma once

#include "central/SharedRecord.h"
#include "central/SharedStatus.h"

#include <wx/dialog.h>

#include <functional>
#include <string>
#include <vector>

class wxChoice;
class wxListCtrl;
class wxTextCtrl;

namespace velyra {

// "Fetch from shared repository...": lists the shared records, filtered by
// incident date, device serial and review state, and returns the ones chosen.
// The listing is a function, so the dialog runs without a server in tests.
class SharedFetchDialog : public wxDialog {
public:
    using Lister = std::function<central::Status(const central::SharedListFilter&, std::vector<central::SharedRecordRow>&)>;
    enum { ID_SEARCH = 6201, ID_RESULTS = 6202 };

    SharedFetchDialog(wxWindow* parent, Lister lister);

    // Runs the listing with the filters as typed; false (with the message
    // shown) when a filter is malformed or the listing failed.
    bool Search();
    // The keys of the selected rows, in list order.
    std::vector<std::string> SelectedKeys() const;

    wxTextCtrl* sinceField() const { return since_; }
    wxTextCtrl* serialField() const { return serial_; }
    wxChoice* stateChoice() const { return state_; }
    wxListCtrl* results() const { return results_; }
    const std::vector<central::SharedRecordRow>& rows() const { return rows_; }
    const central::Status& lastStatus() const { return lastStatus_; }

private:
    void OnSearch(wxCommandEvent&) { Search(); }
    void OnFetch(wxCommandEvent&);

    Lister lister_;
    std::vector<central::SharedRecordRow> rows_;
    central::Status lastStatus_;
    wxTextCtrl* since_ = nullptr;
    wxTextCtrl* serial_ = nullptr;
    wxChoice* state_ = nullptr;
    wxListCtrl* results_ = nullptr;
};

} // namespace velyra
