#pragma once

#include <cstdint>
#include <vector>

namespace velyra {

// Integer average over the last n − 1 inputs (zeros before the first).
class MovingAverage {
public:
    explicit MovingAverage(int length);

    int step(int x) {
        int* const b = buffer_.data();
        b[write_] = x;
        sum_ += x - b[oldest_];
        write_ = write_ == 0 ? last_ : write_ - 1;
        oldest_ = oldest_ == 0 ? last_ : oldest_ - 1;
        if (sum_ >= 0) return static_cast<int>((static_cast<uint64_t>(sum_) * reciprocal_) >> shift_);
        return sum_ / last_;
    }
    int length() const { return static_cast<int>(buffer_.size()); }
    int halfLength() const { return (length() - 1) / 2; }

private:
    friend class BandPassFilter; // its block loop works on a register copy of the state

    std::vector<int> buffer_;
    int last_;   // n − 1: the highest slot, and the window
    int write_ = 0;
    int oldest_;
    int sum_ = 0;
    // Division of a non-negative sum by the window as a multiply and shift:
    // exact for every 32-bit value, and a hardware divide per sample was most
    // of the cost of formatting an ECG.
    uint64_t reciprocal_ = 0;
    int shift_ = 0;
};

} // namespace velyra
