#pragma once

#include <wx/string.h>

#include <cstddef>
#include <functional>
#include <vector>

namespace velyra {

// Where the HXU's memory card is looked for: the stand-in for the drive
// letters e to z. A volume is the card when "config.dat", "events.dat" and
// "data.dat" are among the first four entries its listing yields.
struct CardVolumeSearch {
    // Folders named on the command line (--card DIR), tried first, in order.
    std::vector<wxString> cardFolders;
    // Folders whose subfolders are mount points of removable media; each
    // one's subfolders are tried in sorted order, the parents in this order.
    std::vector<wxString> mountParents;
    // The first `count` entry names of a folder in the order its listing
    // yields them (files, folders and hidden entries alike, without "." and
    // ".."). Empty: the file system's own listing.
    std::function<std::vector<wxString>(const wxString& folder, std::size_t count)> listFirst;
};

// /media/<user>, /run/media/<user> and /mnt on Linux; the roots of the
// drives e to z on Windows (in cardFolders, after the given folders).
CardVolumeSearch defaultCardVolumeSearch(const std::vector<wxString>& cardFolders);

// The folders tried, in order: cardFolders, then each mount parent's subfolders.
std::vector<wxString> cardVolumeCandidates(const CardVolumeSearch& search);

// Whether the folder holds the card's three files among its first four entries.
bool isCardVolume(const wxString& folder, const CardVolumeSearch& search);

// The first candidate that is a card volume, or empty.
wxString findCardVolume(const CardVolumeSearch& search);

} // namespace velyra
