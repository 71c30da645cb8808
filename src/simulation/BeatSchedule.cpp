#include "simulation/BeatSchedule.h"

#include "simulation/SynthRandom.h"

#include <cmath>

namespace velyra::sim {
namespace {
constexpr double kTwoPi = 2.0 * 3.14159265358979323846;

// Beat-to-beat variation: sinus follows the breathing, VT hardly varies.
double variability(Rhythm r) {
    switch (r) {
    case Rhythm::Sinus: return 0.015;
    case Rhythm::VentricularTachycardia: return 0.008;
    default: return 0.03;
    }
}
} // namespace

bool isOrganised(Rhythm r) {
    return r == Rhythm::Sinus || r == Rhythm::VentricularTachycardia || r == Rhythm::PulselessElectrical;
}

std::vector<Beat> scheduleBeats(const SignalPlan& plan, unsigned seed) {
    SynthRandom random(seed, 1);
    std::vector<Beat> beats;
    const double breathPhase = random.uniform(0, kTwoPi);
    double next = -1;  // time of the next beat while an organised rhythm goes on
    for (std::size_t i = 0; i < plan.rhythm.size(); ++i) {
        const RhythmSegment& seg = plan.rhythm[i];
        const double end = i + 1 < plan.rhythm.size() ? plan.rhythm[i + 1].startSeconds : plan.durationSeconds;
        if (!isOrganised(seg.rhythm) || seg.rate <= 0) { next = -1; continue; }
        const double mean = 60.0 / seg.rate;
        if (next < seg.startSeconds) next = seg.startSeconds + random.uniform(0.15, 0.85) * mean;
        while (next < end) {
            const double breath = std::sin(kTwoPi * 0.25 * next + breathPhase);
            const double sinusArrhythmia = seg.rhythm == Rhythm::Sinus ? 0.03 * breath : 0.0;
            const double rr = mean * (1.0 + sinusArrhythmia + variability(seg.rhythm) * random.normal());
            const double amplitude = 1.0 + 0.05 * random.normal() + (seg.rhythm == Rhythm::Sinus ? 0.06 * breath : 0.0);
            beats.push_back({next, seg.rhythm, rr, amplitude});
            next += rr;
        }
    }
    return beats;
}

} // namespace velyra::sim
