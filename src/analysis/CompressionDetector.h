#pragma once

#include "analysis/CaseAnalysis.h"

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
//  - the recorded scale: at 194 units per ohm the 8-bit channel clips every
//    compression of more than about 0.65 ohm, so a sample at a rail is no
//    sign of pads off. Pads off are the log's pads-off stretches and a rail
//    (or a flat line) held for kSustainedRailSeconds; they and a window after
//    each shock are left out, and the filters start afresh on each stretch of
//    signal, so a compression just after the pads touch again is found;
//  - a floor under the threshold that follows the channel's own noise (read
//    above the compression band) and that the cardiac ejection ripple of a
//    perfusing rhythm stays below; isolated peaks dropped (compressions come
//    in series) and series slower than kMaxInterval or faster than
//    kMinInterval are no compressions (breathing, a ventilator, drift).
class CompressionDetector {
public:
    static constexpr double kShockBlankSeconds = 1.5;     // after each shock
    static constexpr double kSustainedRailSeconds = 2.0;  // longer at a rail or flat: pads off
    static constexpr double kMinInterval = 0.3;           // 200/min: faster is one compression
    static constexpr double kMaxInterval = 1.2;           // 50/min: slower is no series
    static constexpr double kFloorUnits = 4.0;            // ADC units (194 an ohm), the least floor

    // Times in seconds of each compression's extremum. padsOff: the stretches
    // the event log puts the pads off.
    static std::vector<double> detect(const std::vector<uint8_t>& icg, double rate,
                                      const std::vector<double>& shockSeconds,
                                      const std::vector<Span>& padsOff = {});
};

} // namespace velyra::analysis
