#pragma once

namespace velyra {

struct FrequencyConverter {
    // 1000 / f truncated; logs a warning when that exceeds 65535.
    static int msFromFrequency(double frequency);
    // ms × rate / 1000, truncated.
    static int samplesFromMs(int ms, double rate);
};

} // namespace velyra
