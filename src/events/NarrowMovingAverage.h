#pragma once

#include <cstdint>
#include <optional>

namespace velyra {

// Moving averages of byte-sized values whose window sums fit 16 bits, eight
// lanes at a time: the same integer results as MovingAverage, several times
// faster. Only where the processor has 16-bit vector lanes; elsewhere
// `narrowMovingAveragesAvailable` is false and nothing else may be called.
constexpr int kNarrowLanes = 8;
bool narrowMovingAveragesAvailable();

// Division of 0..largest by a fixed divisor as a multiply-high and shift,
// exact over that range; none when 16 bits cannot hold it.
struct NarrowDivision {
    uint16_t multiplier;
    int shift;
};
std::optional<NarrowDivision> narrowDivisionFor(int divisor, int largest);

// Count rounded up to whole groups of lanes: the routines below read and
// write that many, so their arrays must have room for it.
inline int narrowPadded(int count) { return (count + kNarrowLanes - 1) / kNarrowLanes * kNarrowLanes; }

// Widens bytes to 16 bits; the padding past `count` becomes zeros.
void widenBytes(const uint8_t* in, int count, uint16_t* out);

// `values` holds `window` earlier values, then the block. Writes the average
// of the `window` values ending at each block value: the running sum starts at
// `sum` (that of the earlier values) and is divided by `division`.
void narrowMovingAverage(const uint16_t* values, int window, int count, uint16_t sum, NarrowDivision division,
                         uint16_t* averages);

// out[i] = minuend[i] − subtrahend[i] as 32-bit values; writes `count` exactly.
void narrowDifference(const uint16_t* minuend, const uint16_t* subtrahend, int count, int* out);

} // namespace velyra
