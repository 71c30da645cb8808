#pragma once

#include <wx/string.h>

#include <string>

namespace velyra {

struct ExportRecord;

// The listed events as CSV: a header line "time,seconds,label,parameter",
// then one line per event (time as the program shows it, seconds from the
// start with three decimals, the label, the raw parameter). UTF-8, CR LF.
std::string eventCsv(const ExportRecord& record);

// One JSON object summarising the record (schema in the README). Patient
// details only when withPatient.
std::string caseJson(const ExportRecord& record, bool withPatient);

// Writes text through a temporary file and a rename; false with the reason.
bool writeTextFile(const wxString& path, const std::string& content, wxString& error);

} // namespace velyra
