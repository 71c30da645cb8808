#pragma once

#include "analysis/CaseAnalysis.h"

#include <vector>

namespace velyra::analysis {

// The review conventions reviewers compare against, kept exactly:
//  - a pause is a gap of more than 2.0 s between consecutive compressions,
//    from the earlier compression to the later one;
//  - the analysed period runs from the first compression to the last;
//  - CCF = (analysed period - sum of pauses) / analysed period;
//  - a compression's rate is 60 / the interval to the previous one, for
//    intervals of at most 2.0 s; the median of these is the incident's rate,
//    and "in target" the fraction of them within 100-120/min;
//  - compressions per minute = count / analysed period in minutes.
constexpr double kPauseSeconds = 2.0;
constexpr double kTargetRateLow = 100.0;
constexpr double kTargetRateHigh = 120.0;

struct CprMetrics {
    CprSummary summary;
    std::vector<Pause> pauses;
};

// compressions: times in seconds, ascending.
CprMetrics measureCpr(const std::vector<double>& compressions);

// Pre-shock pause = shock - last compression before it; post-shock pause =
// first compression after it - shock; peri-shock pause = their sum.
void measureShockPauses(const std::vector<double>& compressions, ShockReview& shock);

} // namespace velyra::analysis
