#pragma once

#include "simulation/SyntheticIncident.h"

#include <string>
#include <vector>

namespace velyra::sim {

struct TimeSpan {
    double begin;
    double end;
    bool contains(double t) const { return t >= begin && t < end; }
};

struct Compression {
    double at;       // start of the downstroke
    double period;   // until the next compression would start
};

struct PromptPlay {
    double at;
    std::string mnemonic;  // SPK_...; the text comes from the catalogue
    int code = 0;          // the sub-code when no mnemonic is given
};

// What the signal synthesisers need to know about a scenario once its
// actions have been played out: when the pads touch the patient, when the
// rescuer compresses and ventilates, when shocks and charges happen and
// what the speaker says.
struct SignalPlan {
    double durationSeconds = 0;
    std::vector<RhythmSegment> rhythm;   // sorted by start
    std::vector<TimeSpan> padsOn;
    std::vector<Compression> compressions;
    std::vector<TimeSpan> ventilations;
    std::vector<double> shocks;
    std::vector<TimeSpan> charges;
    std::vector<PromptPlay> prompts;
    bool metronome = true;
    IcgStyle icgStyle;

    bool padsOnAt(double t) const;
    // Asystole before the first segment.
    RhythmSegment rhythmAt(double t) const;
};

std::size_t sampleCount(double seconds, double rate);

} // namespace velyra::sim
