#pragma once

#include "wxUtility/ProgressReporter.h"

#include <algorithm>

namespace velyra {

// Progress in steps that neither passes the range the dialog was opened with
// nor goes back, whatever sizes the steps computed from device data have.
class BoundedProgress {
public:
    BoundedProgress(ProgressReporter& progress, int range, int start = 0)
        : progress_(progress), range_(std::max(range, 0)), value_(start) {}

    // False when the user cancelled.
    bool advance(int by) {
        value_ += std::max(0, by);
        return progress_.update(std::min(value_, range_));
    }
    int value() const { return value_; }

private:
    ProgressReporter& progress_;
    int range_;
    int value_;
};

} // namespace velyra
