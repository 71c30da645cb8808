#include "simulation/SignalPlan.h"

#include <algorithm>
#include <cmath>

namespace velyra::sim {

bool SignalPlan::padsOnAt(double t) const {
    return std::any_of(padsOn.begin(), padsOn.end(), [t](const TimeSpan& s) { return s.contains(t); });
}

RhythmSegment SignalPlan::rhythmAt(double t) const {
    RhythmSegment current{0.0, Rhythm::Asystole, 0};
    for (const RhythmSegment& r : rhythm) {
        if (r.startSeconds > t) break;
        current = r;
    }
    return current;
}

std::size_t sampleCount(double seconds, double rate) {
    return static_cast<std::size_t>(std::llround(std::max(0.0, seconds) * rate));
}

} // namespace velyra::sim
