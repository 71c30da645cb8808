#pragma once

#include "events/MovingAverage.h"

#include <cstdint>
#include <vector>

namespace velyra {

// Band-pass from two integer moving averages: the short one removes noise
// above the low-pass cut-off, subtracting the long one from the delayed short
// output removes baseline wander below the high-pass cut-off.
class BandPassFilter {
public:
    BandPassFilter(double sampleRate, double lowPassHz, double highPassHz);

    int step(int x) {
        const int a = short_.step(x);
        int* const d = delay_.data();
        d[delayIndex_] = a;
        delayIndex_ = delayIndex_ == 0 ? delayLast_ : delayIndex_ - 1;
        return d[delayIndex_] - long_.step(a);
    }
    // Samples from an input to the output that corresponds to it.
    int latency() const { return latency_; }
    // step() over a block, much faster than one call a sample.
    void process(const uint8_t* in, int count, int* out);

private:
    MovingAverage short_;
    MovingAverage long_;
    std::vector<int> delay_;
    int delayIndex_ = 0;
    int delayLast_;
    int latency_;
    // process()'s working space, kept between blocks.
    std::vector<int> scratchInput_;
    std::vector<int> scratchAverage_;
};

} // namespace velyra
