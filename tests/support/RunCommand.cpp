#include "support/RunCommand.h"

#include <cstdio>

#include <sys/wait.h>

namespace velyra::test {

CommandResult runCommand(const std::string& commandLine) {
    CommandResult result{-1, {}};
    FILE* pipe = ::popen((commandLine + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace velyra::test
