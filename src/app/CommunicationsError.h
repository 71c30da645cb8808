#pragma once

class wxWindow;

namespace velyra {

// The common box for a device that cannot be reached or read.
void ShowCommunicationsError(wxWindow* parent);

} // namespace velyra
