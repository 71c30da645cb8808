#pragma once

#include <wx/file.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

namespace velyra {

// Sun audio files of the voice recording: 8-bit linear PCM, 4096 samples/s,
// one channel; each device byte is stored minus 128.
// Returns false when the file could not be written completely. A path is
// replaced whole (SafeReplaceFile); an open file is written from where it
// stands and left open.
bool writeAuFile(const wxString& path, const std::vector<uint8_t>& bytes);
bool writeAuFile(wxFile& out, const std::vector<uint8_t>& bytes);
// A WAV copy of an audio file (8-bit unsigned PCM, same rate and samples)
// for media players that refuse Sun audio at 4096 samples/s.
bool writeWavFromAu(const wxString& auPath, const wxString& wavPath);
bool writeWavFromAu(const wxString& auPath, wxFile& out);
// Turns an old headerless voice file ("<key>.spk") into "<key>.au" beside it
// and deletes the old one. Returns false, keeping the old file, on failure.
bool convertSpkToAu(const wxString& spkPath);

} // namespace velyra
