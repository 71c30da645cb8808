#pragma once

#include <wx/file.h>
#include <wx/string.h>

namespace velyra {

// Temporary files of this program (voice copies for playing and saving)
// live in a folder of this process below "<system temp>/velyra-<user>", so
// the files of a process that was killed are found and cleared by the next
// start instead of piling up. That folder is used only when it is the user's
// own, not a link and closed to others (0700); otherwise this process makes
// a private one of an unpredictable name ("velyra-<user>-XXXXXX") instead.
wxString ProgramTempFolder();
// A new file in that folder, "<prefix><6 letters><suffix>", created
// exclusively and private to the user, handed over open: it is written
// through the handle, never opened again by its name. False on failure.
bool CreateProgramTempFile(const wxString& prefix, const wxString& suffix, wxFile& file, wxString& path);
// Removes the folders of processes that no longer run; logs what it cleared.
void ClearStaleProgramTempFolders();

} // namespace velyra
