#pragma once

#include "analysis/CaseAnalysis.h"

#include <cstdint>
#include <vector>

namespace velyra::analysis {

// A rhythm label for each 4-second window of the ECG, from published
// ventricular-fibrillation features:
//  - amplitude: a window whose 1-30 Hz ECG spans less than 0.2 mV
//    peak to peak is asystole or a rhythm too low to classify;
//  - TCSC, the threshold crossing sample count of Arafat, Chowdhury and Hasan
//    ("A simple time domain algorithm for the detection of ventricular
//    fibrillation in electrocardiogram", Signal Image Video Process 2011):
//    the share of samples beyond 20 % of the window's largest excursion.
//    An organised rhythm spends most of its time near the baseline between
//    narrow complexes; fibrillation swings all the time. On our two real
//    excerpts organised windows give 3-5 %, fibrillation 40-76 %; the
//    threshold sits between them.
// Windows holding compressions are labelled Compressions without a rhythm:
// compressions draw their own waves on the ECG. Without an impedance signal
// the compressions cannot be seen, so windows in the prompted CPR periods
// (unclassified) are left out rather than called fibrillation.
struct RhythmSettings {
    double windowSeconds = 4.0;
    double asystoleMillivolts = 0.2;
    double tcscPercent = 25.0;    // at or above: fibrillation
};

struct RhythmFeatures {
    double peakToPeakMillivolts = 0;
    double tcscPercent = 0;
};

RhythmFeatures rhythmFeatures(const std::vector<double>& filtered, long from, long to, double rate);

// ecg: raw, 43 units per mV; compressions and shocks in seconds.
struct Span {
    double start;
    double end;
};

std::vector<RhythmWindow> classifyRhythm(const std::vector<uint8_t>& ecg, double rate,
                                         const std::vector<double>& compressions,
                                         const std::vector<double>& shocks,
                                         const std::vector<Span>& unclassified = {},
                                         const RhythmSettings& settings = RhythmSettings());

// The 1-30 Hz ECG in millivolts that the features read.
std::vector<double> rhythmBand(const std::vector<uint8_t>& ecg, double rate);

} // namespace velyra::analysis
