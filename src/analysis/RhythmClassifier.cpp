/*
 * Labels fixed-length windows of the ECG stepped from time zero. The ECG is scaled and band-passed
 * once. A window near a shock or flat is skipped and gets no entry. Otherwise it is Compressions
 * when compressions or a prompted CPR period fall in it, and else is labelled from its
 * peak-to-peak amplitude, its TCSC and the regularity of the detected beats. The overload without
 * beats runs the QRS detector and passes its result on.
 */
#include "analysis/RhythmClassifier.h"

#include "analysis/QrsDetector.h"
#include "analysis/ZeroPhaseFilter.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace velyra::analysis {
namespace {

constexpr double kUnitsPerMillivolt = 43.0;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTaperSeconds = 0.25;
// A shock excludes a window when it lies from 3 s before the window's start to 0.5 s after its
// end: window [8, 12) is skipped for any shock in (5, 12.5).
constexpr double kShockBefore = 0.5, kShockAfter = 3.0;
constexpr double kShortestOrganisedRr = 0.3;  // 200/min

bool flat(const std::vector<uint8_t>& ecg, long from, long to) {
    const auto [lo, hi] = std::minmax_element(ecg.begin() + from, ecg.begin() + to);
    // Flat means all samples lie within one ADC unit.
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
        // At 250 samples per second the ramp is lround(62.5) = 63 samples, rising from 0 at the
        // first sample to near 1.
        if (i < taper) g = 0.5 * (1 - std::cos(kPi * i / taper));
        else if (i >= n - taper) g = 0.5 * (1 - std::cos(kPi * (n - 1 - i) / taper));
        w[i] = f[from + i] * g;
        largest = std::max(largest, std::fabs(w[i]));
    }
    // An all-zero window keeps TCSC at 0.
    if (largest <= 0) return out;
    long above = 0;
    // With 1000 samples of which 300 exceed 20 % of the largest tapered excursion, TCSC is 30 %.
    for (double v : w) above += std::fabs(v) / largest > 0.2;
    out.tcscPercent = 100.0 * above / n;
    return out;
}

bool regularBeats(const std::vector<double>& beats, double start, double end) {
    // Takes the beats from one second before start to one second after end; the lower_bound calls
    // need the beats in ascending order.
    const auto from = std::lower_bound(beats.begin(), beats.end(), start - 1.0);
    const auto to = std::lower_bound(beats.begin(), beats.end(), end + 1.0);
    std::vector<double> rr;
    for (auto b = from; b != to && b + 1 != to; ++b) rr.push_back(*(b + 1) - *b);
    // At least three intervals, so four beats, are needed to call a train regular.
    if (rr.size() < 3) return false;
    std::sort(rr.begin(), rr.end());
    // For an even count this takes the upper of the two middle intervals. A median of 0.8 s
    // accepts intervals from 0.6 to 1.0 s.
    const double median = rr[rr.size() / 2];
    return median >= kShortestOrganisedRr && rr.front() >= 0.75 * median && rr.back() <= 1.25 * median;
}

std::vector<RhythmWindow> classifyRhythm(const std::vector<uint8_t>& ecg, double rate, const std::vector<double>& beats,
                                         const std::vector<double>& compressions, const std::vector<double>& shocks,
                                         const std::vector<Span>& promptedCpr, const RhythmSettings& s) {
    std::vector<RhythmWindow> windows;
    const long n = static_cast<long>(ecg.size());
    const long length = std::lround(s.windowSeconds * rate);
    // An ECG shorter than one window gives no windows.
    if (n < length || length <= 0) return windows;
    const double duration = n / rate;
    const std::vector<double> f = rhythmBand(ecg, rate);
    for (long w = 0;; ++w) {
        const double start = w * s.windowSeconds;
        double end = start + s.windowSeconds;
        long from = std::lround(start * rate), to = std::lround(end * rate);
        // Example with 4-s windows and 10 s of ECG: windows 0-4 and 4-8 are whole. The 2-s
        // remainder is reported as 8-10 but read from the samples of 6-10. A remainder under
        // shortestTailSeconds is dropped.
        if (to > n) {
            // The remainder: its label from the last whole window's length of ECG.
            if (duration - start < s.shortestTailSeconds) break;
            end = duration;
            to = n;
            from = n - length;
        }
        const bool shocked = std::any_of(shocks.begin(), shocks.end(), [&](double t) {
            return t + kShockAfter > start && t - kShockBefore < end;
        });
        // Flatness is judged from the window's own start, so a tail is checked only over its
        // reported stretch, not the earlier samples its features read.
        if (shocked || flat(ecg, std::lround(start * rate), to)) {
            if (to == n) break;
            continue;
        }
        const long inside = std::count_if(compressions.begin(), compressions.end(),
                                          [&](double t) { return t >= start && t < end; });
        const bool prompted = std::any_of(promptedCpr.begin(), promptedCpr.end(),
                                          [&](const Span& u) { return u.end > start && u.start < end; });
        RhythmLabel label;
        // Two compressions inside the window, or any overlap with a prompted period, is enough.
        if (inside >= 2 || prompted) {
            label = RhythmLabel::Compressions;
        } else {
            const RhythmFeatures x = rhythmFeatures(f, from, to, rate);
            // Asystole is tested first. Fibrillation needs both a high TCSC and beats that are not
            // regular, so a regular train keeps a window Organised.
            if (x.peakToPeakMillivolts < s.asystoleMillivolts) label = RhythmLabel::Asystole;
            else if (x.tcscPercent >= s.tcscPercent && !regularBeats(beats, start, end)) label = RhythmLabel::Fibrillation;
            else label = RhythmLabel::Organised;
        }
        windows.push_back({start, end, label});
        if (to == n) break;
    }
    return windows;
}

std::vector<RhythmWindow> classifyRhythm(const std::vector<uint8_t>& ecg, double rate,
                                         const std::vector<double>& compressions, const std::vector<double>& shocks,
                                         const std::vector<Span>& promptedCpr, const RhythmSettings& s) {
    return classifyRhythm(ecg, rate, detectQrs(ecg, rate), compressions, shocks, promptedCpr, s);
}

} // namespace velyra::analysis
