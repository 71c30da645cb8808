#pragma once

#include <wx/string.h>

#include <filesystem>
#include <vector>

namespace velyra::bench {

// Writes `count` ten-minute records (ECG+ICG in format 8, 200 events, voice)
// into `workdir`/Repository with their index (cache.index, cache.db), as the
// program's repository holds them; returns their keys.
std::vector<wxString> writeLongRecords(const std::filesystem::path& workdir, int count);

} // namespace velyra::bench
