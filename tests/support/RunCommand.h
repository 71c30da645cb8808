#pragma once

#include <string>

namespace velyra::test {

struct CommandResult {
    int status; // exit status, -1 when the command did not exit normally
    std::string out; // standard output and standard error together
};

// Whether shell command lines run here: a POSIX shell and its tools (not on Windows,
// where both functions below give status -1).
bool shellCommandsRun();

// Runs a shell command line as a script would, capturing everything it prints.
CommandResult runCommand(const std::string& commandLine);

struct SeparateOutputs {
    int status; // exit status, -1 when the command did not exit normally
    std::string out, err;
};

// Runs a shell command line with standard error sent to `errorFile` (which the
// command line must not redirect itself), and returns both outputs apart.
SeparateOutputs runCommandApart(const std::string& commandLine, const std::string& errorFile);

} // namespace velyra::test
