/*
 * Measures the ECG spectrum over the kSpectrumWindowSeconds ending at a shock. The window is
 * mean-removed, converted to millivolts and Tukey-tapered, then a DFT is evaluated bin by bin from
 * 2 to 48 Hz. The result is AMSA, the sum of amplitude times frequency over the bins, with the
 * frequency of the largest amplitude. There is no result when the window does not fit inside the
 * recording or is flat.
 */
#include "analysis/ShockSpectrum.h"

#include <algorithm>
#include <cmath>

namespace velyra::analysis {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kUnitsPerMillivolt = 43.0;
constexpr double kLowHz = 2.0, kHighHz = 48.0;
// The bin spacing is fixed, whatever sample rate is passed in.
constexpr double kBinHz = 250.0 / 1024.0;
constexpr double kTukeyAlpha = 0.1;

} // namespace

std::optional<ShockSpectrum> measureShockSpectrum(const std::vector<uint8_t>& ecg, double rate, double shock) {
    const long to = std::lround(shock * rate);
    const long n = std::lround(kSpectrumWindowSeconds * rate);
    const long from = to - n;
    if (from < 0 || to > static_cast<long>(ecg.size()) || n < 2) return std::nullopt;
    const auto [lo, hi] = std::minmax_element(ecg.begin() + from, ecg.begin() + to);
    // A window spanning at most one ADC unit has no spectrum.
    if (*hi - *lo <= 1) return std::nullopt;

    double mean = 0;
    for (long k = from; k < to; ++k) mean += ecg[k];
    mean /= n;
    std::vector<double> x(n);
    double windowSum = 0;
    // Each end is tapered over alpha·(n-1)/2 samples: 49.95 for n = 1000.
    const double edge = kTukeyAlpha * (n - 1) / 2;
    for (long i = 0; i < n; ++i) {
        double w = 1.0;
        if (i < edge) w = 0.5 * (1 + std::cos(kPi * (i / edge - 1)));
        else if (i > n - 1 - edge) w = 0.5 * (1 + std::cos(kPi * ((n - 1 - i) / edge - 1)));
        x[i] = (ecg[from + i] - mean) / kUnitsPerMillivolt * w;
        windowSum += w;
    }
    ShockSpectrum out;
    double largest = -1;
    // The first bin is the first multiple of the spacing at or above 2 Hz: ceil(8.192) = 9 bins,
    // about 2.197 Hz. The small tolerance keeps a last bin that rounding in the running sum would
    // push past 48 Hz.
    for (double f = std::ceil(kLowHz / kBinHz) * kBinHz; f <= kHighHz + 1e-9; f += kBinHz) {
        // The DFT at f by a rotating phasor, renormalised now and then against drift.
        double re = 0, im = 0, c = 1, sn = 0;
        const double step = 2 * kPi * f / rate;
        const double cs = std::cos(step), ss = std::sin(step);
        for (long i = 0; i < n; ++i) {
            re += x[i] * c;
            im -= x[i] * sn;
            const double next = c * cs - sn * ss;
            sn = sn * cs + c * ss;
            c = next;
            // Every 256 samples the phasor is scaled back to unit length, so repeated products do
            // not let its magnitude drift.
            if ((i & 255) == 255) {
                const double norm = std::hypot(c, sn);
                c /= norm;
                sn /= norm;
            }
        }
        // Single-sided amplitude of a sine of that frequency, the window's gain taken out.
        const double amplitude = 2 * std::hypot(re, im) / windowSum;
        out.amsa += amplitude * f;
        // The strict comparison keeps the lower frequency on a tie.
        if (amplitude > largest) {
            largest = amplitude;
            out.dominantFrequency = f;
        }
    }
    return out;
}

} // namespace velyra::analysis
