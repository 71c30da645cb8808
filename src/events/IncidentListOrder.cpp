#include "events/IncidentListOrder.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace velyra {

std::vector<int> OrderIncidents(const std::vector<IncidentInfo>& infos, IncidentColumn column, bool ascending) {
    std::vector<int> rows(infos.size());
    std::iota(rows.begin(), rows.end(), 0);
    if (column == IncidentColumn::Number) {
        if (!ascending) std::reverse(rows.begin(), rows.end());
        return rows;
    }
    // (primary, secondary) per row; a start that is not known sorts last.
    std::vector<std::pair<long long, long long>> keys(infos.size());
    std::vector<char> undated(infos.size(), 0);
    for (int i : rows) {
        const IncidentInfo& info = infos[i];
        const wxDateTime& start = info.startTime();
        undated[i] = !start.IsValid() && column != IncidentColumn::Duration;
        if (column == IncidentColumn::Duration) {
            keys[i] = {info.durationSeconds(), 0};
        } else if (start.IsValid()) {
            const long long whole = start.GetValue().GetValue() / 1000;
            const long long timeOfDay = start.GetHour() * 3600LL + start.GetMinute() * 60 + start.GetSecond();
            keys[i] = column == IncidentColumn::Date ? std::make_pair(whole, 0LL) : std::make_pair(timeOfDay, whole);
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        if (undated[a] != undated[b]) return undated[b] != 0;
        return ascending ? keys[a] < keys[b] : keys[b] < keys[a];
    });
    return rows;
}

} // namespace velyra
