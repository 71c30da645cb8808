#include "support/RunCommand.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <sys/wait.h>

namespace velyra::test {

namespace {

int runCapturing(const std::string& commandLine, std::string& out) {
    FILE* pipe = ::popen(commandLine.c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

bool shellCommandsRun() { return true; }

CommandResult runCommand(const std::string& commandLine) {
    CommandResult result{-1, {}};
    result.status = runCapturing(commandLine + " 2>&1", result.out);
    return result;
}

SeparateOutputs runCommandApart(const std::string& commandLine, const std::string& errorFile) {
    SeparateOutputs result{-1, {}, {}};
    result.status = runCapturing(commandLine + " 2>" + errorFile, result.out);
    std::ifstream in(errorFile, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    result.err = text.str();
    return result;
}

} // namespace velyra::test
