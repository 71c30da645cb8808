#include "support/ProcessState.h"

#include <cstdlib>
#include <filesystem>

namespace velyra::test {

void setEnvironment(const char* name, const char* value) {
    ::_putenv_s(name, value ? value : ""); // an empty value removes the variable
    ::_tzset();
}

bool zoneNamesFollowTz() { return false; }

std::tm localTime(std::time_t t) {
    std::tm local{};
    ::localtime_s(&local, &t);
    return local;
}

ScopedFileSizeLimit::ScopedFileSizeLimit(std::uint64_t) {}
ScopedFileSizeLimit::~ScopedFileSizeLimit() = default;

bool makeNonRegularFile(const std::string& path) { return std::filesystem::create_directory(path); }

bool posixFileSystem() { return false; }

} // namespace velyra::test
