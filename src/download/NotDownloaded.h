#pragma once

#include "events/IncidentInfo.h"

#include <vector>

namespace velyra {

class RecordsIndex;

// The incidents an erase would destroy unsaved: those started by a user
// (not a self-test start) whose name is the key of no saved record.
int countNotDownloaded(const std::vector<IncidentInfo>& incidents, const RecordsIndex& index);

} // namespace velyra
