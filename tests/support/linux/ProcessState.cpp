#include "support/ProcessState.h"

#include <csignal>
#include <cstdlib>

#include <sys/resource.h>
#include <sys/stat.h>

namespace velyra::test {

void setEnvironment(const char* name, const char* value) {
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
    ::tzset();
}

ScopedZone::ScopedZone(const char* name) : env_(std::make_unique<ScopedEnv>("TZ", name)) {}

std::tm localTime(std::time_t t) {
    std::tm local{};
    ::localtime_r(&t, &local);
    return local;
}

ScopedFileSizeLimit::ScopedFileSizeLimit(std::uint64_t bytes) {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return;
    previous_ = limit.rlim_cur;
    limit.rlim_cur = bytes;
    // A write past the limit fails with EFBIG instead of ending the process.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    applied_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
    if (!applied_) return;
    struct rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = previous_;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousHandler_);
}

bool makeNonRegularFile(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

bool posixFileSystem() { return true; }

OtherRunningProcess::OtherRunningProcess() : id_(1) {}
OtherRunningProcess::~OtherRunningProcess() = default;

} // namespace velyra::test
