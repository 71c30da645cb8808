#include "events/StartUpTime.h"

namespace velyra {

wxDateTime startUpTimeOf(const RawEventList& events, int first) {
    if (first < 0 || first + 6 >= static_cast<int>(events.size())) return wxDateTime();
    const int year = events[first].parameter, month = events[first + 1].parameter, day = events[first + 2].parameter;
    const int hour = events[first + 4].parameter, minute = events[first + 5].parameter;
    const int second = events[first + 6].parameter;
    if (year < 0 || year > 99 || month < 1 || month > 12 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return wxDateTime();
    const auto m = static_cast<wxDateTime::Month>(month - 1);
    if (day < 1 || day > wxDateTime::GetNumberOfDays(m, 2000 + year)) return wxDateTime();
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), m, 2000 + year,
                      static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(minute),
                      static_cast<wxDateTime::wxDateTime_t>(second));
}

} // namespace velyra
