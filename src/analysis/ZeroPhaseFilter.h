#pragma once

#include <vector>

namespace velyra::analysis {

// Second-order Butterworth sections run forward and then backward, so a
// filtered peak stays on the sample of the original one: the review measures
// times, and a causal filter's delay would move every mark.
std::vector<double> lowPass(const std::vector<double>& x, double rate, double cutoffHz);
std::vector<double> highPass(const std::vector<double>& x, double rate, double cutoffHz);
std::vector<double> bandPass(const std::vector<double>& x, double rate, double lowHz, double highHz);

} // namespace velyra::analysis
