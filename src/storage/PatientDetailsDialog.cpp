#include "storage/PatientDetailsDialog.h"

#include "storage/DateOfBirth.h"
#include "storage/NewRecordTypeDialog.h"
#include "storage/RecordFieldCheck.h"
#include "storage/RecordSave.h"
#include "storage/RecordsIndex.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace velyra {

wxBEGIN_EVENT_TABLE(PatientDetailsDialog, wxDialog)
    EVT_BUTTON(PatientDetailsDialog::ID_NEW_TYPE, PatientDetailsDialog::OnNewRecordType)
    EVT_BUTTON(PatientDetailsDialog::ID_SAVE, PatientDetailsDialog::OnSaveDetails)
    EVT_CHOICE(PatientDetailsDialog::ID_TYPE_LIST, PatientDetailsDialog::OnTypeChosen)
wxEND_EVENT_TABLE()

namespace {
constexpr int kControlWidth = 215;
constexpr int kDateOfBirth = 2; // of the four text fields

// TRANSLATORS: how a date of birth is typed: day, month, four-digit year.
// Translate the letters only; keep their order and the slashes.
wxString DateOfBirthFormatText() { return _("DD/MM/YYYY"); }
} // namespace

PatientDetailsDialog::PatientDetailsDialog(wxWindow* parent, RecordsIndex& index, const wxString& eventDateText,
                                           const wxString& title)
    : wxDialog(parent, wxID_ANY, title), index_(index) {
    auto* main = new wxBoxSizer(wxVERTICAL);
    header_ = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                               wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    header_->SetBackgroundColour(wxColour(0, 255, 255));
    header_->SetFont(wxFont(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    main->Add(header_, 0, wxEXPAND);

    auto* form = new wxFlexGridSizer(2, 0, 0);
    form->AddGrowableCol(0);
    auto addRow = [&](const wxString& label, wxWindow* control) {
        form->Add(new wxStaticText(this, wxID_ANY, label), 1, wxALIGN_RIGHT | wxALIGN_CENTRE_VERTICAL | wxALL, 5);
        form->Add(control, 0, wxALL, 5);
    };
    types_ = new wxChoice(this, ID_TYPE_LIST, wxDefaultPosition, wxSize(kControlWidth, -1), index.GetRecordTypes());
    addRow(_("Record Type:"), types_);
    const wxString labels[4] = {_("Surname:"), _("Forename:"), _("D.O.B.:"), _("Patient ID:")};
    for (int i = 0; i < 4; ++i) {
        fields_[i] = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(kControlWidth, -1));
        if (i != kDateOfBirth) {
            addRow(labels[i], fields_[i]);
            continue;
        }
        // The form the date is checked against, beside the field.
        form->Add(new wxStaticText(this, wxID_ANY, labels[i]), 1, wxALIGN_RIGHT | wxALIGN_CENTRE_VERTICAL | wxALL, 5);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(fields_[i], 0, wxALIGN_CENTRE_VERTICAL);
        dateOfBirthFormat_ = new wxStaticText(this, wxID_ANY, DateOfBirthFormatText());
        dateOfBirthFormat_->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
        row->Add(dateOfBirthFormat_, 0, wxALIGN_CENTRE_VERTICAL | wxLEFT | wxRIGHT, 5);
        form->Add(row, 0, wxALL, 5);
    }
    eventDate_ = new wxTextCtrl(this, wxID_ANY, eventDateText, wxDefaultPosition, wxSize(kControlWidth, -1),
                                wxTE_READONLY | wxBORDER_NONE);
    eventDate_->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    addRow(_("Event Date and Time:"), eventDate_);
    main->Add(form, 0, wxEXPAND);

    auto* buttons = new wxGridSizer(1, 3, 0, 0);
    buttons->Add(new wxButton(this, ID_NEW_TYPE, _("New Record Type")), 0, wxEXPAND | wxALL, 5);
    auto* save = new wxButton(this, ID_SAVE, _("Save"));
    save->SetDefault();
    buttons->Add(save, 0, wxEXPAND | wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, _("Cancel")), 0, wxEXPAND | wxALL, 5);
    main->Add(buttons, 0, wxALIGN_CENTRE_HORIZONTAL);

    if (types_->GetCount() > 0) types_->SetSelection(0);
    ShowNextName(types_->GetStringSelection());
    SetSizerAndFit(main);
    Centre();
}

wxString PatientDetailsDialog::headerText() const { return header_->GetLabel(); }

void PatientDetailsDialog::ShowNextName(const wxString& type) {
    header_->SetLabel(index_.GetNextRecordName(type));
    Layout();
}

void PatientDetailsDialog::OnTypeChosen(wxCommandEvent&) { ShowNextName(types_->GetStringSelection()); }

void PatientDetailsDialog::AddNewType(const wxString& name) {
    if (!index_.AddRecordType(name)) {
        wxMessageBox(_("Record type already exists"), _("Info"), wxOK | wxICON_INFORMATION, this);
        return;
    }
    index_.Save();
    // Select exactly this type: a case-blind match could pick "Ward" for "ward"
    // and save under another name than the one shown.
    const int position = types_->Append(name);
    types_->SetSelection(position);
    ShowNextName(name);
}

void PatientDetailsDialog::OnNewRecordType(wxCommandEvent&) {
    NewRecordTypeDialog entry(this, _("Enter New Record Type"));
    if (entry.ShowModal() != wxID_OK) return;
    AddNewType(entry.GetTypeName());
}

bool PatientDetailsDialog::TakeValues() {
    bool valid = false;
    wxTextCtrl* birth = fields_[kDateOfBirth];
    const wxString dateOfBirth = normaliseDateOfBirth(birth->GetValue(), wxDateTime::Today(), valid);
    if (!valid) {
        wxMessageBox(wxString::Format(_("Please enter the date of birth as %s (a date from 1900 to today), or leave it empty."),
                                      DateOfBirthFormatText()),
                     _("Input Error"), wxOK | wxICON_WARNING, this);
        birth->SetFocus();
        birth->SelectAll();
        return false;
    }
    birth->ChangeValue(dateOfBirth);
    // Fields of the dialog in RecordEntry's order: surname, forename, D.O.B., patient ID.
    static const int kEntryField[4] = {2, 3, 4, 5};
    for (int i = 0; i < 4; ++i) {
        if (fields_[i]->GetValue().length() <= RecordFieldLimit(kEntryField[i])) continue;
        wxMessageBox(OverlongFieldMessage(kEntryField[i]), _("Input Error"), wxOK | wxICON_WARNING, this);
        fields_[i]->SetFocus();
        return false;
    }
    values_[0] = types_->GetStringSelection();
    for (int i = 0; i < 4; ++i) values_[i + 1] = fields_[i]->GetValue();
    values_[5] = eventDate_->GetValue();
    return true;
}

void PatientDetailsDialog::OnSaveDetails(wxCommandEvent&) {
    if (!TakeValues()) return;
    if (index_.IsTypeFull(values_[0])) {
        const SaveMessage full = DescribeSave(SaveResult::TypeFull, wxString(), values_[0]);
        wxMessageBox(full.text, full.caption, wxOK | wxICON_WARNING, this);
        return;
    }
    EndModal(wxID_OK);
}

RecordEntry PatientDetailsDialog::MakeEntry(const wxString& key, const wxString& sourceId) const {
    RecordEntry entry;
    entry.key = key;
    entry.recordName = index_.GetNextRecordName(values_[0]);
    entry.surname = values_[1];
    entry.forename = values_[2];
    entry.dateOfBirth = values_[3];
    entry.patientId = values_[4];
    entry.eventDateTime = values_[5];
    entry.sourceId = sourceId;
    return entry;
}

} // namespace velyra
