/*
 * Runs the record exports. exportRecords loads each key in turn and passes the record to
 * exportRecord, which calls the writer for the chosen format with file names built from the record
 * key in the target folder. The paths go into the shared written list only after their writer
 * succeeds. A failed load or write adds one line for that key to errors and the batch continues.
 * Progress is updated before each record, and cancelling stops the batch before the next load.
 */
#include "export/RecordExports.h"

#include "export/CaseReportPdf.h"
#include "export/CaseTextExports.h"
#include "export/EdfExport.h"
#include "export/ExportRecord.h"
#include "export/WfdbExport.h"
#include "wxUtility/ProgressReporter.h"

#include <wx/filename.h>
#include <wx/intl.h>

namespace velyra {

bool exportRecord(const ExportRecord& record, const ExportOptions& options, std::vector<wxString>& written,
                  wxString& error) {
    const wxString base = wxFileName(options.folder, record.entry.key).GetFullPath();
    bool ok = false;
    switch (options.format) {
    case ExportFormat::Edf:
        ok = writeEdf(record, base + ".edf", options.withPatient, error);
        if (ok) written.push_back(base + ".edf");
        break;
    case ExportFormat::Wfdb:
        // writeWfdb is given the folder and names its own files; they are listed here as key.hea,
        // key.dat and key.<annotator>.
        ok = writeWfdb(record, options.folder, options.withPatient, error);
        if (ok)
            for (const wxString& ext : {wxString("hea"), wxString("dat"), wxString(kWfdbAnnotator)})
                written.push_back(base + "." + ext);
        break;
    case ExportFormat::Csv:
        ok = writeTextFile(base + "_events.csv", eventCsv(record), error);
        if (ok) written.push_back(base + "_events.csv");
        break;
    case ExportFormat::Json:
        ok = writeTextFile(base + ".json", caseJson(record, options.withPatient), error);
        if (ok) written.push_back(base + ".json");
        break;
    case ExportFormat::Report:
        ok = writeCaseReportPdf(record, options.paper, base + "_report.pdf", error);
        if (ok) written.push_back(base + "_report.pdf");
        break;
    }
    return ok;
}

ExportBatchResult exportRecords(const RecordsIndex& index, const EventCatalogue& catalogue,
                                const std::vector<wxString>& keys, const ExportOptions& options,
                                ProgressReporter& progress) {
    ExportBatchResult result;
    // The first message names the first key, or nothing when there are no keys.
    progress.open(_("Exporting records"), wxString::Format(_("Exporting %s"), keys.empty() ? wxString() : keys[0]),
                  static_cast<int>(keys.size()), true);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const wxString message = wxString::Format(_("Exporting %s"), keys[i]);
        if (!progress.update(static_cast<int>(i), &message)) {
            result.cancelled = true;
            break;
        }
        ExportRecord record;
        wxString error;
        // The error from whichever step failed is prefixed with the key.
        if (loadExportRecord(index, catalogue, keys[i], record, error) != LoadResult::Loaded ||
            !exportRecord(record, options, result.written, error))
            result.errors.push_back(keys[i] + ": " + error);
    }
    // The bar is moved to the full count only when the batch ran to the end.
    if (!result.cancelled) progress.update(static_cast<int>(keys.size()));
    progress.close();
    return result;
}

} // namespace velyra
