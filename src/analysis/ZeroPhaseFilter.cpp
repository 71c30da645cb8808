#include "analysis/ZeroPhaseFilter.h"

#include <cmath>
#include <utility>

namespace velyra::analysis {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Biquad {
    double b0, b1, b2, a1, a2;
};

// The bilinear-transform Butterworth sections (Q = 1/sqrt 2).
Biquad design(double rate, double cutoff, bool high) {
    const double w = 2 * kPi * cutoff / rate;
    const double alpha = std::sin(w) / std::sqrt(2.0);
    const double c = std::cos(w);
    const double a0 = 1 + alpha;
    Biquad q;
    if (high) {
        q.b0 = (1 + c) / 2 / a0;
        q.b1 = -(1 + c) / a0;
    } else {
        q.b0 = (1 - c) / 2 / a0;
        q.b1 = (1 - c) / a0;
    }
    q.b2 = q.b0;
    q.a1 = -2 * c / a0;
    q.a2 = (1 - alpha) / a0;
    return q;
}

// Starts from the first value held for ever, so a step at the start does not ring.
void run(const Biquad& q, std::vector<double>& x, bool backward) {
    const long n = static_cast<long>(x.size());
    if (n == 0) return;
    const long first = backward ? n - 1 : 0, step = backward ? -1 : 1;
    const double x0 = x[first];
    const double gain = (q.b0 + q.b1 + q.b2) / (1 + q.a1 + q.a2); // DC gain: 1 low-pass, 0 high-pass
    double y0 = gain * x0;
    double x1 = x0, x2 = x0, y1 = y0, y2 = y0;
    for (long i = first; i >= 0 && i < n; i += step) {
        const double in = x[i];
        const double out = q.b0 * in + q.b1 * x1 + q.b2 * x2 - q.a1 * y1 - q.a2 * y2;
        x2 = x1;
        x1 = in;
        y2 = y1;
        y1 = out;
        x[i] = out;
    }
}

std::vector<double> filtfilt(std::vector<double> x, const Biquad& q) {
    run(q, x, false);
    run(q, x, true);
    return x;
}

} // namespace

std::vector<double> lowPass(std::vector<double> x, double rate, double cutoffHz) {
    return filtfilt(std::move(x), design(rate, cutoffHz, false));
}

std::vector<double> highPass(std::vector<double> x, double rate, double cutoffHz) {
    return filtfilt(std::move(x), design(rate, cutoffHz, true));
}

std::vector<double> bandPass(std::vector<double> x, double rate, double lowHz, double highHz) {
    return lowPass(highPass(std::move(x), rate, lowHz), rate, highHz);
}

} // namespace velyra::analysis
