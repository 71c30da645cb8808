#pragma once

#include "analysis/CaseAnalysis.h"

#include <string>

namespace velyra::analysis {

// The review as one JSON object, with exactly these keys (times in seconds
// from the start of the recording at 0.01 s, rates per minute, fractions 0..1,
// null where not measurable):
// {"incident", "impedance", "compressions", "summary": {"count", "analysed_seconds",
//  "ccf", "median_rate", "in_target", "compressions_per_minute"}, "pauses": [{"start",
//  "end"}], "shocks": [{"number", "time", "energy", "pre_shock_pause",
//  "post_shock_pause"}], "analyses": [{"time", "seconds", "verdict"}], "times":
//  {"pads_on", "first_analysis", "first_shock", "first_compression"}, "rhythm":
//  [{"start", "end", "label"}], "beats"}
std::string caseJson(const CaseAnalysis& review);

} // namespace velyra::analysis
