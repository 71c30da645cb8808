#include "simulation/EcgSynth.h"

#include "simulation/BeatSchedule.h"
#include "simulation/SynthRandom.h"

#include <algorithm>
#include <cmath>

namespace velyra::sim {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDt = 1.0 / kEcgRate;

struct Wave {
    double amplitude;  // mV
    double centre;     // s from the R wave
    double width;      // s, standard deviation
};

double gauss(double t, const Wave& w) {
    const double x = (t - w.centre) / w.width;
    return w.amplitude * std::exp(-0.5 * x * x);
}

// Waves of one beat; the T wave moves with the interval as the QT does.
std::vector<Wave> beatShape(const Beat& b) {
    const double q = std::sqrt(std::clamp(b.rr, 0.25, 2.0));
    const double a = b.amplitude;
    switch (b.rhythm) {
    case Rhythm::Sinus:
        return {{0.14, -0.165, 0.022}, {-0.10, -0.028, 0.009}, {1.20 * a, 0.0, 0.011},
                {-0.30, 0.030, 0.011}, {0.30, 0.27 * q, 0.055 * q}};
    case Rhythm::VentricularTachycardia:  // wide, nearly sinusoidal complexes
        return {{1.15 * a, 0.0, 0.038}, {-0.85 * a, 0.105, 0.048}};
    default:  // pulseless electrical activity: slow, small, wide
        return {{0.6 * a, 0.0, 0.03}, {-0.2, 0.06, 0.03}, {0.12, 0.32 * q, 0.07}};
    }
}

void addBeats(const SignalPlan& plan, unsigned seed, std::vector<double>& mv) {
    for (const Beat& b : scheduleBeats(plan, seed)) {
        const std::vector<Wave> waves = beatShape(b);
        const std::size_t from = static_cast<std::size_t>(std::max(0.0, (b.at - 0.35) * kEcgRate));
        const std::size_t to = std::min(mv.size(), static_cast<std::size_t>((b.at + 0.75) * kEcgRate));
        for (std::size_t i = from; i < to; ++i) {
            const double t = i * kDt - b.at;
            for (const Wave& w : waves) mv[i] += gauss(t, w);
        }
    }
}

// Fibrillation: a chaotic 4-6 Hz oscillation, coarse at onset and finer as
// the minutes pass (the episode's age counts across consecutive segments).
void addFibrillation(const SignalPlan& plan, unsigned seed, std::vector<double>& mv) {
    SynthRandom random(seed, 2);
    SlowNoise drift(random, 0.3, kEcgRate);
    SlowNoise swell(random, 0.4, kEcgRate);
    double phase = random.uniform(0, 2 * kPi);
    double onset = -1;
    for (std::size_t i = 0; i < plan.rhythm.size(); ++i) {
        const RhythmSegment& seg = plan.rhythm[i];
        const double end = i + 1 < plan.rhythm.size() ? plan.rhythm[i + 1].startSeconds : plan.durationSeconds;
        if (seg.rhythm != Rhythm::VentricularFibrillation) { onset = -1; continue; }
        if (onset < 0) onset = seg.startSeconds;
        const std::size_t from = sampleCount(seg.startSeconds, kEcgRate);
        const std::size_t to = std::min(mv.size(), sampleCount(end, kEcgRate));
        for (std::size_t k = from; k < to; ++k) {
            const double age = k * kDt - onset;
            const double f = std::clamp(4.9 + 0.45 * drift.next(), 3.9, 6.0);
            phase += 2 * kPi * f * kDt;
            const double coarse = 0.28 + 0.62 * std::exp(-age / 150.0);
            const double envelope = std::max(0.1, coarse * (1.0 + 0.3 * swell.next()));
            mv[k] += envelope * (0.85 * std::sin(phase) + 0.25 * std::sin(2 * phase + 0.8));
        }
    }
}

void addWanderAndNoise(unsigned seed, std::vector<double>& mv) {
    SynthRandom random(seed, 3);
    SlowNoise wander(random, 0.05, kEcgRate);
    const double phase = random.uniform(0, 2 * kPi);
    for (std::size_t k = 0; k < mv.size(); ++k) {
        const double t = k * kDt;
        mv[k] += 0.06 * std::sin(2 * kPi * 0.18 * t + phase) + 0.05 * wander.next() + 0.012 * random.normal();
    }
}

// A compression pushes the trace far up, the release swings it back below.
double compressionShape(double u) {
    if (u < 0.45) return std::sin(kPi * u / 0.45);
    return -0.55 * std::sin(kPi * (u - 0.45) / 0.55);
}

void addCpr(const SignalPlan& plan, unsigned seed, std::vector<double>& mv) {
    SynthRandom random(seed, 4);
    for (const Compression& c : plan.compressions) {
        const double amplitude = 1.7 * (1.0 + 0.15 * random.normal());
        const std::size_t from = sampleCount(c.at, kEcgRate);
        const std::size_t to = std::min(mv.size(), sampleCount(c.at + c.period, kEcgRate));
        for (std::size_t k = from; k < to; ++k) mv[k] += amplitude * compressionShape((k * kDt - c.at) / c.period);
    }
    for (const TimeSpan& v : plan.ventilations) {
        const std::size_t from = sampleCount(v.begin, kEcgRate);
        const std::size_t to = std::min(mv.size(), sampleCount(v.end, kEcgRate));
        for (std::size_t k = from; k < to; ++k) mv[k] += 0.2 * std::sin(kPi * (k * kDt - v.begin) / (v.end - v.begin));
    }
}

// The input is AC-coupled: what lingers below a third of a hertz fades.
void applyCoupling(std::vector<double>& mv) {
    const double a = std::exp(-2 * kPi * 0.3 * kDt);
    double in = mv.empty() ? 0 : mv[0], out = 0;
    for (double& v : mv) {
        out = a * (out + v - in);
        in = v;
        v = out;
    }
}

// The input amplifier saturates both ways during the pulse, then its
// coupling recovers over a few seconds while the patient's signal returns.
void applyShocks(const SignalPlan& plan, std::vector<double>& mv) {
    constexpr double kPulse = 0.05, kSwing = 0.11, kRecovery = 8.0;
    for (double shock : plan.shocks) {
        const std::size_t from = sampleCount(shock, kEcgRate);
        const std::size_t to = std::min(mv.size(), sampleCount(shock + kRecovery, kEcgRate));
        for (std::size_t k = from; k < to; ++k) {
            const double dt = k * kDt - shock;
            if (dt < kPulse) { mv[k] = 6.0; continue; }
            if (dt < kSwing) { mv[k] = -6.0; continue; }
            const double r = dt - kSwing;
            mv[k] = -3.0 * std::exp(-r / 0.5) + (1.0 - std::exp(-r / 0.7)) * mv[k];
        }
    }
}

// Electrodes settle for a moment after the pads go on; without pads the
// input is flat.
void applyPads(const SignalPlan& plan, std::vector<double>& mv) {
    for (std::size_t k = 0; k < mv.size(); ++k) {
        const double t = k * kDt;
        if (!plan.padsOnAt(t)) { mv[k] = 0; continue; }
        for (const TimeSpan& s : plan.padsOn)
            if (s.begin > 0 && t >= s.begin && t < s.begin + 3.0) mv[k] += 1.8 * std::exp(-(t - s.begin) / 0.35);
    }
}

} // namespace

std::vector<uint8_t> synthesiseEcg(const SignalPlan& plan, unsigned seed) {
    std::vector<double> mv(sampleCount(plan.durationSeconds, kEcgRate), 0.0);
    addBeats(plan, seed, mv);
    addFibrillation(plan, seed, mv);
    addWanderAndNoise(seed, mv);
    addCpr(plan, seed, mv);
    applyCoupling(mv);
    applyShocks(plan, mv);
    applyPads(plan, mv);
    std::vector<uint8_t> out(mv.size());
    for (std::size_t k = 0; k < mv.size(); ++k)
        out[k] = static_cast<uint8_t>(std::clamp(std::lround(128 + kUnitsPerMillivolt * mv[k]), 0L, 255L));
    return out;
}

} // namespace velyra::sim
