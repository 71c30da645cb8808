#pragma once

#include <wx/string.h>

namespace velyra {

// Temporary files of this program (voice copies for playing and saving)
// live in a folder of this process below "<system temp>/velyra-<user>", so
// the files of a process that was killed are found and cleared by the next
// start instead of piling up.
wxString ProgramTempFolder();
// A new empty file in that folder, its name starting with the prefix; empty on failure.
wxString CreateProgramTempFile(const wxString& prefix);
// Removes the folders of processes that no longer run; logs what it cleared.
void ClearStaleProgramTempFolders();

} // namespace velyra
