/*
 * Works out the program's folders from plain strings passed in, so each rule can be tried with any
 * paths: the data folders to search, the working folder on Linux, and the working folder on
 * Windows. Nothing here reads the environment.
 */
#include "storage/ProgramFolders.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

namespace velyra {
namespace {

const char kCatalogueFolder[] = "ZelOptions";

// An empty folder stands for the working folder itself, so the relative path is returned without a
// leading separator.
wxString under(const wxString& folder, const wxString& relative) {
    if (folder.empty()) return relative;
    return folder + wxFILE_SEP_PATH + relative;
}

} // namespace

wxString runningProgramFolder() {
    return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
}

std::vector<wxString> dataFolders(const wxString& programFolder) {
    // The empty entry comes first, so the working folder is always searched before the others.
    std::vector<wxString> folders{wxString()};
    if (programFolder.empty()) return folders;
    // Through wxFileName, so both folders are written with the system's separator.
    wxFileName installed = wxFileName::DirName(programFolder);
    folders.push_back(installed.GetPath());
    // For "/opt/velyra/bin" this gives "/opt/velyra/share/velyra".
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

wxString windowsWorkingFolder(const wxString& programFolder, const std::vector<wxString>& programFilesFolders,
                              const wxString& localAppData) {
    if (localAppData.empty()) return programFolder;
    const auto spelt = [](const wxString& folder) {
        // The trailing separator keeps "C:\Program Files" from matching "C:\Program Files
        // (x86)\Tool".
        return wxFileName::DirName(folder, wxPATH_WIN).GetPath(wxPATH_GET_SEPARATOR, wxPATH_WIN).Lower();
    };
    const wxString program = spelt(programFolder);
    for (const wxString& protectedFolder : programFilesFolders)
        if (!protectedFolder.empty() && program.StartsWith(spelt(protectedFolder))) return localAppData + "\\Velyra";
    return programFolder;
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
