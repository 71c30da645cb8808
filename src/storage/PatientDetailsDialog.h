#pragma once

#include "storage/RecordEntry.h"

#include <wx/dialog.h>

class wxChoice;
class wxStaticText;
class wxTextCtrl;

namespace velyra {

class RecordsIndex;

// Asks, when a downloaded incident is saved, for its record type and the
// patient's details, and shows the record name it will get.
class PatientDetailsDialog : public wxDialog {
public:
    enum { ID_NEW_TYPE = 6000, ID_SAVE = 6001, ID_TYPE_LIST = 6002 };

    PatientDetailsDialog(wxWindow* parent, RecordsIndex& index, const wxString& eventDateText, const wxString& title);

    // The record as it will be entered; the record name is taken now.
    RecordEntry MakeEntry(const wxString& key, const wxString& sourceId) const;

    // The record type chosen at Save.
    const wxString& ChosenType() const { return values_[0]; }
    wxString headerText() const;
    wxChoice* typeList() const { return types_; }
    wxTextCtrl* field(int i) const { return fields_[i]; } // surname, forename, D.O.B., patient ID
    wxStaticText* dateOfBirthFormat() const { return dateOfBirthFormat_; }
    // What "New Record Type" does once a name was accepted.
    void AddNewType(const wxString& name);
    // What "Save" does short of closing: false, with the user told and the
    // dialog to stay open, when the date of birth is not a real date in the
    // shown format (or empty).
    bool TakeValues();

private:
    void OnNewRecordType(wxCommandEvent& event);
    void OnSaveDetails(wxCommandEvent& event);
    void OnTypeChosen(wxCommandEvent& event);
    void ShowNextName(const wxString& type);

    RecordsIndex& index_;
    wxStaticText* header_ = nullptr;
    wxChoice* types_ = nullptr;
    wxTextCtrl* fields_[4] = {};
    wxStaticText* dateOfBirthFormat_ = nullptr;
    wxTextCtrl* eventDate_ = nullptr;
    wxString values_[6]; // type, surname, forename, D.O.B., patient ID, event date and time

    wxDECLARE_EVENT_TABLE();
};

} // namespace velyra
