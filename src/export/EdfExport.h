#pragma once

#include <wx/string.h>

namespace velyra {

struct ExportRecord;

// The record as EDF+ through EDFlib: the ECG in mV (43 units per mV, raw 128
// is 0 mV), the impedance when recorded, the listed events as annotations,
// the incident's start, the record name as the recording's administration
// code. The patient field is "X X X X" unless withPatient. The file appears
// complete or not at all; false with the reason in error.
bool writeEdf(const ExportRecord& record, const wxString& path, bool withPatient, wxString& error);

} // namespace velyra
