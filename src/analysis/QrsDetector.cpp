#include "analysis/QrsDetector.h"

#include "analysis/ZeroPhaseFilter.h"

#include <algorithm>
#include <cmath>

namespace velyra::analysis {
namespace {

constexpr double kRelearnSeconds = 2.5;
constexpr double kSmallestQrsMillivolts = 0.15;
constexpr double kUnitsPerMillivolt = 43.0;

struct Candidate {
    long at;        // peak of the integrated signal
    double height;
    double slope;   // steepest slope of the band-passed ECG around it
};

// The signal and noise peak levels. A peak far above the signal level (an
// artefact burst) moves it no more than a beat three times its size would,
// and the noise level never passes half the signal level, so one burst cannot
// lift the thresholds above every beat that follows it.
class Thresholds {
public:
    void init(double signal, double noise) { spk_ = signal; npk_ = std::min(noise, 0.5 * signal); }
    double primary() const { return npk_ + 0.25 * (spk_ - npk_); }
    double secondary() const { return 0.5 * primary(); }
    void signal(double peak, bool searchBack) {
        peak = std::min(peak, 3.0 * spk_);
        spk_ = searchBack ? 0.25 * peak + 0.75 * spk_ : 0.125 * peak + 0.875 * spk_;
        npk_ = std::min(npk_, 0.5 * spk_);
    }
    void noise(double peak) { npk_ = std::min(0.125 * peak + 0.875 * npk_, 0.5 * spk_); }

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

struct Transformed {
    std::vector<double> band, slope, integrated;
};

// Band-pass, derivative, squaring and a centred 150-ms moving window.
Transformed transform(std::vector<double> ecg, double rate) {
    Transformed t;
    const long n = static_cast<long>(ecg.size());
    t.band = bandPass(std::move(ecg), rate, 5.0, 15.0);
    t.slope.assign(n, 0.0);
    t.integrated.assign(n, 0.0);
    for (long k = 2; k + 2 < n; ++k)
        t.slope[k] = (2 * (t.band[k + 1] - t.band[k - 1]) + t.band[k + 2] - t.band[k - 2]) * rate / 8.0;
    const long width = std::max(1L, std::lround(0.150 * rate));
    double sum = 0;
    for (long k = 0; k < n + width / 2; ++k) {
        if (k < n) sum += t.slope[k] * t.slope[k];
        if (k >= width && k - width < n) sum -= t.slope[k - width] * t.slope[k - width];
        const long centre = k - width / 2;  // a centred window keeps the peak on the QRS
        if (centre >= 0 && centre < n) t.integrated[centre] = sum / width;
    }
    return t;
}

// The integrated peak of the smallest complex taken for a beat: an 80-ms
// triangle of kSmallestQrsMillivolts. Below it lies the noise of a quiet or
// saturated lead, where relearnt thresholds would otherwise find beats.
double smallestBeatHeight(double rate) {
    std::vector<double> x(std::lround(2.0 * rate), 0.0);
    const long centre = static_cast<long>(x.size() / 2), half = std::max(1L, std::lround(0.040 * rate));
    for (long k = -half; k <= half; ++k)
        x[centre + k] = kSmallestQrsMillivolts * kUnitsPerMillivolt * (1.0 - std::fabs(double(k)) / half);
    const std::vector<double> integrated = transform(std::move(x), rate).integrated;
    return *std::max_element(integrated.begin(), integrated.end());
}

std::vector<double> detect(std::vector<double> ecg, double rate) {
    const long n = static_cast<long>(ecg.size());
    if (n < rate * 2) return {};
    const Transformed transformed = transform(std::move(ecg), rate);
    const std::vector<double>& band = transformed.band;
    const std::vector<double>& slope = transformed.slope;
    const std::vector<double>& integrated = transformed.integrated;
    const double smallest = smallestBeatHeight(rate);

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

    // Learning phase: two seconds, at the start and again whenever no beat has
    // been found for kRelearnSeconds (the levels then describe an artefact burst
    // or a change of lead or gain, not the beats that follow).
    Thresholds th;
    const long learn = std::min(n, std::lround(2.0 * rate));
    const auto learnFrom = [&](long from) {
        double maxLearn = 0, meanLearn = 0;
        for (long k = from; k < from + learn; ++k) {
            maxLearn = std::max(maxLearn, integrated[k]);
            meanLearn += integrated[k];
        }
        th.init(0.25 * maxLearn, 0.5 * meanLearn / learn);
    };
    learnFrom(0);
    const long relearnAfter = std::lround(kRelearnSeconds * rate);
    long learntAt = 0;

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
        if (!beats.empty()) {
            const double interval = double(c.at - beats.back()->at);
            // An interval across a relearning is no RR interval.
            if (interval < relearnAfter) rr.push_back(interval);
        }
        beats.push_back(&c);
        th.signal(c.height, searchBack);
    };
    // Peaks before this index were beats or have been searched back already:
    // each is looked at once, so a long stretch without beats stays linear.
    std::size_t searched = 0;
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        const Candidate& c = peaks[i];
        const long lastBeat = beats.empty() ? 0 : beats.back()->at;
        if (c.at - std::max(lastBeat, learntAt) > relearnAfter && c.at >= learn) {
            // Relearn from the two seconds before this peak, then look at their peaks again.
            learntAt = c.at;
            learnFrom(c.at - learn);
            std::size_t j = i;
            while (j > searched && peaks[j - 1].at >= c.at - learn) --j;
            searched = j;
            i = j - 1;  // the loop's increment brings it to j
            continue;
        }
        // Search-back: a beat missed since the last one, taken at the secondary threshold.
        const double mean = meanRr();
        if (!beats.empty() && mean > 0 && c.at - beats.back()->at > 1.66 * mean) {
            const Candidate* best = nullptr;
            for (std::size_t j = searched; j < i; ++j)
                if (peaks[j].at - beats.back()->at > refractory && peaks[j].height > std::max(th.secondary(), smallest) &&
                    (!best || peaks[j].height > best->height))
                    best = &peaks[j];
            if (best) {
                accept(*best, true);
                // The rest of the gap may hide more beats (after a burst, several).
                std::size_t next = static_cast<std::size_t>(best - peaks.data()) + 1;
                searched = next;
                --i;
                continue;
            }
            searched = i;
        }
        if (c.height > std::max(th.primary(), smallest)) {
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
    // Two integrated peaks of one wide complex can settle on the same R wave.
    std::vector<double> distinct;
    for (double t : times)
        if (distinct.empty() || t - distinct.back() >= refractory / rate) distinct.push_back(t);
    return distinct;
}

} // namespace
} // namespace velyra::analysis
