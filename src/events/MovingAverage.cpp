#include "events/MovingAverage.h"

namespace velyra {

MovingAverage::MovingAverage(int length) : buffer_(length < 2 ? 2 : length, 0), oldest_(this->length() - 1) {}

int MovingAverage::step(int x) {
    const int n = length();
    buffer_[write_] = x;
    sum_ += x - buffer_[oldest_];
    write_ = write_ == 0 ? n - 1 : write_ - 1;
    oldest_ = oldest_ == 0 ? n - 1 : oldest_ - 1;
    return sum_ / (n - 1);
}

} // namespace velyra
