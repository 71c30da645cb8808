#pragma once

#include <string>

namespace velyra::cli {

// Asks on the controlling terminal (/dev/tty; the console on Windows), so
// that standard input stays free; the answer is not echoed when `hidden`.
// False when there is no terminal.
bool askOnTerminal(const std::string& prompt, bool hidden, std::string& answer);

} // namespace velyra::cli
