#pragma once

#include "devices/DeviceNotFoundText.h"

class wxWindow;

namespace velyra {

// The common box for a device that cannot be reached or read, naming it.
void ShowCommunicationsError(wxWindow* parent, MissingDevice device);

} // namespace velyra
