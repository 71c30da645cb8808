#pragma once

#include <wx/string.h>

namespace velyra {

// Deletes a saved record's repository files: its header where the signal
// library finds it, and beside it the files of the same name ending in
// "dat", "evt" and "au". False, deleting nothing, when no header is found
// (files without a header stay, since nothing says where they belong).
bool RemoveRecordFiles(const wxString& key);

} // namespace velyra
