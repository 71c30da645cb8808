#pragma once

#include "central/AuditChain.h"
#include "central/SharedRecord.h"

#include <wx/dialog.h>

#include <vector>

class wxListCtrl;
class wxStaticText;

namespace velyra {

// "Audit trail...": the shared repository's trail as the login may read it,
// newest last, with what walking its hash chain found above it: intact, or
// the first row that does not fit (a row changed, removed or slipped in).
class SharedAuditDialog : public wxDialog {
public:
    SharedAuditDialog(wxWindow* parent, const std::vector<central::AuditRow>& rows);

    wxStaticText* verdict() const { return verdict_; }
    wxListCtrl* list() const { return list_; }
    const central::AuditChainCheck& check() const { return check_; }

private:
    central::AuditChainCheck check_;
    wxStaticText* verdict_ = nullptr;
    wxListCtrl* list_ = nullptr;
};

} // namespace velyra
