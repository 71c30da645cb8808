#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velyra {

struct ExportRecord;

// The facts of a rescue that reviewers look for first, taken from the
// device's event log. Times count ECG samples from the recording's start;
// -1 when the event never happened.
struct CaseSummary {
    struct Shock {
        int number = 0;
        int32_t time = 0;
        std::string energy; // as the device names it, e.g. "150J"; empty when never set
    };
    struct Analysis {
        int32_t time = 0;
        std::string outcome; // "shock advised", "no shock advised", "interrupted" or ""
    };

    int32_t switchOn = -1;
    int32_t padsOn = -1;
    int32_t firstAnalysis = -1;
    int32_t firstShock = -1;
    std::vector<Shock> shocks;
    std::vector<Analysis> analyses;
};

CaseSummary summariseCase(const ExportRecord& record);

// Seconds from the recording's start for a time in samples.
double sampleSeconds(int32_t samples);

} // namespace velyra
