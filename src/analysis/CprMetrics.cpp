/*
 * Turns ascending compression times into the review figures (pauses, CCF, rate, the in-target
 * share) and, for a shock, the pauses around it. measureCpr reads each gap once as either a pause
 * or a rate; measureShockPauses binary-searches the same sorted list.
 */
#include "analysis/CprMetrics.h"

#include <algorithm>

namespace velyra::analysis {

CprMetrics measureCpr(const std::vector<double>& c) {
    CprMetrics m;
    m.summary.count = static_cast<int>(c.size());
    if (c.empty()) return m;
    std::vector<double> rates;
    double paused = 0;
    for (std::size_t i = 1; i < c.size(); ++i) {
        const double gap = c[i] - c[i - 1];
        // A gap of exactly 2.0 s counts as a rate of 30/min, not a pause, and a zero gap from
        // duplicate times adds to neither.
        if (gap > kPauseSeconds) {
            m.pauses.push_back({c[i - 1], c[i]});
            paused += gap;
        } else if (gap > 0) {
            rates.push_back(60.0 / gap);
        }
    }
    const double period = c.back() - c.front();
    if (period > 0) {
        m.summary.analysedSeconds = period;
        // Times 0, 0.5, 1 and 4 s give a 3-s pause in a 4-s period, so CCF is 0.25 and the count
        // is 4 / (4/60) = 60/min.
        m.summary.ccf = (period - paused) / period;
        m.summary.compressionsPerMinute = c.size() / (period / 60.0);
    }
    if (!rates.empty()) {
        const std::size_t inTarget = std::count_if(rates.begin(), rates.end(), [](double r) {
            return r >= kTargetRateLow && r <= kTargetRateHigh;
        });
        m.summary.inTarget = double(inTarget) / rates.size();
        std::sort(rates.begin(), rates.end());
        const std::size_t mid = rates.size() / 2;
        m.summary.medianRate = rates.size() % 2 ? rates[mid] : (rates[mid - 1] + rates[mid]) / 2;
    }
    return m;
}

void measureShockPauses(const std::vector<double>& c, ShockReview& shock) {
    // A compression at the shock's own time counts as before it, so the pre-shock pause is zero.
    const auto after = std::upper_bound(c.begin(), c.end(), shock.time);
    if (after != c.begin()) shock.preShockPause = shock.time - *(after - 1);
    if (after != c.end()) shock.postShockPause = *after - shock.time;
    if (shock.preShockPause && shock.postShockPause) shock.periShockPause = *shock.preShockPause + *shock.postShockPause;
}

} // namespace velyra::analysis
