#pragma once

#include <cmath>
#include <cstdint>
#include <random>

namespace velyra::sim {

// Deterministic on every platform: the standard distributions are not, so
// uniform and normal values are derived from the engine's raw output here.
class SynthRandom {
public:
    // stream keeps the signals of one scenario independent of each other.
    SynthRandom(unsigned seed, unsigned stream) : engine_(seed * 2654435761u ^ (stream * 40503u + 12345u)) {}

    double uniform() { return (engine_() + 0.5) / 4294967296.0; }
    double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    double normal() {
        if (haveSpare_) { haveSpare_ = false; return spare_; }
        const double r = std::sqrt(-2.0 * std::log(uniform()));
        const double a = 2.0 * 3.14159265358979323846 * uniform();
        spare_ = r * std::sin(a);
        haveSpare_ = true;
        return r * std::cos(a);
    }

private:
    std::mt19937 engine_;
    double spare_ = 0;
    bool haveSpare_ = false;
};

// Slowly varying noise: white noise through a one-pole low-pass, scaled so the
// output's standard deviation stays near 1.
class SlowNoise {
public:
    SlowNoise(SynthRandom& random, double cutoffHz, double rate)
        : random_(random), a_(std::exp(-2.0 * 3.14159265358979323846 * cutoffHz / rate)),
          gain_(std::sqrt((1 + a_) / (1 - a_))) {}
    double next() {
        state_ = a_ * state_ + (1 - a_) * random_.normal();
        return state_ * gain_;
    }

private:
    SynthRandom& random_;
    double a_;
    double gain_;
    double state_ = 0;
};

} // namespace velyra::sim
