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
// without the paper's delay bookkeeping. What real recordings need besides:
//  - a peak far above the signal level (artefact) moves the levels no more
//    than a large beat would, and the noise level stays below the signal's;
//  - after kRelearnSeconds without a beat the thresholds are learnt again from
//    the last two seconds and those seconds searched again, so the beats after
//    an artefact burst are found within seconds;
//  - search-back goes on through a long gap, beat by beat;
//  - no complex smaller than a 0.15 mV QRS is a beat, so a quiet or
//    saturated stretch yields none.
//
// ecg: raw samples at 43 units per mV (any offset); returns the R waves' times in seconds.
std::vector<double> detectQrs(const std::vector<uint8_t>& ecg, double rate);
std::vector<double> detectQrs(const std::vector<double>& ecg, double rate);

} // namespace velyra::analysis
