// The PDF case report draws through cairo and Pango, which Debian does not
// build for MinGW: the Windows build leaves the PDF out and says so. The
// printed report (the viewer's Print) stays, on the toolkit's printer DC.
#include "export/CaseReportPdf.h"

#include <wx/intl.h>

namespace velyra {

bool writeCaseReportPdf(const ExportRecord&, PaperSize, const wxString&, wxString& error) {
    error = _("The PDF case report is not available in the Windows version; print the report from the viewer "
              "instead.");
    return false;
}

} // namespace velyra
