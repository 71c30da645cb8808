#pragma once

#include <vector>

namespace velyra {

class IncidentInfo;
class RecordsIndex;

// The patient incidents of a device list that have no record in the index:
// what an erase would lose. Self-test starts do not count.
int countNotDownloaded(const std::vector<IncidentInfo>& incidents, const RecordsIndex& index);

} // namespace velyra
