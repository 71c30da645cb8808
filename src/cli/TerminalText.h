#pragma once

#include <wx/string.h>

#include <string>

namespace velyra::cli {

// Text from outside (names and fields of records, archives, the shared
// repository, device data) as velyra-cli prints it: control characters
// (C0, DEL, C1) and bytes that are not UTF-8 are shown as \xNN, one for each
// byte, so nothing printed can steer the reader's terminal. The stored value
// is not changed.
std::string terminalText(const std::string& utf8);
std::string terminalText(const wxString& text);
// The same for a message of several lines: its line feeds are kept.
std::string terminalLines(const std::string& utf8);

} // namespace velyra::cli
