/*
 * Builds the audit-trail dialog. The constructor checks the hash chain once over every row passed
 * in and keeps the result in check_. That result becomes the verdict line above a seven-column
 * report list. The check and the list read the same rows, but the list holds only rows whose shown
 * flag is set, while the check walks all of them.
 */
#include "app/SharedAuditDialog.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace velyra {

namespace {

wxString wx(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

// A broken chain is tested first, so it is reported ahead of any count. The intact sentence quotes
// check.rows, the count the check reports, not the number of list items.
wxString verdictText(const central::AuditChainCheck& check) {
    if (!check.intact)
        return wxString::Format(_("The audit trail has been tampered with: row %s does not fit the chain (the row "
                                  "before it was changed or removed, or it was)."),
                                wx(check.brokenAt));
    if (check.rows == 0) return _("The audit trail is empty.");
    return wxString::Format(_("The audit trail is intact: %d rows, each chained to the one before."), static_cast<int>(check.rows));
}

} // namespace

SharedAuditDialog::SharedAuditDialog(wxWindow* parent, const std::vector<central::AuditRow>& rows)
    : wxDialog(parent, wxID_ANY, _("Audit trail"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      check_(central::checkAuditChain(rows)) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    verdict_ = new wxStaticText(this, wxID_ANY, verdictText(check_));
    // Only a broken chain turns the verdict red; the empty and intact cases keep the default
    // colour.
    if (!check_.intact) verdict_->SetForegroundColour(*wxRED);
    verdict_->Wrap(960);
    column->Add(verdict_, 0, wxEXPAND | wxALL, 8);

    list_ = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(990, 300), wxLC_REPORT);
    const wxString headings[] = {_("No."), _("Time (UTC)"), _("User"), _("Organisation"), _("Record"), _("Action"),
                                 _("Detail")};
    // Fixed pixel widths, one for each of the seven headings; they sum to 990, the width the list
    // was created with.
    const int widths[] = {45, 215, 90, 105, 195, 110, 230};
    for (int i = 0; i < 7; ++i) list_->InsertColumn(i, headings[i], wxLIST_FORMAT_LEFT, widths[i]);
    // Rows of other organisations take part in the chain but are not shown.
    for (const central::AuditRow& row : rows) {
        if (!row.shown) continue;
        // Appending at GetItemCount keeps the rows in the order given. The first column is the row
        // id, and the six cells below fill columns 1 to 6 in heading order.
        const long item = list_->InsertItem(list_->GetItemCount(), wx(row.id));
        const std::string* cells[] = {&row.at, &row.actor, &row.organisation, &row.key, &row.action, &row.detail};
        for (int c = 0; c < 6; ++c) list_->SetItem(item, c + 1, wx(*cells[c]));
    }
    column->Add(list_, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    auto* buttons = new wxStdDialogButtonSizer();
    buttons->AddButton(new wxButton(this, wxID_OK, _("Close")));
    buttons->Realize();
    column->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(column);
}

} // namespace velyra
