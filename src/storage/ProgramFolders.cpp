#include "storage/ProgramFolders.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

namespace velyra {
namespace {

const char kCatalogueFolder[] = "ZelOptions";

wxString under(const wxString& folder, const wxString& relative) {
    if (folder.empty()) return relative;
    return folder + wxFILE_SEP_PATH + relative;
}

} // namespace

wxString runningProgramFolder() {
    return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
}

std::vector<wxString> dataFolders(const wxString& programFolder) {
    std::vector<wxString> folders{wxString()};
    if (programFolder.empty()) return folders;
    folders.push_back(programFolder);
    wxFileName installed = wxFileName::DirName(programFolder);
    installed.RemoveLastDir();
    installed.AppendDir("share");
    installed.AppendDir("velyra");
    folders.push_back(installed.GetPath());
    return folders;
}

wxString defaultWorkingFolder(const wxString& programFolder, const wxString& xdgDataHome, const wxString& home) {
    if (wxDirExists(under(programFolder, kCatalogueFolder))) return programFolder;
    // XDG base directories: a relative value is invalid and ignored.
    wxString base = xdgDataHome;
    if (base.empty() || !wxIsAbsolutePath(base)) base = home + "/.local/share";
    return base + "/velyra";
}

wxString defaultWorkingFolder(const wxString& programFolder) {
    wxString xdg;
    wxGetEnv("XDG_DATA_HOME", &xdg);
    return defaultWorkingFolder(programFolder, xdg, wxGetHomeDir());
}

wxString joinPaths(const std::vector<wxString>& paths) {
    wxString joined;
    for (const wxString& path : paths) {
        if (!joined.empty()) joined << ", ";
        joined << path;
    }
    return joined;
}

} // namespace velyra
