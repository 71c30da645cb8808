#include "devices/platform/CardVolumes.h"

#include <wx/utils.h>

namespace velyra {

// Desktops mount removable media under /media/<user> or /run/media/<user>;
// by hand it goes under /mnt.
CardVolumeSearch defaultCardVolumeSearch(const std::vector<wxString>& cardFolders) {
    CardVolumeSearch search;
    search.cardFolders = cardFolders;
    const wxString user = wxGetUserId();
    if (!user.empty()) {
        search.mountParents.push_back("/media/" + user);
        search.mountParents.push_back("/run/media/" + user);
    }
    search.mountParents.push_back("/mnt");
    return search;
}

} // namespace velyra
