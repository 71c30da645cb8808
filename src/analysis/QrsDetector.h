#pragma once

#include <cstdint>
#include <vector>

namespace velyra::analysis {

// QRS complexes after Pan and Tompkins ("A real-time QRS detection
// algorithm", IEEE Trans Biomed Eng 1985): 5-15 Hz band-pass, five-point
// derivative, squaring, 150 ms moving-window integration, then the paper's
// two adaptive thresholds (signal and noise peak levels), 200 ms refractory
// time, T-wave test within 360 ms by slope, and search-back at 166 % of the
// mean RR interval. Filters run zero-phase, so each beat lies on its R wave
// without the paper's delay bookkeeping.
//
// ecg: raw samples (any offset); returns the R waves' times in seconds.
std::vector<double> detectQrs(const std::vector<uint8_t>& ecg, double rate);
std::vector<double> detectQrs(const std::vector<double>& ecg, double rate);

} // namespace velyra::analysis
