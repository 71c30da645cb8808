#include "analysis/CompressionDetector.h"

#include "analysis/ZeroPhaseFilter.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>

namespace velyra::analysis {
namespace {

constexpr double kBandLowHz = 0.7;   // below 42/min: ventilations, breathing, drift
constexpr double kBandHighHz = 5.0;
constexpr double kNoiseBandHz = 15.0;       // above it the channel holds only its noise
constexpr double kNoiseBlockSeconds = 10.0;
constexpr double kNoiseFloorSigmas = 7.0;   // of the noise the compression band passes
constexpr double kProminenceWindow = 0.45;  // seconds either side
constexpr double kRelativeThreshold = 0.35; // of the recent compressions' size
constexpr double kPadsOffMargin = 0.5;      // before pads off: the pads lift
constexpr double kPadsOnSettle = 0.1;       // after a rail or flat line: the contact settles
constexpr double kShortestStretch = 1.5;    // of signal worth filtering
constexpr double kLongestRailTouch = 0.45;  // a clipped compression's time at the rail
constexpr double kLeastOfTheMedian = 0.33;  // of the recording's compressions' size
constexpr std::size_t kShortestRun = 4;     // compressions at a steady rate

// Samples that carry no impedance: the log's pads-off stretches, one value (a
// rail, or a flat line) held for kSustainedRailSeconds (pads off that the log
// missed, or a device that logs none), the edges of both, and each shock and
// its recovery. A compression that clips touches a rail for a fraction of a second.
std::vector<bool> validSamples(const std::vector<uint8_t>& icg, double rate, const std::vector<double>& shocks,
                               const std::vector<Span>& padsOff) {
    const long n = static_cast<long>(icg.size());
    std::vector<bool> valid(n, true);
    const auto mark = [&](double from, double to) {
        const long a = std::max(0L, static_cast<long>(std::floor(from * rate)));
        const long b = static_cast<long>(std::min<double>(double(n), std::ceil(to * rate)));
        for (long k = a; k < b; ++k) valid[k] = false;
    };
    for (const Span& s : padsOff) mark(s.start - kPadsOffMargin, s.end);
    const long sustained = std::lround(CompressionDetector::kSustainedRailSeconds * rate);
    for (long k = 0; k < n;) {
        long end = k + 1;
        while (end < n && icg[end] == icg[k]) ++end;
        if (end - k >= sustained) mark(k / rate - kPadsOffMargin, end / rate + kPadsOnSettle);
        k = end;
    }
    for (double s : shocks) mark(s - 0.2, s + CompressionDetector::kShockBlankSeconds);
    return valid;
}

struct Stretch {
    long from, to;
};

std::vector<Stretch> validStretches(const std::vector<bool>& valid, double rate) {
    std::vector<Stretch> out;
    const long n = static_cast<long>(valid.size()), shortest = std::lround(kShortestStretch * rate);
    for (long k = 0; k < n;) {
        if (!valid[k]) { ++k; continue; }
        long end = k;
        while (end < n && valid[end]) ++end;
        if (end - k >= shortest) out.push_back({k, end});
        k = end;
    }
    return out;
}

template <typename List>
double median(List v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The floor for each sample of a stretch: kNoiseFloorSigmas of the white
// noise the compression band lets through, read robustly (the median
// excursion) above the compression band block by block, never below kFloorUnits.
void noiseFloor(const std::vector<double>& x, double rate, std::vector<double>& floor, long offset) {
    const std::vector<double> high = highPass(x, rate, kNoiseBandHz);
    const double nyquist = rate / 2;
    const double bandShare = std::sqrt((kBandHighHz - kBandLowHz) / std::max(1.0, nyquist - kNoiseBandHz));
    const long n = static_cast<long>(x.size()), block = std::lround(kNoiseBlockSeconds * rate);
    for (long a = 0; a < n; a += block) {
        long b = std::min(n, a + block);
        if (n - b < block / 2) b = n;  // a short remainder joins this block
        std::vector<double> excursions;
        for (long k = a; k < b; ++k) excursions.push_back(std::fabs(high[k]));
        const double sigma = median(excursions) / 0.6745;
        const double value = std::max(CompressionDetector::kFloorUnits, kNoiseFloorSigmas * bandShare * sigma);
        for (long k = a; k < b; ++k) floor[offset + k] = value;
        a = b - block;
    }
}

// +1 when compressions raise the impedance, -1 when they lower it: the sharp
// compression excursion sets the sign of the band's skewness. When deep
// compressions clip the channel, clipping hides that shape, and the rail they
// hold it at in short, compression-long touches tells instead (breaths and
// drift hold a rail longer).
double polarity(const std::vector<uint8_t>& icg, const std::vector<double>& band, const std::vector<bool>& valid,
                double rate) {
    double cubes = 0;
    long count = 0;
    for (std::size_t k = 0; k < band.size(); ++k) {
        if (!valid[k]) continue;
        cubes += band[k] * band[k] * band[k];
        ++count;
    }
    const long n = static_cast<long>(icg.size()), longest = std::lround(kLongestRailTouch * rate);
    long low = 0, high = 0;
    for (long k = 0; k < n;) {
        long end = k + 1;
        while (end < n && icg[end] == icg[k] && valid[end]) ++end;
        if (valid[k] && end - k <= longest) {
            if (icg[k] == 0) low += end - k;
            if (icg[k] == 255) high += end - k;
        }
        k = end;
    }
    if (low + high >= 0.02 * count && std::max(low, high) >= 1.5 * std::min(low, high)) return high > low ? 1.0 : -1.0;
    return cubes < 0 ? -1.0 : 1.0;
}

struct Peak {
    long at;
    double prominence;
    long width;   // samples above half its prominence
    double depth; // of the unfiltered impedance around it: the band hides a
                  // compression that cuts off a slow wave, the raw signal not
};

// A compression belongs to a series of its like: fewer than three peaks in
// twelve seconds are no series. A peak much smaller than the compressions
// around it and out of their rhythm, or smaller and much broader than they
// are, is the edge of a ventilation or a baseline movement in a pause; one far
// smaller is dropped whatever its timing.
std::vector<Peak> keepSeriesMembers(const std::vector<Peak>& peaks, double rate) {
    const long reach = std::lround(6.0 * rate), maxInterval = std::lround(CompressionDetector::kMaxInterval * rate);
    std::vector<Peak> kept;
    std::size_t first = 0;  // the first peak within reach of peak i
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        std::vector<double> sizes, depths, widths, intervals;
        long previous = -1;
        while (peaks[i].at - peaks[first].at > reach) ++first;
        for (std::size_t j = first; j < peaks.size() && peaks[j].at - peaks[i].at <= reach; ++j) {
            if (j == i) continue;
            sizes.push_back(peaks[j].prominence);
            depths.push_back(peaks[j].depth);
            widths.push_back(double(peaks[j].width));
            if (previous >= 0 && peaks[j].at - previous <= maxInterval) intervals.push_back(double(peaks[j].at - previous));
            previous = peaks[j].at;
        }
        if (sizes.size() < 2) continue;
        if (sizes.size() < 3 || intervals.empty()) {
            kept.push_back(peaks[i]);
            continue;
        }
        const double ratio = peaks[i].prominence / median(sizes);
        const double depthRatio = peaks[i].depth / std::max(1.0, median(depths));
        const double usual = median(intervals);
        const auto inRhythm = [&](long interval) { return interval >= 0.75 * usual && interval <= 1.33 * usual; };
        const bool rhythmic = (i > 0 && inRhythm(peaks[i].at - peaks[i - 1].at)) ||
                              (i + 1 < peaks.size() && inRhythm(peaks[i + 1].at - peaks[i].at));
        const bool broad = peaks[i].width > 1.5 * median(widths);
        if (std::max(ratio, depthRatio) < 0.4 || (ratio < 0.65 && !rhythmic) || (ratio < 1.0 && broad)) continue;
        kept.push_back(peaks[i]);
    }
    return kept;
}

// The compressions of one recording are alike in size: a peak under a third
// of their median (a breath's or the drift's edge in a pause, the noise) is
// none, unless it leads or ends a series of full-sized ones in their rhythm:
// the first compression after a pause can hide in the slow wave it cuts off.
std::vector<Peak> dropFarSmallerThanTheRecording(const std::vector<Peak>& peaks) {
    if (peaks.size() < 10) return peaks;
    std::vector<double> sizes;
    for (const Peak& p : peaks) sizes.push_back(p.prominence);
    const double least = kLeastOfTheMedian * median(sizes);
    const auto big = [&](long i) { return i >= 0 && i < long(peaks.size()) && peaks[i].prominence >= least; };
    const auto inRhythm = [&](long a, long b, long c) {  // three peaks a < b < c, evenly spaced
        const double first = double(peaks[b].at - peaks[a].at), second = double(peaks[c].at - peaks[b].at);
        return first >= 0.87 * second && first <= 1.15 * second;
    };
    std::vector<Peak> kept;
    for (long i = 0; i < long(peaks.size()); ++i) {
        const bool leads = big(i + 1) && big(i + 2) && inRhythm(i, i + 1, i + 2);
        const bool ends = big(i - 1) && big(i - 2) && inRhythm(i - 2, i - 1, i);
        if (big(i) || leads || ends) kept.push_back(peaks[i]);
    }
    return kept;
}

// Compressions come in runs at a steady rate: each kept peak lies in a run of
// at least kShortestRun whose intervals lie within the plausible rates and
// change by less than a quarter from one to the next (by half after the first). Noise and slow waves
// give peaks at irregular intervals.
std::vector<Peak> inRegularRuns(const std::vector<Peak>& peaks, double rate) {
    const double shortest = CompressionDetector::kMinInterval * rate, longest = CompressionDetector::kMaxInterval * rate;
    std::vector<Peak> kept;
    std::size_t runStart = 0;
    const auto closeRun = [&](std::size_t end) {  // peaks [runStart, end)
        if (end - runStart >= kShortestRun) kept.insert(kept.end(), peaks.begin() + runStart, peaks.begin() + end);
        runStart = end;
    };
    for (std::size_t i = 1; i <= peaks.size(); ++i) {
        if (i == peaks.size()) { closeRun(i); break; }
        const double interval = double(peaks[i].at - peaks[i - 1].at);
        bool joins = interval >= shortest && interval <= longest;
        if (joins && i - runStart >= 2) {
            const double previous = double(peaks[i - 1].at - peaks[i - 2].at);
            // The first compression after a pause may sit off its rhythm, on the
            // edge of the slow wave it interrupts.
            const double slack = i - runStart == 2 ? 0.5 : 0.25;
            joins = interval >= (1 - slack) * previous && interval <= previous / (1 - slack);
        }
        if (!joins) {
            // The peak may start the next run; a peak that breaks a run's rhythm
            // but fits the plausible rates starts it with its predecessor.
            const bool pair = interval >= shortest && interval <= longest;
            closeRun(pair && i - runStart >= 2 ? i - 1 : i);
        }
    }
    return kept;
}

} // namespace

std::vector<double> CompressionDetector::detect(const std::vector<uint8_t>& icg, double rate,
                                                const std::vector<double>& shockSeconds, const std::vector<Span>& padsOff) {
    const long n = static_cast<long>(icg.size());
    if (n < 3 || rate <= 0) return {};
    // Each stretch of signal filtered on its own: no edge of a pads-off
    // stretch or a shock reaches into the next.
    std::vector<double> y(n, 0.0), skewBand(n, 0.0), floor(n, kFloorUnits);
    std::vector<bool> valid(n, false);
    for (const Stretch& s : validStretches(validSamples(icg, rate, shockSeconds, padsOff), rate)) {
        const std::vector<double> x(icg.begin() + s.from, icg.begin() + s.to);
        const std::vector<double> band = bandPass(x, rate, kBandLowHz, kBandHighHz);
        // The sharp compression excursion dominates the skew of a band above the ventilations.
        const std::vector<double> sharp = bandPass(x, rate, 1.2, 8.0);
        std::copy(band.begin(), band.end(), y.begin() + s.from);
        std::copy(sharp.begin(), sharp.end(), skewBand.begin() + s.from);
        noiseFloor(x, rate, floor, s.from);
        std::fill(valid.begin() + s.from, valid.begin() + s.to, true);
    }
    const double sign = polarity(icg, skewBand, valid, rate);
    for (double& v : y) v *= sign;

    const long window = std::lround(kProminenceWindow * rate);
    const long minGap = std::lround(kMinInterval * rate);
    const long memoryGap = std::lround(3.0 * rate);
    std::vector<Peak> peaks;
    std::deque<double> recent;
    for (long k = 1; k + 1 < n; ++k) {
        if (!valid[k] || !(y[k] >= y[k - 1] && y[k] > y[k + 1])) continue;
        // Against the lower side's minimum; at the edge of a stretch of
        // signal (pads just on, a shock's end) against the side there is.
        double leftMin = y[k], rightMin = y[k];
        long left = k - 1, right = k + 1;
        for (; left >= std::max(0L, k - window) && valid[left]; --left) leftMin = std::min(leftMin, y[left]);
        for (; right <= std::min(n - 1, k + window) && valid[right]; ++right) rightMin = std::min(rightMin, y[right]);
        const bool leftCut = left >= 0 && left >= k - window && k - left < window / 2;
        const bool rightCut = right < n && right <= k + window && right - k < window / 2;
        const double base = leftCut ? rightMin : rightCut ? leftMin : std::max(leftMin, rightMin);
        const double prominence = y[k] - base;
        if (!peaks.empty() && k - peaks.back().at > memoryGap) recent.clear();
        const double threshold = std::max(floor[k], recent.empty() ? 0.0 : kRelativeThreshold * median(recent));
        if (prominence < threshold) continue;
        const double half = y[k] - prominence / 2;
        long a = k, b = k;
        while (a > 0 && valid[a - 1] && y[a - 1] > half) --a;
        while (b + 1 < n && valid[b + 1] && y[b + 1] > half) ++b;
        if (!peaks.empty() && k - peaks.back().at < minGap) {
            if (prominence <= peaks.back().prominence) continue;
            peaks.pop_back();
            if (!recent.empty()) recent.pop_back();
        }
        double lowest = sign * icg[k];
        for (long j = std::max(0L, k - window); j <= std::min(n - 1, k + window); ++j)
            if (valid[j]) lowest = std::min(lowest, sign * icg[j]);
        peaks.push_back({k, prominence, b - a + 1, sign * icg[k] - lowest});
        recent.push_back(prominence);
        if (recent.size() > 8) recent.pop_front();
    }

    peaks = keepSeriesMembers(peaks, rate);
    peaks = dropFarSmallerThanTheRecording(peaks);
    std::vector<double> times;
    for (const Peak& p : inRegularRuns(peaks, rate)) times.push_back(p.at / rate);
    return times;
}

} // namespace velyra::analysis
