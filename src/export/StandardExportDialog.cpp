#include "export/StandardExportDialog.h"

#include "app/ProgressDialogReporter.h"

#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/filepicker.h>
#include <wx/filefn.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace velyra {
namespace {

const ExportFormat kFormats[] = {ExportFormat::Edf, ExportFormat::Wfdb, ExportFormat::Csv, ExportFormat::Json,
                                 ExportFormat::Report};
const char kFolderSetting[] = "/Export/Folder";

} // namespace

StandardExportDialog::StandardExportDialog(wxWindow* parent, bool caseReport, const wxString& folder)
    : wxDialog(parent, wxID_ANY, caseReport ? _("Case Report") : _("Export Records")), caseReport_(caseReport) {
    auto* main = new wxBoxSizer(wxVERTICAL);
    if (!caseReport) {
        const wxString choices[] = {_("EDF+ (ECG, impedance and events)"), _("WFDB (signals and event annotations)"),
                                    _("CSV (event list)"), _("JSON (case summary)"), _("PDF case report")};
        format_ = new wxRadioBox(this, wxID_ANY, _("Format"), wxDefaultPosition, wxDefaultSize, WXSIZEOF(choices),
                                 choices, 1, wxRA_SPECIFY_COLS);
        main->Add(format_, 0, wxEXPAND | wxALL, 8);
    }
    main->Add(new wxStaticText(this, wxID_ANY, _("Folder")), 0, wxLEFT | wxRIGHT | wxTOP, 8);
    folder_ = new wxDirPickerCtrl(this, wxID_ANY, folder, _("Choose the folder for the exported files"),
                                  wxDefaultPosition, wxSize(380, -1), wxDIRP_USE_TEXTCTRL | wxDIRP_DIR_MUST_EXIST);
    main->Add(folder_, 0, wxEXPAND | wxALL, 8);
    if (!caseReport) {
        patient_ = new wxCheckBox(this, wxID_ANY, _("Include patient details (EDF+, WFDB, JSON)"));
        main->Add(patient_, 0, wxALL, 8);
    }
    main->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(main);
    Bind(wxEVT_BUTTON, &StandardExportDialog::OnOk, this, wxID_OK);
    Centre();
}

ExportOptions StandardExportDialog::Options() const {
    ExportOptions options;
    options.format = caseReport_ ? ExportFormat::Report : kFormats[format_->GetSelection()];
    options.folder = folder_->GetPath();
    options.withPatient = patient_ && patient_->GetValue();
    options.paper = systemPaper();
    return options;
}

int StandardExportDialog::Confirm() {
    if (folder_->GetPath().empty() || !wxDirExists(folder_->GetPath())) {
        wxMessageBox(_("Please choose an existing folder for the exported files."), _("Export Records"),
                     wxOK | wxICON_WARNING, this);
        return wxID_NONE;
    }
    return wxID_OK;
}

void StandardExportDialog::OnOk(wxCommandEvent&) {
    if (Confirm() == wxID_OK) EndModal(wxID_OK);
}

void RunStandardExport(wxWindow* parent, const RecordsIndex& index, const EventCatalogue& catalogue,
                       const std::vector<wxString>& keys, bool caseReport) {
    wxConfigBase* config = wxConfigBase::Get();
    StandardExportDialog dialog(parent, caseReport, config ? config->Read(kFolderSetting, wxString()) : wxString());
    if (dialog.ShowModal() != wxID_OK) return;
    const ExportOptions options = dialog.Options();
    if (config) config->Write(kFolderSetting, options.folder);

    ProgressDialogReporter progress(parent);
    const ExportBatchResult result = exportRecords(index, catalogue, keys, options, progress);
    if (!result.errors.empty()) {
        wxString text = _("These records could not be written; nothing was left of them in the folder:");
        for (const wxString& line : result.errors) text += "\n" + line;
        wxMessageBox(text, _("Export Error"), wxOK | wxICON_ERROR, parent);
    } else if (!result.cancelled) {
        wxMessageBox(wxString::Format(_("%d file(s) written to %s"), static_cast<int>(result.written.size()),
                                      options.folder),
                     caseReport ? _("Case Report") : _("Export Records"), wxOK | wxICON_INFORMATION, parent);
    }
}

} // namespace velyra
