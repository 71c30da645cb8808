#pragma once

#include <vector>

namespace velyra {

// Integer average over the last n − 1 inputs (zeros before the first).
class MovingAverage {
public:
    explicit MovingAverage(int length);

    int step(int x);
    int length() const { return static_cast<int>(buffer_.size()); }
    int halfLength() const { return (length() - 1) / 2; }

private:
    std::vector<int> buffer_;
    int write_ = 0;
    int oldest_;
    int sum_ = 0;
};

} // namespace velyra
