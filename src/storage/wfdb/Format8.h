#pragma once

#include <algorithm>
#include <cstdint>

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

class Format8Decoder {
public:
    explicit Format8Decoder(int initialValue = 0) : value_(initialValue) {}

    int decode(uint8_t byte) { return value_ += static_cast<int8_t>(byte); }

private:
    int value_;
};

} // namespace velyra::wfdb
