#include "devices/platform/CardVolumes.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>

namespace velyra {
namespace {

// Names come in the order the file system lists them: the card must carry
// its files at the front of its root folder, as the drive search requires.
std::vector<wxString> listFirstEntries(const wxString& folder, std::size_t count) {
    std::vector<wxString> names;
    wxLogNull quiet; // a volume that cannot be listed is simply not the card
    wxDir dir(folder);
    if (!dir.IsOpened()) return names;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
         more && names.size() < count; more = dir.GetNext(&name))
        names.push_back(name);
    return names;
}

std::vector<wxString> subfolders(const wxString& parent) {
    std::vector<wxString> found;
    wxLogNull quiet;
    if (!wxDirExists(parent)) return found;
    wxDir dir(parent);
    if (!dir.IsOpened()) return found;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_DIRS | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
        found.push_back(wxFileName(parent, wxEmptyString).GetPath() + wxFILE_SEP_PATH + name);
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

std::vector<wxString> cardVolumeCandidates(const CardVolumeSearch& search) {
    std::vector<wxString> candidates = search.cardFolders;
    for (const wxString& parent : search.mountParents) {
        const std::vector<wxString> mounts = subfolders(parent);
        candidates.insert(candidates.end(), mounts.begin(), mounts.end());
    }
    return candidates;
}

bool isCardVolume(const wxString& folder, const CardVolumeSearch& search) {
    const std::vector<wxString> names =
        search.listFirst ? search.listFirst(folder, 4) : listFirstEntries(folder, 4);
    int found = 0;
    for (std::size_t i = 0; i < names.size() && i < 4; ++i)
        if (names[i] == "config.dat" || names[i] == "events.dat" || names[i] == "data.dat") ++found;
    return found >= 3;
}

wxString findCardVolume(const CardVolumeSearch& search) {
    for (const wxString& folder : cardVolumeCandidates(search))
        if (isCardVolume(folder, search)) return folder;
    return wxString();
}

} // namespace velyra
