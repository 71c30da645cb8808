#pragma once

#include <wx/dialog.h>

class wxTextCtrl;

namespace velyra {

// Asks for a new record type. Record names are the type followed by four
// digits, so a type must end in a letter to be told apart from its number.
class NewRecordTypeDialog : public wxDialog {
public:
    enum { ID_TYPE_NAME = 6000 };

    NewRecordTypeDialog(wxWindow* parent, const wxString& title);

    const wxString& GetTypeName() const { return typeName_; }
    wxTextCtrl* nameField() const { return field_; }
    // What "Ok" does short of closing: true when the typed name is accepted.
    bool AcceptTyped();

private:
    void OnOk(wxCommandEvent& event);

    wxTextCtrl* field_ = nullptr;
    wxString typeName_;

    wxDECLARE_EVENT_TABLE();
};

} // namespace velyra
