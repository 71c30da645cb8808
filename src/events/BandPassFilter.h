#pragma once

#include "events/MovingAverage.h"
#include "events/NarrowMovingAverage.h"

#include <cstdint>
#include <optional>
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
    // process() in 16-bit lanes while every value it holds is a byte; false,
    // having changed nothing, when that does not hold.
    bool processNarrow(const uint8_t* in, int count, int* out);
    void processWide(const uint8_t* in, int count, int* out);
    // The rings as `count` calls of step() would have left them, given the
    // last inputs and short averages in the order they came.
    template <typename T> void rollRingsForward(int count, const T* inputs, const T* averages);

    MovingAverage short_;
    MovingAverage long_;
    std::vector<int> delay_;
    int delayIndex_ = 0;
    int delayLast_;
    int latency_;
    // process()'s working space, kept between blocks.
    std::vector<int> scratchInput_;
    std::vector<int> scratchAverage_;
    // The averages' divisions in 16 bits, when every sum of bytes fits there.
    std::optional<NarrowDivision> shortDivision_;
    std::optional<NarrowDivision> longDivision_;
    std::vector<uint16_t> narrowInput_;
    std::vector<uint16_t> narrowAverage_;
    std::vector<uint16_t> narrowLongAverage_;
};

} // namespace velyra
