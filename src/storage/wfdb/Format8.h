#pragma once

#include <algorithm>
#include <cstdint>
#include <climits>

namespace velyra::wfdb {

// Format 8 stores each sample as a signed byte, its difference from the
// sample before it in the same signal; the first difference is taken from the
// header's initial value. A step outside -128..127 is stored as the nearest
// limit and the encoder goes on from the value a reader will see, so the trace
// catches up again as fast as the byte range allows.
class Format8Encoder {
public:
    explicit Format8Encoder(int initialValue = 0) : stored_(initialValue) {}

    uint8_t encode(int sample) {
        const int step = std::clamp(sample - stored_, -128, 127);
        stored_ += step;
        return static_cast<uint8_t>(static_cast<int8_t>(step));
    }
    // What a reader gets back for the last sample encoded.
    int stored() const { return stored_; }

private:
    int stored_;
};

// Sums in 64 bits: a header's initial value near the end of int's range
// must not overflow; such a value saturates and reports it.
class Format8Decoder {
public:
    explicit Format8Decoder(int initialValue = 0) : value_(initialValue) {}

    int decode(uint8_t byte) {
        value_ += static_cast<int8_t>(byte);
        if (value_ > INT32_MAX || value_ < INT32_MIN) {
            outOfRange_ = true;
            value_ = std::clamp<int64_t>(value_, INT32_MIN, INT32_MAX);
        }
        return static_cast<int>(value_);
    }
    // True once a value left the range of int.
    bool outOfRange() const { return outOfRange_; }

private:
    int64_t value_;
    bool outOfRange_ = false;
};

} // namespace velyra::wfdb
