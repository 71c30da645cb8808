#pragma once

#include <wx/string.h>

#include <vector>

namespace velyra {

// Getting many written files onto the disk together: each is handed to the
// disk as it is written, and all are waited for once, instead of one flush
// (and one journal commit) per file.

// Asks the system to start writing the file's data now, without waiting for it.
void StartWritingToDisk(int fd);

// Waits until the files' data and the folders' entries (files created or
// renamed in them) are on disk; all must lie on one file system. Where the
// system can flush a whole file system in one call (Linux), that one call
// does it.
bool WaitUntilOnDisk(const std::vector<wxString>& files, const std::vector<wxString>& folders);

} // namespace velyra
