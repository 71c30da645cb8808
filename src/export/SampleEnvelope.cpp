/*
 * Builds a pyramid of block minima and maxima over a float array, so that lowHigh reads far fewer
 * values than the range holds. The constructor reduces by kBlock at each level while at least two
 * whole blocks remain. lowHigh scans the partial blocks at each end of the range at one level,
 * then moves up a level for the whole blocks between them.
 */
#include "export/SampleEnvelope.h"

#include <algorithm>

namespace velyra {
namespace {
constexpr long kBlock = 32;
} // namespace

SampleEnvelope::SampleEnvelope(const float* samples, long count) : samples_(samples), count_(count) {
    if (!samples || count <= 0) {
        count_ = 0;
        return;
    }
    // Only whole blocks: the rest of a run is read from the level below.
    const float* low = samples;
    const float* high = samples;
    long n = count;
    // Stops once fewer than 64 values remain: 5000 samples give 156 blocks, then 4, then stop, so
    // two levels.
    while (n / kBlock >= 2) {
        Level level;
        const long blocks = n / kBlock;
        level.low.resize(static_cast<std::size_t>(blocks));
        level.high.resize(static_cast<std::size_t>(blocks));
        for (long b = 0; b < blocks; ++b) {
            // At the first level, low and high both point at the samples; at higher levels they
            // point at the previous level's minima and maxima.
            float lo = low[b * kBlock], hi = high[b * kBlock];
            for (long j = b * kBlock + 1; j < (b + 1) * kBlock; ++j) {
                lo = std::min(lo, low[j]);
                hi = std::max(hi, high[j]);
            }
            level.low[static_cast<std::size_t>(b)] = lo;
            level.high[static_cast<std::size_t>(b)] = hi;
        }
        levels_.push_back(std::move(level));
        low = levels_.back().low.data();
        high = levels_.back().high.data();
        n = blocks;
    }
}

std::pair<float, float> SampleEnvelope::lowHigh(long from, long to) const {
    float lo = samples_[from], hi = samples_[from];
    // The first sample seeds lo and hi, and [a, b) is the half-open rest of the range.
    long a = from + 1, b = to + 1; // the rest, [a, b) at the current level
    const float* low = samples_;
    const float* high = samples_;
    auto scan = [&](long i, long j) {
        for (; i < j; ++i) {
            lo = std::min(lo, low[i]);
            hi = std::max(hi, high[i]);
        }
    };
    for (const Level& level : levels_) {
        // first rounds up and last rounds down. For samples 10 to 200, a=11 and b=201 give first=1
        // and last=6: samples 11 to 31 and 192 to 200 are scanned directly, and blocks 1 to 5 are
        // read from level 0.
        const long first = (a + kBlock - 1) / kBlock, last = b / kBlock; // whole blocks [first, last)
        // The range holds no whole block at this level, so the rest is finished here.
        if (first >= last) break;
        scan(a, first * kBlock);
        scan(last * kBlock, b);
        a = first;
        b = last;
        low = level.low.data();
        high = level.high.data();
    }
    // Scans what is left at the highest level reached.
    scan(a, b);
    return {lo, hi};
}

} // namespace velyra
