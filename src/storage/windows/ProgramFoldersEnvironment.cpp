#include "storage/ProgramFolders.h"

#include <wx/utils.h>

namespace velyra {

wxString defaultWorkingFolder(const wxString& programFolder) {
    std::vector<wxString> programFiles;
    for (const char* name : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432"}) {
        wxString folder;
        if (wxGetEnv(name, &folder) && !folder.empty()) programFiles.push_back(folder);
    }
    wxString localAppData;
    wxGetEnv("LOCALAPPDATA", &localAppData);
    return windowsWorkingFolder(programFolder, programFiles, localAppData);
}

} // namespace velyra
