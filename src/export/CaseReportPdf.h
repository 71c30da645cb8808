#pragma once

#include "export/PaperSize.h"

#include <wx/string.h>

namespace velyra {

struct ExportRecord;

// The record's case report as a vector PDF, written through a temporary file
// and a rename; false with the reason in error.
bool writeCaseReportPdf(const ExportRecord& record, PaperSize paper, const wxString& path, wxString& error);

} // namespace velyra
