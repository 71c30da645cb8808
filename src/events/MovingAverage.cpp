#include "events/MovingAverage.h"

namespace velyra {

MovingAverage::MovingAverage(int length)
    : buffer_(length < 2 ? 2 : length, 0), last_(this->length() - 1), oldest_(last_) {
    const uint64_t window = static_cast<uint64_t>(this->length() - 1);
    int bits = 0;
    while ((uint64_t{1} << bits) < window) ++bits;
    shift_ = 32 + bits;
    reciprocal_ = ((uint64_t{1} << shift_) + window - 1) / window;
}

} // namespace velyra
