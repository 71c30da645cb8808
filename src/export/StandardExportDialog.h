#pragma once

#include "export/RecordExports.h"

#include <wx/dialog.h>

#include <vector>

class wxCheckBox;
class wxDirPickerCtrl;
class wxRadioBox;

namespace velyra {

class EventCatalogue;
class RecordsIndex;

// Asks for the format (or only the folder, for case reports) and the folder
// of a standard export.
class StandardExportDialog : public wxDialog {
public:
    StandardExportDialog(wxWindow* parent, bool caseReport, const wxString& folder);

    // The choice as export options; the paper is the locale's.
    ExportOptions Options() const;
    wxRadioBox* formatChoice() const { return format_; }
    wxDirPickerCtrl* folderPicker() const { return folder_; }
    wxCheckBox* patientCheck() const { return patient_; }

    // OK: wxID_OK when a folder is chosen; otherwise a box says so and the dialog stays.
    int Confirm();

private:
    void OnOk(wxCommandEvent& event);

    bool caseReport_;
    wxRadioBox* format_ = nullptr;
    wxDirPickerCtrl* folder_ = nullptr;
    wxCheckBox* patient_ = nullptr;
};

// Asks, then writes the records with progress (cancellable between records);
// one box lists the records that could not be written, another confirms.
void RunStandardExport(wxWindow* parent, const RecordsIndex& index, const EventCatalogue& catalogue,
                       const std::vector<wxString>& keys, bool caseReport);

} // namespace velyra
