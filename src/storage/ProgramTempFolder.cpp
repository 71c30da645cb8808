#include "storage/ProgramTempFolder.h"

#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/process.h>
#include <wx/utils.h>

#include <mutex>
#include <random>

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
    // Made here rather than by the toolkit, whose Windows names keep only the
    // prefix's first three letters: the whole prefix, six random letters, and
    // a file that did not exist before, readable by its owner only.
    static std::mutex guard;
    static std::mt19937 random{std::random_device{}()};
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
    const wxString base = ProgramTempFolder() + wxFILE_SEP_PATH + prefix;
    wxLogNull quiet;
    for (int attempt = 0; attempt < 100; ++attempt) {
        wxString path = base;
        {
            const std::lock_guard<std::mutex> lock(guard);
            for (int i = 0; i < 6; ++i) path += kLetters[pick(random)];
        }
        wxFile file;
        if (file.Create(path, false, wxS_IRUSR | wxS_IWUSR)) return path;
        if (!wxFileExists(path)) break; // the folder refuses, not a name taken
    }
    return wxString();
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
