/*
 * Counts the incidents that are not autostart and whose name is not the key of any entry in the
 * index.
 */
#include "storage/UnsavedIncidents.h"

#include "events/IncidentInfo.h"
#include "storage/RecordsIndex.h"

#include <algorithm>

namespace velyra {

int countNotDownloaded(const std::vector<IncidentInfo>& incidents, const RecordsIndex& index) {
    return static_cast<int>(std::count_if(incidents.begin(), incidents.end(), [&index](const IncidentInfo& info) {
        return !info.autostart() && index.FindRecord(info.name()) < 0;
    }));
}

} // namespace velyra
