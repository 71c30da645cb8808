#include "storage/ProgramTempFolder.h"

#include "storage/NewFile.h"

#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/process.h>
#include <wx/utils.h>

#include <mutex>

namespace velyra {
namespace {

// The fixed name every run of this user looks for first.
wxString namedTempRoot() {
    wxString user = wxGetUserId();
    if (user.empty()) user = "user";
    // The user name only names a folder: nothing in it may reach elsewhere.
    for (wxString::iterator it = user.begin(); it != user.end(); ++it)
        if (!(wxIsalnum(*it) || *it == '_' || *it == '-')) *it = '_';
    return wxFileName::GetTempDir() + wxFILE_SEP_PATH + "velyra-" + user;
}

// The fixed folder when it is safe, else a fresh private one for this
// process, kept while it lasts. Empty when neither can be had.
wxString programTempRoot() {
    static std::mutex guard;
    static wxString root, rootFor;
    const std::lock_guard<std::mutex> lock(guard);
    const wxString named = namedTempRoot();
    if (named == rootFor && IsOwnPrivateFolder(root)) return root;
    rootFor = named;
    {
        wxLogNull quiet;
        MakePrivateFolder(named);
    }
    if (IsOwnPrivateFolder(named)) {
        root = named;
    } else {
        // Someone else's folder, or one others may write to, would let them
        // read or replace the voice copies: one of our own, named unguessably.
        root = MakeUniquePrivateFolder(named + "-");
        wxLogWarning("%s", "The temporary folder " + named +
                               " is not this user's own private folder; using " +
                               (root.empty() ? wxString("none") : root) + " instead");
    }
    return root;
}

} // namespace

wxString ProgramTempFolder() {
    const wxString root = programTempRoot();
    if (root.empty()) return wxString();
    const wxString folder = root + wxFILE_SEP_PATH + wxString::Format("%lu", wxGetProcessId());
    wxLogNull quiet;
    if (!MakePrivateFolder(folder)) return wxString();
    return folder;
}

bool CreateProgramTempFile(const wxString& prefix, const wxString& suffix, wxFile& file, wxString& path) {
    // Made here rather than by the toolkit, whose Windows names keep only the
    // prefix's first three letters.
    const wxString folder = ProgramTempFolder();
    if (folder.empty()) return false;
    wxLogNull quiet;
    return CreateUniqueFile(folder + wxFILE_SEP_PATH + prefix, suffix, file, path);
}

void ClearStaleProgramTempFolders() {
    // Only the fixed folder outlives its process; a fresh one holds this process's alone.
    const wxString root = namedTempRoot();
    if (!IsOwnPrivateFolder(root)) return;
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
