#pragma once

#include <wx/string.h>

namespace velyra {

// Event files of old archives hold the devices' 512-byte event sectors
// (a 10-byte header starting 0x11 0x11, 50 records, 2 spare bytes) rather
// than the records alone.
enum class OldEvents { NotOld, Converted, Invalid, Failed };

// Rewrites an old event file in place as its records only. NotOld leaves the
// file as it is; Invalid when it is not a whole number of sectors; Failed
// when it cannot be read or rewritten (the file is then unchanged).
OldEvents UpgradeOldEventFile(const wxString& path);

} // namespace velyra
