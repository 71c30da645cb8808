#pragma once

#include "events/MovingAverage.h"

#include <vector>

namespace velyra {

// Band-pass from two integer moving averages: the short one removes noise
// above the low-pass cut-off, subtracting the long one from the delayed short
// output removes baseline wander below the high-pass cut-off.
class BandPassFilter {
public:
    BandPassFilter(double sampleRate, double lowPassHz, double highPassHz);

    int step(int x);
    // Samples from an input to the output that corresponds to it.
    int latency() const { return latency_; }

private:
    MovingAverage short_;
    MovingAverage long_;
    std::vector<int> delay_;
    int delayIndex_ = 0;
    int latency_;
};

} // namespace velyra
