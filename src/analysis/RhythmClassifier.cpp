#include "analysis/RhythmClassifier.h"

#include "analysis/ZeroPhaseFilter.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace velyra::analysis {
namespace {

constexpr double kUnitsPerMillivolt = 43.0;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTaperSeconds = 0.25;
constexpr double kShockBefore = 0.5, kShockAfter = 3.0;

bool flat(const std::vector<uint8_t>& ecg, long from, long to) {
    const auto [lo, hi] = std::minmax_element(ecg.begin() + from, ecg.begin() + to);
    return *hi - *lo <= 1;
}

} // namespace

std::vector<double> rhythmBand(const std::vector<uint8_t>& ecg, double rate) {
    std::vector<double> mv(ecg.size());
    for (std::size_t k = 0; k < ecg.size(); ++k) mv[k] = (ecg[k] - 128.0) / kUnitsPerMillivolt;
    return bandPass(std::move(mv), rate, 1.0, 30.0);
}

RhythmFeatures rhythmFeatures(const std::vector<double>& f, long from, long to, double rate) {
    RhythmFeatures out;
    const long n = to - from;
    if (n <= 0) return out;
    const auto [lo, hi] = std::minmax_element(f.begin() + from, f.begin() + to);
    out.peakToPeakMillivolts = *hi - *lo;
    // A cosine taper at both ends, so a complex cut at the edge does not set the scale.
    const long taper = std::min(n / 2, std::lround(kTaperSeconds * rate));
    std::vector<double> w(n);
    double largest = 0;
    for (long i = 0; i < n; ++i) {
        double g = 1.0;
        if (i < taper) g = 0.5 * (1 - std::cos(kPi * i / taper));
        else if (i >= n - taper) g = 0.5 * (1 - std::cos(kPi * (n - 1 - i) / taper));
        w[i] = f[from + i] * g;
        largest = std::max(largest, std::fabs(w[i]));
    }
    if (largest <= 0) return out;
    long above = 0;
    for (double v : w) above += std::fabs(v) / largest > 0.2;
    out.tcscPercent = 100.0 * above / n;
    return out;
}

std::vector<RhythmWindow> classifyRhythm(const std::vector<uint8_t>& ecg, double rate,
                                         const std::vector<double>& compressions,
                                         const std::vector<double>& shocks, const std::vector<Span>& unclassified,
                                         const RhythmSettings& s) {
    std::vector<RhythmWindow> windows;
    const long n = static_cast<long>(ecg.size());
    const long length = std::lround(s.windowSeconds * rate);
    if (n < length || length <= 0) return windows;
    const std::vector<double> f = rhythmBand(ecg, rate);
    for (long w = 0;; ++w) {
        const double start = w * s.windowSeconds, end = start + s.windowSeconds;
        const long from = std::lround(start * rate), to = std::lround(end * rate);
        if (to > n) break;
        const bool shocked = std::any_of(shocks.begin(), shocks.end(), [&](double t) {
            return t + kShockAfter > start && t - kShockBefore < end;
        });
        const bool hidden = std::any_of(unclassified.begin(), unclassified.end(),
                                        [&](const Span& u) { return u.end > start && u.start < end; });
        if (shocked || hidden || flat(ecg, from, to)) continue;
        const long inside = std::count_if(compressions.begin(), compressions.end(),
                                          [&](double t) { return t >= start && t < end; });
        RhythmLabel label;
        if (inside >= 2) {
            label = RhythmLabel::Compressions;
        } else {
            const RhythmFeatures x = rhythmFeatures(f, from, to, rate);
            if (x.peakToPeakMillivolts < s.asystoleMillivolts) label = RhythmLabel::Asystole;
            else if (x.tcscPercent >= s.tcscPercent) label = RhythmLabel::Fibrillation;
            else label = RhythmLabel::Organised;
        }
        windows.push_back({start, end, label});
    }
    return windows;
}

} // namespace velyra::analysis
