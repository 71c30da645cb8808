#pragma once

#include <wx/string.h>

namespace velyra {

struct ExportRecord;

// The record as a standard WFDB record in the folder: "<key>.hea", a format 16
// "<key>.dat" (ECG in mV at 43 units per mV with raw 128 as 0, the impedance
// as a second signal when recorded) and "<key>.atr", the listed events as
// comment annotations whose aux strings carry the event text. The patient
// details go into header comments only when withPatient. All three files
// appear or none; false with the reason in error.
bool writeWfdb(const ExportRecord& record, const wxString& folder, bool withPatient, wxString& error);

// The annotator name of the event annotations.
extern const char kWfdbAnnotator[];

} // namespace velyra
