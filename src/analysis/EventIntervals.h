#pragma once

#include "analysis/CaseAnalysis.h"

#include <vector>

namespace velyra::analysis {

// What the event log says, for every device kind (the Data-Cell records no
// impedance, so for it this is the whole review): pads on, each analysis with
// its duration and verdict, each shock with its number and energy, the
// prompted CPR periods, the stretches with the pads off.
struct EventIntervals {
    std::vector<AnalysisReview> analyses;
    std::vector<ShockReview> shocks;   // pauses and spectrum not yet measured
    std::vector<CprPeriod> cprPeriods;
    std::optional<double> padsOn;      // the first time the pads touched the patient
    // Pads off: before the first pads-on, and from each pads-off to the next
    // pads-on (or the end of the log, as a very large end).
    std::vector<Span> padsOff;
};

EventIntervals readEventIntervals(const std::vector<LoggedEvent>& events);

} // namespace velyra::analysis
