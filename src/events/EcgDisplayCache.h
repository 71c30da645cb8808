#pragma once

#include <wx/string.h>

#include <cstdint>
#include <vector>

namespace velyra {

class ProgressReporter;

constexpr double kEcgSampleRate = 170.66;

// Writes the band-pass filtered ECG as big-endian 32-bit values, leaving out
// the filter's latency: N samples give N − 88 values. A file that cannot be
// created leaves nothing written; returns false then.
bool writeEcgDisplayCache(const std::vector<uint8_t>& ecg, const wxString& path, ProgressReporter& progress);

} // namespace velyra
