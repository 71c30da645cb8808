/*
 * Reads XDG_DATA_HOME and the home folder from this process, then applies the Linux rule.
 */
#include "storage/ProgramFolders.h"

#include <wx/utils.h>

namespace velyra {

wxString defaultWorkingFolder(const wxString& programFolder) {
    wxString xdg;
    wxGetEnv("XDG_DATA_HOME", &xdg);
    return defaultWorkingFolder(programFolder, xdg, wxGetHomeDir());
}

} // namespace velyra
