#pragma once

// What a verb that changes a device or the records asks of the person at
// the terminal.

#include "cli/CliCommon.h"

#include <string>

namespace velyra::cli {

// The program's password, asked on the terminal without echo, or with
// `fromStdin` read from standard input's first line. kOk when right,
// kRefused ("Incorrect Password Entered") when wrong, kUsage when there is
// no terminal or no line to read it from.
int checkProgramPassword(bool fromStdin);
// The question on the terminal; true only when "yes" is typed. False when
// there is no terminal.
bool confirmOnTerminal(const std::string& question);

} // namespace velyra::cli
