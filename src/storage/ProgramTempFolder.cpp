#include "storage/ProgramTempFolder.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/process.h>
#include <wx/utils.h>

namespace velyra {
namespace {

wxString programTempRoot() {
    wxString user = wxGetUserId();
    if (user.empty()) user = "user";
    // The user name only names a folder: nothing in it may reach elsewhere.
    for (wxString::iterator it = user.begin(); it != user.end(); ++it)
        if (!(wxIsalnum(*it) || *it == '_' || *it == '-')) *it = '_';
    return wxFileName::GetTempDir() + wxFILE_SEP_PATH + "velyra-" + user;
}

bool makePrivateFolder(const wxString& folder) {
    if (wxDirExists(folder)) return true;
    wxLogNull quiet;
    return wxMkdir(folder, 0700);
}

} // namespace

wxString ProgramTempFolder() {
    const wxString root = programTempRoot();
    const wxString folder = root + wxFILE_SEP_PATH + wxString::Format("%lu", wxGetProcessId());
    if (!makePrivateFolder(root) || !makePrivateFolder(folder)) return wxFileName::GetTempDir();
    return folder;
}

wxString CreateProgramTempFile(const wxString& prefix) {
    wxLogNull quiet;
    return wxFileName::CreateTempFileName(ProgramTempFolder() + wxFILE_SEP_PATH + prefix);
}

void ClearStaleProgramTempFolders() {
    const wxString root = programTempRoot();
    if (!wxDirExists(root)) return;
    wxArrayString stale;
    {
        wxLogNull quiet;
        wxDir dir(root);
        if (!dir.IsOpened()) return;
        wxString name;
        for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_DIRS | wxDIR_HIDDEN); more;
             more = dir.GetNext(&name)) {
            unsigned long pid = 0;
            if (!name.ToULong(&pid) || pid == wxGetProcessId()) continue;
            if (!wxProcess::Exists(static_cast<int>(pid))) stale.Add(name);
        }
    }
    for (const wxString& name : stale) {
        wxLogNull quiet;
        wxFileName::Rmdir(root + wxFILE_SEP_PATH + name, wxPATH_RMDIR_RECURSIVE);
    }
    if (!stale.empty())
        wxLogMessage("%s", wxString::Format("Cleared the temporary files of %zu earlier runs", stale.size()));
}

} // namespace velyra
