#include "support/ProcessState.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <windows.h>

namespace velyra::test {

void setEnvironment(const char* name, const char* value) {
    ::_putenv_s(name, value ? value : ""); // an empty value removes the variable
    ::_tzset();
}

ScopedZone::ScopedZone(const char* name) {
    const char* system = std::getenv("VELYRA_SYSTEM_ZONE");
    if (system && std::string(system) == name) env_ = std::make_unique<ScopedEnv>("TZ", nullptr);
}

std::tm localTime(std::time_t t) {
    std::tm local{};
    ::localtime_s(&local, &t);
    return local;
}

ScopedFileSizeLimit::ScopedFileSizeLimit(std::uint64_t) {}
ScopedFileSizeLimit::~ScopedFileSizeLimit() = default;

bool makeNonRegularFile(const std::string& path) { return std::filesystem::create_directory(path); }

bool posixFileSystem() { return false; }

OtherRunningProcess::OtherRunningProcess() {
    // Suspended, the child does nothing but exist until it is ended.
    std::wstring command = L"cmd.exe /c exit";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED | CREATE_NO_WINDOW,
                          nullptr, nullptr, &startup, &process))
        return;
    ::CloseHandle(process.hThread);
    handle_ = process.hProcess;
    id_ = process.dwProcessId;
}

OtherRunningProcess::~OtherRunningProcess() {
    if (!handle_) return;
    ::TerminateProcess(handle_, 0);
    ::WaitForSingleObject(handle_, 5000);
    ::CloseHandle(handle_);
}

} // namespace velyra::test
