#include "devices/platform/CardVolumes.h"

#include <windows.h>

namespace velyra {

// The card reader shows the card as a removable drive; a, b, c and d are
// the floppies, the system disc and the usual first optical drive, which
// the device's own software never searched either. A letter that is not a
// removable drive is skipped, so that a network share or a fixed disc is
// never listed (and never woken up) in the search.
CardVolumeSearch defaultCardVolumeSearch(const std::vector<wxString>& cardFolders) {
    CardVolumeSearch search;
    search.cardFolders = cardFolders;
    const DWORD present = GetLogicalDrives();
    for (char letter = 'e'; letter <= 'z'; ++letter) {
        if (!(present & (1u << (letter - 'a')))) continue;
        const wxString root = wxString(letter) + ":\\";
        if (GetDriveTypeW(root.wc_str()) != DRIVE_REMOVABLE) continue;
        search.cardFolders.push_back(root);
    }
    return search;
}

} // namespace velyra
