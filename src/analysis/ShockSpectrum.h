#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace velyra::analysis {

// The ECG's spectrum just before a shock, which the literature uses to predict
// whether the shock will end fibrillation: the amplitude spectrum area (AMSA,
// Young et al., Crit Care Med 2004: the sum of amplitude times frequency over
// 2-48 Hz) and the dominant frequency (the largest amplitude in the same band).
// As there, the window is the 4.1 s before the shock, tapered (Tukey), with
// the spectrum sampled every 0.244 Hz (their 1024 points at 250 Hz), so our
// 170.66 Hz recordings give figures on the published scale; amplitudes in mV.
struct ShockSpectrum {
    double dominantFrequency = 0;  // Hz
    double amsa = 0;               // mV * Hz
};

constexpr double kSpectrumWindowSeconds = 4.1;

// None when the recording holds less than the window before the shock or is
// flat there (pads off).
std::optional<ShockSpectrum> measureShockSpectrum(const std::vector<uint8_t>& ecg, double rate, double shockSeconds);

} // namespace velyra::analysis
