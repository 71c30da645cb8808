#pragma once

#include "simulation/SignalPlan.h"

#include <vector>

namespace velyra::sim {

// One beat of an organised rhythm (sinus, VT, PEA). ECG and ICG draw from the
// same schedule, so the impedance pulses follow the QRS complexes.
struct Beat {
    double at;          // the R wave
    Rhythm rhythm;
    double rr;          // interval to the next beat
    double amplitude;   // relative, about 1
};

std::vector<Beat> scheduleBeats(const SignalPlan& plan, unsigned seed);

bool isOrganised(Rhythm rhythm);

} // namespace velyra::sim
