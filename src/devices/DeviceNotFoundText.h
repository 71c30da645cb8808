#pragma once

#include <wx/string.h>

namespace velyra {

enum class MissingDevice { Zuz, DataCell, HxuCard };

// The "Communications Error" text for a device that could not be reached:
// the fixed first line, then which device was missing and what usually
// helps (the device rules a non-root user needs on Linux, the demo mode).
wxString deviceNotFoundText(MissingDevice device);

} // namespace velyra
