#pragma once

#include "simulation/LogRecord.h"
#include "simulation/SignalPlan.h"

#include <string>

namespace velyra::sim {

// Plays a scenario out as a device would: the records it writes, in device
// order, and the plan its signals follow. Fails on a scenario no device
// could record (a serial that is not 8 digits, an action after the end, ...).
bool playScenario(const Scenario& scenario, LogRecords& records, SignalPlan& plan, std::string* error);

// Seconds to charge to the energy, and the capacitor voltage it gives.
double chargeSeconds(int joules);
int chargeVolts(int joules);

} // namespace velyra::sim
