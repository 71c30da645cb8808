#pragma once

#include "simulation/LogRecord.h"
#include "simulation/SignalPlan.h"

namespace velyra::sim {

// The records a device writes by itself, whatever happens during the use.

// Power-on and the start-up block, in the order the incident listers rely on:
// EV_POWER_ON, then EV_START_UP_YEAR (years since 2000), MONTH, DAY, WEEKDAY
// (1 = Monday), HOUR, MINUTE, SECOND, EV_AUTOSTART, the three sector starts,
// EV_SN_1..EV_SN_8 (one decimal digit each), the software version,
// EV_BASIC_ST_PASSED and the settings. The ZUZ lister wants the year among a
// sector's first four records, the others within its first 39.
void appendStartUp(const Scenario& scenario, LogRecords& records, SignalPlan& plan);

// The automatic self-test: long enough to fill more than one event sector,
// as the listers expect of an autostart incident (they always read its
// second sector), with its verdict prompt within the first two sectors.
void appendSelfTest(const Scenario& scenario, LogRecords& records, SignalPlan& plan);

// Switch-off at endSeconds: the sector ends (placeholders for the packer) and EV_POWER_OFF.
void appendSwitchOff(const Scenario& scenario, double endSeconds, LogRecords& records, SignalPlan& plan);

// Adds EV_SPK_PLAY with the prompt and schedules its sound.
void appendPrompt(double seconds, const std::string& mnemonic, LogRecords& records, SignalPlan& plan);

} // namespace velyra::sim
