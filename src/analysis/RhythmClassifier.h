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
//    narrow complexes; fibrillation swings all the time. On real recordings
//    organised windows give 3-31 % (the upper end: frequent wide ventricular
//    beats, as in MIT-BIH record 208), fibrillation 40-76 % (CUDB cu01);
//  - the beats the QRS detector finds around the window: a regular train of
//    them at most 200/min is an organised rhythm whatever the TCSC, which
//    keeps a noisy or low lead of an organised rhythm out of fibrillation.
// Windows whose ECG carries the compressions' own waves are labelled
// Compressions without a rhythm: those with compressions on the impedance,
// and, when no impedance was recorded, those in the prompted CPR periods.
// The last, shorter window is classified from the last 4 s of the ECG.
struct RhythmSettings {
    double windowSeconds = 4.0;
    double asystoleMillivolts = 0.2;
    double tcscPercent = 35.0;    // at or above: fibrillation, unless the beats are regular
    double shortestTailSeconds = 1.0;  // a shorter remainder is left out
};

struct RhythmFeatures {
    double peakToPeakMillivolts = 0;
    double tcscPercent = 0;
};

RhythmFeatures rhythmFeatures(const std::vector<double>& filtered, long from, long to, double rate);

// ecg: raw, 43 units per mV; beats, compressions and shocks in seconds.
// promptedCpr: the device's CPR periods, read only when there is no impedance
// (then they stand for the compressions it could not see).
std::vector<RhythmWindow> classifyRhythm(const std::vector<uint8_t>& ecg, double rate, const std::vector<double>& beats,
                                         const std::vector<double>& compressions, const std::vector<double>& shocks,
                                         const std::vector<Span>& promptedCpr = {},
                                         const RhythmSettings& settings = RhythmSettings());

// The same with the QRS detector's beats.
std::vector<RhythmWindow> classifyRhythm(const std::vector<uint8_t>& ecg, double rate,
                                         const std::vector<double>& compressions,
                                         const std::vector<double>& shocks,
                                         const std::vector<Span>& promptedCpr = {},
                                         const RhythmSettings& settings = RhythmSettings());

// True when the beats within a second of the window [start, end) form a
// regular train at 200/min or slower.
bool regularBeats(const std::vector<double>& beats, double start, double end);

// The 1-30 Hz ECG in millivolts that the features read.
std::vector<double> rhythmBand(const std::vector<uint8_t>& ecg, double rate);

} // namespace velyra::analysis
