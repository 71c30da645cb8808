#pragma once

#include <string>
#include <vector>

namespace velyra::cli {

// Exit statuses shared by every verb.
enum ExitStatus { kOk = 0, kNotFound = 1, kUsage = 2, kFailure = 3 };

using Args = std::vector<std::string>;

// Prints "velyra-cli: <message>" on standard error and returns the status.
int fail(int status, const std::string& message);

} // namespace velyra::cli
