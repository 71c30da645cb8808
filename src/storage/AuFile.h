#pragma once

#include <wx/string.h>

#include <cstdint>
#include <vector>

namespace velyra {

// Sun audio files of the voice recording: 8-bit linear PCM, 4096 samples/s,
// one channel; each device byte is stored minus 128.
// Returns false when the file could not be written completely.
bool writeAuFile(const wxString& path, const std::vector<uint8_t>& bytes);
// Turns an old headerless voice file ("<key>.spk") into "<key>.au" beside it
// and deletes the old one. Returns false, keeping the old file, on failure.
bool convertSpkToAu(const wxString& spkPath);

} // namespace velyra
