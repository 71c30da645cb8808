#pragma once

#include "analysis/CaseAnalysis.h"

#include <vector>

namespace velyra::analysis {

// What the event log says, for every device kind (the Data-Cell records no
// impedance, so for it this is the whole review): pads on, each analysis with
// its duration and verdict, each shock with its number and energy, the
// prompted CPR periods.
struct EventIntervals {
    std::vector<AnalysisReview> analyses;
    std::vector<ShockReview> shocks;   // pauses and spectrum not yet measured
    std::vector<CprPeriod> cprPeriods;
    std::optional<double> padsOn;      // the first time the pads touched the patient
};

EventIntervals readEventIntervals(const std::vector<LoggedEvent>& events);

} // namespace velyra::analysis
