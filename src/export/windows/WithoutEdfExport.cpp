// EDF+ is written through EDFlib, which Debian builds for Linux only (and
// whose source the Windows toolchain does not rebuild): the Windows build
// leaves EDF+ out and says so. WFDB, CSV and JSON exports stay.
#include "export/EdfExport.h"

#include <wx/intl.h>

namespace velyra {

bool writeEdf(const ExportRecord&, const wxString&, bool, wxString& error) {
    error = _("EDF+ export is not available in the Windows version; export WFDB, CSV or JSON instead.");
    return false;
}

} // namespace velyra
