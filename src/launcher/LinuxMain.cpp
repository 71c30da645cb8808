// Driver-install launcher, Linux: runs the driver-package installer that fits
// the processor width of the system (there, the udev rules for our devices)
// and waits for it. Same lines as on Windows, with errno and strerror in the
// error lines; always exits with 0.
#include "LauncherTexts.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Installer {
    const char* commandLine; // the child's argv[0]
    const char* folder;      // its working directory
    const char* program;     // resolved after the change to that folder
};

// Relative: resolved against the launcher's current directory, the folder
// that holds "Drivers".
constexpr Installer kInstaller32{"Drivers/x86/doinstx86", "Drivers/x86", "./doinstx86"};
constexpr Installer kInstaller64{"Drivers/x64/doinstx64", "Drivers/x64", "./doinstx64"};

// The kernel's machine, not this process's build: a 32-bit launcher on a 64-bit
// kernel counts as 64-bit, as on 64-bit Windows. Linux's 64-bit machine names
// hold "64", but for s390x and alpha.
bool isSystem64Bit() {
    utsname name{};
    if (::uname(&name) != 0) return false;
    return std::strstr(name.machine, "64") != nullptr || std::strcmp(name.machine, "s390x") == 0 ||
           std::strcmp(name.machine, "alpha") == 0;
}

void printError(const wchar_t* call, int code) {
    std::wprintf(L"ERROR: %ls: 0x%X: %s\n", call, static_cast<unsigned>(code), std::strerror(code));
}

// Starts the installer in its folder; returns 0 or the errno of the failure.
int startInstaller(const Installer& installer, char* commandLine, pid_t& pid) {
    posix_spawn_file_actions_t actions;
    int error = ::posix_spawn_file_actions_init(&actions);
    if (error != 0) return error;
    error = ::posix_spawn_file_actions_addchdir_np(&actions, installer.folder);
    if (error == 0) {
        char* arguments[] = {commandLine, nullptr};
        error = ::posix_spawn(&pid, installer.program, &actions, nullptr, arguments, environ);
    }
    ::posix_spawn_file_actions_destroy(&actions);
    return error;
}

// The exit status as a shell gives it: a signal's death is 128 plus its number.
unsigned exitCodeOf(int status) {
    if (WIFEXITED(status)) return static_cast<unsigned>(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return 128u + static_cast<unsigned>(WTERMSIG(status));
    return static_cast<unsigned>(status);
}

} // namespace

int main() {
    using namespace launcher;
    // An inherited "ignore" would have the kernel reap the installer before we
    // can read its exit code.
    std::signal(SIGCHLD, SIG_DFL);

    std::fputws(kStartLine, stdout);
    const bool is64Bit = isSystem64Bit();
    std::fputws(is64Bit ? k64BitLine : k32BitLine, stdout);
    const Installer& installer = is64Bit ? kInstaller64 : kInstaller32;

    // posix_spawn takes writable argument strings.
    char* commandLine = ::strdup(installer.commandLine);
    if (!commandLine) {
        std::fputws(kOutOfMemoryLine, stdout);
        return 0;
    }

    // The installer shares our stdout: what we printed goes out before its lines.
    std::fflush(stdout);
    pid_t pid = 0;
    const int startError = startInstaller(installer, commandLine, pid);
    if (startError == 0) {
        std::fputws(kCreateSucceededLine, stdout);
        std::fflush(stdout);
        int status = 0;
        pid_t waited;
        do {
            waited = ::waitpid(pid, &status, 0);
        } while (waited == -1 && errno == EINTR);
        const int waitError = waited == -1 ? errno : 0;
        if (waitError != 0) {
            printError(kWaitCall, waitError);
            printError(kExitCodeCall, waitError);
        } else {
            std::fputws(kProcessFinishedLine, stdout);
            std::wprintf(kProcessExitCodeFormat, exitCodeOf(status));
        }
        // A Linux process's exit status is its main thread's.
        std::wprintf(kThreadExitCodeFormat, waitError != 0 ? 0u : exitCodeOf(status));
    } else {
        printError(kCreateProcessCall, startError);
        std::fputws(kNoProcessLine, stdout);
    }

    std::free(commandLine);
    return 0;
}
