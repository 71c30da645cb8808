#pragma once

#include <vector>

namespace velyra::analysis {

// Second-order Butterworth sections run forward and then backward, so a
// filtered peak stays on the sample of the original one: the review measures
// times, and a causal filter's delay would move every mark.
// The signal is taken by value and filtered in place: move it in when it is
// not needed afterwards, and an hour of samples is not copied again.
std::vector<double> lowPass(std::vector<double> x, double rate, double cutoffHz);
std::vector<double> highPass(std::vector<double> x, double rate, double cutoffHz);
std::vector<double> bandPass(std::vector<double> x, double rate, double lowHz, double highHz);

} // namespace velyra::analysis
