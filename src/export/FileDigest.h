#pragma once

#include <wx/string.h>

#include <string>

namespace velyra {

// The SHA-256 of a file's bytes as 64 lower-case hex digits; empty when it
// cannot be read whole.
std::string sha256OfFile(const wxString& path);

} // namespace velyra
