#pragma once

#include "events/RawEvent.h"

#include <wx/datetime.h>

namespace velyra {

// The start-up time a device logs in the seven records from `first`: years
// since 2000, month, day, (weekday), hour, minute, second. Values no clock
// gives leave the time invalid (unset), never a wrong date.
wxDateTime startUpTimeOf(const RawEventList& events, int first);

} // namespace velyra
