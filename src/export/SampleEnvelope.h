#pragma once

#include <utility>
#include <vector>

namespace velyra {

// The lowest and highest of any run of a recording's samples, read from the
// low and high of blocks of samples (and of blocks of blocks), so a column of
// a strip holding an hour reads a few dozen values instead of every sample.
// The samples stay the caller's and must outlive it.
class SampleEnvelope {
public:
    SampleEnvelope() = default;
    SampleEnvelope(const float* samples, long count);

    bool empty() const { return count_ <= 0; }
    // Of samples[from] to samples[to], both included (from <= to, both within the recording).
    std::pair<float, float> lowHigh(long from, long to) const;

private:
    struct Level {
        std::vector<float> low, high;
    };
    const float* samples_ = nullptr;
    long count_ = 0;
    std::vector<Level> levels_; // levels_[i] holds blocks of kBlock^(i+1) samples
};

} // namespace velyra
