#pragma once

#include "simulation/SignalPlan.h"

#include <cstdint>
#include <vector>

namespace velyra::sim {

// The thoracic impedance between the pads, sample for sample beside the ECG:
// a level near 128 with small pulses from each perfusing beat, slow breathing,
// large swings from compressions and ventilations; 128 while the pads are off.
std::vector<uint8_t> synthesiseIcg(const SignalPlan& plan, unsigned seed);

} // namespace velyra::sim
