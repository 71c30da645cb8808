#pragma once

#include <string>

namespace velyra::test {

struct CommandResult {
    int status; // exit status, -1 when the command did not exit normally
    std::string out; // standard output and standard error together
};

// Runs a shell command line as a script would, capturing everything it prints.
CommandResult runCommand(const std::string& commandLine);

} // namespace velyra::test
