#include "storage/NewRecordTypeDialog.h"

#include "resources/Pictures.h"
#include "storage/RecordTypeName.h"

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
    const RecordTypeNameProblem problem = checkRecordTypeName(name);
    if (problem != RecordTypeNameProblem::None) {
        wxMessageBox(recordTypeNameMessage(problem, name), _("Input Error"), wxOK | wxICON_WARNING, this);
        return false;
    }
    typeName_ = name;
    return true;
}

void NewRecordTypeDialog::OnOk(wxCommandEvent&) {
    if (AcceptTyped()) EndModal(wxID_OK);
}

} // namespace velyra
