#include "simulation/IcgSynth.h"

#include "simulation/BeatSchedule.h"
#include "simulation/SynthRandom.h"

#include <algorithm>
#include <cmath>

namespace velyra::sim {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDt = 1.0 / kEcgRate;

template <typename F>
void overSpan(std::vector<double>& z, double begin, double end, F f) {
    const std::size_t from = sampleCount(begin, kEcgRate);
    const std::size_t to = std::min(z.size(), sampleCount(end, kEcgRate));
    for (std::size_t k = from; k < to; ++k) z[k] += f(k * kDt - begin);
}

// Ejection lowers the impedance briefly after each QRS; VT ejects little and
// PEA nothing.
void addCardiac(const SignalPlan& plan, unsigned seed, std::vector<double>& z) {
    for (const Beat& b : scheduleBeats(plan, seed)) {
        const double depth = b.rhythm == Rhythm::Sinus ? 2.5 : b.rhythm == Rhythm::VentricularTachycardia ? 0.8 : 0.0;
        if (depth == 0) continue;
        overSpan(z, b.at + 0.08, b.at + 0.33, [&](double t) { return -depth * b.amplitude * std::sin(kPi * t / 0.25); });
    }
}

// A patient with a perfusing sinus rhythm breathes; one in arrest does not,
// unless the style asks for a slow wave throughout (agonal gasps, a ventilator).
void addBreathing(const SignalPlan& plan, unsigned seed, std::vector<double>& z) {
    SynthRandom random(seed, 5);
    const double phase = random.uniform(0, 2 * kPi);
    const IcgStyle& style = plan.icgStyle;
    for (std::size_t k = 0; k < z.size(); ++k) {
        const double t = k * kDt;
        if (style.respirationAlways || plan.rhythmAt(t).rhythm == Rhythm::Sinus)
            z[k] += style.respirationAmplitude * std::sin(2 * kPi * style.respirationHz * t + phase);
    }
}

void addRescuer(const SignalPlan& plan, unsigned seed, std::vector<double>& z) {
    SynthRandom random(seed, 6);
    for (const Compression& c : plan.compressions) {
        const double amplitude = plan.icgStyle.compressionAmplitude * (1.0 + 0.12 * random.normal());
        overSpan(z, c.at, c.at + c.period, [&](double t) {
            const double u = t / c.period;
            return u < 0.5 ? -amplitude * std::sin(kPi * u / 0.5) : 0.15 * amplitude * std::sin(kPi * (u - 0.5) / 0.5);
        });
    }
    for (const TimeSpan& v : plan.ventilations)
        overSpan(z, v.begin, v.end, [&](double t) {
            return plan.icgStyle.ventilationAmplitude * std::sin(kPi * t / (v.end - v.begin));
        });
}

void addDriftAndNoise(const IcgStyle& style, unsigned seed, std::vector<double>& z) {
    SynthRandom random(seed, 7);
    SlowNoise drift(random, 0.03, kEcgRate);
    for (double& v : z) v += 1.5 * style.drift * drift.next() + 0.35 * style.noise * random.normal();
}

void applyShocksAndPads(const SignalPlan& plan, std::vector<double>& z) {
    const double padsOff = plan.icgStyle.padsOffAtRail ? 255.0 - 128.0 : 0.0;
    for (double shock : plan.shocks) {
        const std::size_t from = sampleCount(shock, kEcgRate);
        const std::size_t to = std::min(z.size(), sampleCount(shock + 4.0, kEcgRate));
        for (std::size_t k = from; k < to; ++k) {
            const double dt = k * kDt - shock;
            z[k] = dt < 0.05 ? 200.0 : dt < 0.11 ? -200.0 : z[k] - 40.0 * std::exp(-(dt - 0.11) / 0.3);
        }
    }
    for (std::size_t k = 0; k < z.size(); ++k) {
        const double t = k * kDt;
        if (!plan.padsOnAt(t)) { z[k] = padsOff; continue; }
        for (const TimeSpan& s : plan.padsOn)
            if (s.begin > 0 && t >= s.begin && t < s.begin + 3.0) z[k] -= 30.0 * std::exp(-(t - s.begin) / 0.5);
    }
}

} // namespace

std::vector<uint8_t> synthesiseIcg(const SignalPlan& plan, unsigned seed) {
    std::vector<double> z(sampleCount(plan.durationSeconds, kEcgRate), 0.0);
    addCardiac(plan, seed, z);
    addBreathing(plan, seed, z);
    addRescuer(plan, seed, z);
    addDriftAndNoise(plan.icgStyle, seed, z);
    for (double& v : z) v *= plan.icgStyle.polarity;
    applyShocksAndPads(plan, z);
    std::vector<uint8_t> out(z.size());
    for (std::size_t k = 0; k < z.size(); ++k)
        out[k] = static_cast<uint8_t>(std::clamp(std::lround(128 + z[k]), 0L, 255L));
    return out;
}

} // namespace velyra::sim
