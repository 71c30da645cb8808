#pragma once

#include "export/EcgStrip.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace velyra {

class Incident;

// What an incident gives a strip, in the strip's units.

// The listed events at their seconds, with their labels.
std::vector<StripEvent> stripEvents(const Incident& incident);

// The first second after every switch-on and every pads-on (and after the
// recording's start when no switch-on was logged): the input filter settles
// there, so what it shows is not the patient's signal.
std::vector<std::pair<double, double>> startupTransients(const Incident& incident);

// Raw samples (43 units per mV, 0 mV = 128) as millivolts.
std::vector<float> rawMillivolts(const std::vector<uint8_t>& raw);
// Raw samples as floats of the same units (the impedance's own scale).
std::vector<float> rawUnits(const std::vector<uint8_t>& raw);

} // namespace velyra
