#pragma once

#include "simulation/SignalPlan.h"

#include <cstdint>
#include <vector>

namespace velyra::sim {

// The ECG a device records between its pads: the patient's rhythm with
// baseline wander and noise, chest-compression artefacts, the amplifier's
// saturation and recovery after a shock, a flat 128 while the pads are off.
// Unsigned 8-bit, 170.66 samples/s, 43 units per mV around 128.
std::vector<uint8_t> synthesiseEcg(const SignalPlan& plan, unsigned seed);

} // namespace velyra::sim
