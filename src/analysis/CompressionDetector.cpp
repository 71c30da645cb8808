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
constexpr double kProminenceWindow = 0.45;  // seconds either side
constexpr double kRelativeThreshold = 0.35; // of the recent compressions' size
constexpr double kIsolationSeconds = 2.0;

// Samples that carry no impedance: pads off (zero or flat at a rail), the
// settling after they touch again, and the shock and its recovery.
std::vector<bool> validSamples(const std::vector<uint8_t>& icg, double rate, const std::vector<double>& shocks) {
    const long n = static_cast<long>(icg.size());
    std::vector<bool> valid(n, true);
    const long edge = std::lround(0.5 * rate), settle = std::lround(CompressionDetector::kPadsSettleSeconds * rate);
    const auto mark = [&](long from, long to) {
        for (long k = std::max(0L, from); k < std::min(n, to); ++k) valid[k] = false;
    };
    long k = 0;
    while (k < n) {
        if (icg[k] != 0 && icg[k] != 255) { ++k; continue; }
        long end = k;
        while (end < n && (icg[end] == 0 || icg[end] == 255)) ++end;
        mark(k - edge, end + settle);
        k = end;
    }
    for (double s : shocks) mark(std::lround((s - 0.2) * rate), std::lround((s + CompressionDetector::kShockBlankSeconds) * rate));
    return valid;
}

// Invalid stretches become straight lines between their valid neighbours.
std::vector<double> bridged(const std::vector<uint8_t>& icg, const std::vector<bool>& valid) {
    const long n = static_cast<long>(icg.size());
    std::vector<double> x(n);
    long lastValid = -1;
    for (long k = 0; k < n; ++k) {
        if (!valid[k]) continue;
        x[k] = icg[k];
        if (lastValid + 1 < k) {
            const double from = lastValid >= 0 ? icg[lastValid] : icg[k];
            for (long j = lastValid + 1; j < k; ++j)
                x[j] = from + (icg[k] - from) * double(j - lastValid) / double(k - lastValid);
        }
        lastValid = k;
    }
    const double tail = lastValid >= 0 ? icg[lastValid] : 128.0;
    for (long j = lastValid + 1; j < n; ++j) x[j] = tail;
    return x;
}

// +1 when compressions raise the impedance, -1 when they lower it.
double polarity(const std::vector<double>& band, const std::vector<bool>& valid) {
    double cubes = 0;
    for (std::size_t k = 0; k < band.size(); ++k)
        if (valid[k]) cubes += band[k] * band[k] * band[k];
    return cubes < 0 ? -1.0 : 1.0;
}

template <typename List>
double median(List v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Peak {
    long at;
    double prominence;
    long width;  // samples above half its prominence
};

// A compression belongs to a series of its like: fewer than three peaks in
// twelve seconds are no series. A peak much smaller than the compressions
// around it and out of their rhythm, or smaller and much broader than they
// are, is the edge of a ventilation or a baseline movement in a pause; one far
// smaller is dropped whatever its timing.
std::vector<Peak> keepSeriesMembers(const std::vector<Peak>& peaks, double rate) {
    const long reach = std::lround(6.0 * rate), maxInterval = std::lround(2.0 * rate);
    std::vector<Peak> kept;
    std::size_t first = 0;  // the first peak within reach of peak i
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        std::vector<double> sizes, widths, intervals;
        long previous = -1;
        while (peaks[i].at - peaks[first].at > reach) ++first;
        for (std::size_t j = first; j < peaks.size() && peaks[j].at - peaks[i].at <= reach; ++j) {
            if (j == i) continue;
            sizes.push_back(peaks[j].prominence);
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
        const double usual = median(intervals);
        const auto inRhythm = [&](long interval) { return interval >= 0.75 * usual && interval <= 1.33 * usual; };
        const bool rhythmic = (i > 0 && inRhythm(peaks[i].at - peaks[i - 1].at)) ||
                              (i + 1 < peaks.size() && inRhythm(peaks[i + 1].at - peaks[i].at));
        const bool broad = peaks[i].width > 1.5 * median(widths);
        if (ratio < 0.4 || (ratio < 0.65 && !rhythmic) || (ratio < 1.0 && broad)) continue;
        kept.push_back(peaks[i]);
    }
    return kept;
}

} // namespace

std::vector<double> CompressionDetector::detect(const std::vector<uint8_t>& icg, double rate,
                                                const std::vector<double>& shockSeconds) {
    const long n = static_cast<long>(icg.size());
    if (n < 3 || rate <= 0) return {};
    const std::vector<bool> valid = validSamples(icg, rate, shockSeconds);
    std::vector<double> x = bridged(icg, valid);
    std::vector<double> y = bandPass(x, rate, kBandLowHz, kBandHighHz);
    // The sharp compression excursion dominates the skew of a band above the ventilations.
    const double sign = polarity(bandPass(std::move(x), rate, 1.2, 8.0), valid);
    for (double& v : y) v *= sign;

    const long window = std::lround(kProminenceWindow * rate);
    const long minGap = std::lround(kMinInterval * rate);
    const long memoryGap = std::lround(3.0 * rate);
    std::vector<Peak> peaks;
    std::deque<double> recent;
    for (long k = 1; k + 1 < n; ++k) {
        if (!valid[k] || !(y[k] >= y[k - 1] && y[k] > y[k + 1])) continue;
        double leftMin = y[k], rightMin = y[k];
        for (long j = std::max(0L, k - window); j < k; ++j) leftMin = std::min(leftMin, y[j]);
        for (long j = k + 1; j <= std::min(n - 1, k + window); ++j) rightMin = std::min(rightMin, y[j]);
        const double prominence = y[k] - std::max(leftMin, rightMin);
        if (!peaks.empty() && k - peaks.back().at > memoryGap) recent.clear();
        const double threshold = std::max(kFloorUnits, recent.empty() ? 0.0 : kRelativeThreshold * median(recent));
        if (prominence < threshold) continue;
        const double half = y[k] - prominence / 2;
        long a = k, b = k;
        while (a > 0 && y[a - 1] > half) --a;
        while (b + 1 < n && y[b + 1] > half) ++b;
        if (!peaks.empty() && k - peaks.back().at < minGap) {
            if (prominence <= peaks.back().prominence) continue;
            peaks.pop_back();
            if (!recent.empty()) recent.pop_back();
        }
        peaks.push_back({k, prominence, b - a + 1});
        recent.push_back(prominence);
        if (recent.size() > 8) recent.pop_front();
    }

    peaks = keepSeriesMembers(peaks, rate);
    std::vector<double> times;
    const long isolation = std::lround(kIsolationSeconds * rate);
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        const bool before = i > 0 && peaks[i].at - peaks[i - 1].at <= isolation;
        const bool after = i + 1 < peaks.size() && peaks[i + 1].at - peaks[i].at <= isolation;
        if (before || after) times.push_back(peaks[i].at / rate);
    }
    return times;
}

} // namespace velyra::analysis
