#pragma once

#include "central/SharedStatus.h"

#include <wx/string.h>

#include <string>

namespace velyra {

// A review state as the user reads it; "" is a record not in the shared repository.
wxString SharedStateText(const std::string& state);
// What went wrong, for a message box: a translated sentence, then the detail.
wxString SharedFailureText(const central::Status& status);

} // namespace velyra
