#include "storage/NewRecordTypeDialog.h"

#include "resources/Pictures.h"
#include "storage/RecordsIndex.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace velyra {

wxBEGIN_EVENT_TABLE(NewRecordTypeDialog, wxDialog)
    EVT_BUTTON(wxID_OK, NewRecordTypeDialog::OnOk)
wxEND_EVENT_TABLE()

NewRecordTypeDialog::NewRecordTypeDialog(wxWindow* parent, const wxString& title)
    : wxDialog(parent, wxID_ANY, title) {
    SetIcons(Pictures::windowIcons());
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->AddSpacer(20);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, _("New record type: ")), 0, wxALIGN_CENTRE_VERTICAL | wxALL, 5);
    field_ = new wxTextCtrl(this, ID_TYPE_NAME, wxEmptyString);
    row->Add(field_, 1, wxALL, 5);
    main->Add(row, 0, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, _("Ok")), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, _("Cancel")), 0, wxALL, 5);
    main->Add(buttons, 0, wxALIGN_CENTRE_HORIZONTAL);
    SetSizerAndFit(main);
    Centre();
}

bool NewRecordTypeDialog::AcceptTyped() {
    const wxString name = field_->GetValue();
    if (name.empty()) {
        wxMessageBox(_("Please enter a record type."), _("Input Error"), wxOK | wxICON_WARNING, this);
        return false;
    }
    const wxUniChar last = name.Last();
    const bool letter = (last >= 'A' && last <= 'Z') || (last >= 'a' && last <= 'z');
    if (!letter) {
        wxMessageBox(wxString(last) + _(" is not a valid last character.  The last character must be a letter."),
                     _("Input Error"), wxOK | wxICON_WARNING, this);
        return false;
    }
    // The index keeps types in a file of blank-separated words.
    if (!RecordsIndex::IsStorableTypeName(name)) {
        wxMessageBox(_("A record type cannot contain blanks, tabs or double quotes."), _("Input Error"),
                     wxOK | wxICON_WARNING, this);
        return false;
    }
    typeName_ = name;
    return true;
}

void NewRecordTypeDialog::OnOk(wxCommandEvent&) {
    if (AcceptTyped()) EndModal(wxID_OK);
}

} // namespace velyra
