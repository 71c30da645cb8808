#pragma once

#include "analysis/CaseAnalysis.h"

#include <string>

namespace velyra {
class EventCatalogue;
}

namespace velyra::sim {

struct SignalPlan;
struct SyntheticIncident;

// What a perfect review of a synthetic incident would find, in the shape of
// the analysis: each compression at its impedance extremum (a quarter of its
// cycle after the downstroke starts), the metrics those give under the review
// conventions, the logged analyses and shocks, the rhythm the ECG was drawn
// from per 4-second window and its beats. Compressions while the pads are off
// are not in the recording and not in the truth.
analysis::CaseAnalysis syntheticTruth(const EventCatalogue& catalogue, const SyntheticIncident& incident,
                                      const SignalPlan& plan, unsigned seed, const std::string& name);

} // namespace velyra::sim
