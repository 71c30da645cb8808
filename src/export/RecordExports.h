#pragma once

#include "export/PaperSize.h"

#include <wx/string.h>

#include <vector>

namespace velyra {

class EventCatalogue;
class ProgressReporter;
class RecordsIndex;
struct ExportRecord;

enum class ExportFormat { Edf, Wfdb, Csv, Json, Report };

struct ExportOptions {
    ExportFormat format = ExportFormat::Edf;
    wxString folder;
    bool withPatient = false; // EDF+, WFDB and JSON; the report shows what is stored
    PaperSize paper;
};

// Writes one record in one format into the folder; the paths written are
// appended to written. False with the reason in error, nothing left behind.
bool exportRecord(const ExportRecord& record, const ExportOptions& options, std::vector<wxString>& written,
                  wxString& error);

struct ExportBatchResult {
    std::vector<wxString> written;
    std::vector<wxString> errors; // one line per record that failed
    bool cancelled = false;
};

// Loads and writes each record in turn, showing progress (cancellable between
// records).
ExportBatchResult exportRecords(const RecordsIndex& index, const EventCatalogue& catalogue,
                                const std::vector<wxString>& keys, const ExportOptions& options,
                                ProgressReporter& progress);

} // namespace velyra
