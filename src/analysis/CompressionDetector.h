#pragma once

#include <cstdint>
#include <vector>

namespace velyra::analysis {

// Chest compressions on the thoracic impedance recorded between the pads.
//
// The design follows the published impedance-based detectors of Ayala et al.
// ("Automatic detection of chest compressions for the assessment of CPR-quality
// parameters", Resuscitation 2014) and Alonso et al. (Resuscitation 2015), who
// measured them on AED recordings: band-limit the impedance to the compression
// band, then take each compression as a prominent peak above an adaptive
// threshold, with a refractory time. We chose it over spectral or
// autocorrelation rate estimators because it yields each compression's time,
// which the pause and per-shock figures need. Added for what our recordings hold:
//  - zero-phase filtering, so a compression keeps the sample of its extremum;
//  - the polarity (compressions lower or raise the impedance, by the pads'
//    placement and the device) from the sign of the compression band's
//    skewness: a compression is a sharp excursion with a shallow return;
//  - pads-off stretches (zero or saturated samples) and a window after each
//    shock blanked before filtering, so their edges make no peaks;
//  - a floor under the threshold that the cardiac ejection ripple of a
//    perfusing rhythm stays below, and isolated peaks dropped (compressions
//    come in series).
class CompressionDetector {
public:
    static constexpr double kShockBlankSeconds = 1.5;   // after each shock
    static constexpr double kPadsSettleSeconds = 2.0;   // after the pads touch again
    static constexpr double kMinInterval = 0.3;         // 200/min: faster is one compression
    static constexpr double kFloorUnits = 4.0;          // ADC units (194 a ohm)

    // Times in seconds of each compression's extremum.
    static std::vector<double> detect(const std::vector<uint8_t>& icg, double rate,
                                      const std::vector<double>& shockSeconds);
};

} // namespace velyra::analysis
