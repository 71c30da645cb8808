#pragma once

#include "events/IncidentInfo.h"

#include <vector>

namespace velyra {

// The columns of a device's incident list: its number on the device, the
// start date, the start time of day and the duration.
enum class IncidentColumn { Number, Date, Time, Duration };

// Positions in infos in the order of one column. Date orders by the whole
// start, Time by the time of day (then the date); incidents without a start
// come last either way; ties keep the device's order.
std::vector<int> OrderIncidents(const std::vector<IncidentInfo>& infos, IncidentColumn column, bool ascending);

} // namespace velyra
