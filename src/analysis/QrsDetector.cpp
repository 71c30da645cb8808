#include "analysis/QrsDetector.h"

#include "analysis/ZeroPhaseFilter.h"

#include <algorithm>
#include <cmath>

namespace velyra::analysis {
namespace {

struct Candidate {
    long at;        // peak of the integrated signal
    double height;
    double slope;   // steepest slope of the band-passed ECG around it
};

class Thresholds {
public:
    void init(double signal, double noise) { spk_ = signal; npk_ = noise; }
    double primary() const { return npk_ + 0.25 * (spk_ - npk_); }
    double secondary() const { return 0.5 * primary(); }
    void signal(double peak, bool searchBack) { spk_ = searchBack ? 0.25 * peak + 0.75 * spk_ : 0.125 * peak + 0.875 * spk_; }
    void noise(double peak) { npk_ = 0.125 * peak + 0.875 * npk_; }

private:
    double spk_ = 0, npk_ = 0;
};

} // namespace

namespace {

std::vector<double> detect(std::vector<double> ecg, double rate);

} // namespace

std::vector<double> detectQrs(const std::vector<uint8_t>& ecg, double rate) {
    return detect(std::vector<double>(ecg.begin(), ecg.end()), rate);
}

std::vector<double> detectQrs(const std::vector<double>& ecg, double rate) { return detect(ecg, rate); }

namespace {

std::vector<double> detect(std::vector<double> ecg, double rate) {
    const long n = static_cast<long>(ecg.size());
    if (n < rate * 2) return {};
    const std::vector<double> band = bandPass(std::move(ecg), rate, 5.0, 15.0);
    std::vector<double> slope(n, 0.0), integrated(n, 0.0);
    for (long k = 2; k + 2 < n; ++k)
        slope[k] = (2 * (band[k + 1] - band[k - 1]) + band[k + 2] - band[k - 2]) * rate / 8.0;
    const long width = std::max(1L, std::lround(0.150 * rate));
    double sum = 0;
    for (long k = 0; k < n + width / 2; ++k) {
        if (k < n) sum += slope[k] * slope[k];
        if (k >= width && k - width < n) sum -= slope[k - width] * slope[k - width];
        const long centre = k - width / 2;  // a centred window keeps the peak on the QRS
        if (centre >= 0 && centre < n) integrated[centre] = sum / width;
    }

    // Peaks of the integrated signal at least 200 ms apart.
    const long refractory = std::lround(0.200 * rate);
    const long halfQrs = std::lround(0.075 * rate);
    std::vector<Candidate> peaks;
    for (long k = 1; k + 1 < n; ++k) {
        if (!(integrated[k] > integrated[k - 1] && integrated[k] >= integrated[k + 1])) continue;
        double steepest = 0;
        for (long j = std::max(0L, k - halfQrs); j <= std::min(n - 1, k + halfQrs); ++j)
            steepest = std::max(steepest, std::fabs(slope[j]));
        if (!peaks.empty() && k - peaks.back().at < refractory) {
            if (integrated[k] > peaks.back().height) peaks.back() = {k, integrated[k], steepest};
            continue;
        }
        peaks.push_back({k, integrated[k], steepest});
    }

    // Learning phase: the first two seconds.
    Thresholds th;
    const long learn = std::min(n, std::lround(2.0 * rate));
    double maxLearn = 0, meanLearn = 0;
    for (long k = 0; k < learn; ++k) {
        maxLearn = std::max(maxLearn, integrated[k]);
        meanLearn += integrated[k];
    }
    th.init(0.25 * maxLearn, 0.5 * meanLearn / learn);

    std::vector<const Candidate*> beats;
    std::vector<double> rr;
    const auto meanRr = [&]() {
        if (rr.empty()) return 0.0;
        const std::size_t from = rr.size() > 8 ? rr.size() - 8 : 0;
        double s = 0;
        for (std::size_t i = from; i < rr.size(); ++i) s += rr[i];
        return s / double(rr.size() - from);
    };
    const auto accept = [&](const Candidate& c, bool searchBack) {
        if (!beats.empty()) rr.push_back(double(c.at - beats.back()->at));
        beats.push_back(&c);
        th.signal(c.height, searchBack);
    };
    // Peaks before this index were beats or have been searched back already:
    // each is looked at once, so a long stretch without beats stays linear.
    std::size_t searched = 0;
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        const Candidate& c = peaks[i];
        // Search-back: a beat missed since the last one, taken at the secondary threshold.
        const double mean = meanRr();
        if (!beats.empty() && mean > 0 && c.at - beats.back()->at > 1.66 * mean) {
            const Candidate* best = nullptr;
            for (std::size_t j = searched; j < i; ++j)
                if (peaks[j].at - beats.back()->at > refractory && peaks[j].height > th.secondary() &&
                    (!best || peaks[j].height > best->height))
                    best = &peaks[j];
            if (best) accept(*best, true);
            searched = i;
        }
        if (c.height > th.primary()) {
            const bool tWaveSpan = !beats.empty() && c.at - beats.back()->at < std::lround(0.360 * rate);
            if (tWaveSpan && c.slope < 0.5 * beats.back()->slope) {
                th.noise(c.height);
                continue;
            }
            accept(c, false);
            searched = i + 1;
        } else {
            th.noise(c.height);
        }
    }

    // Each beat on the R wave: the largest excursion of the band-passed ECG near the integrated peak.
    std::vector<double> times;
    for (const Candidate* c : beats) {
        long best = c->at;
        for (long j = std::max(0L, c->at - 2 * halfQrs); j <= std::min(n - 1, c->at + halfQrs); ++j)
            if (std::fabs(band[j]) > std::fabs(band[best])) best = j;
        times.push_back(best / rate);
    }
    std::sort(times.begin(), times.end());
    return times;
}

} // namespace
} // namespace velyra::analysis
