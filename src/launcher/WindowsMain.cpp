// Driver-install launcher, Windows: starts the driver-package installer that
// fits the processor width of the running Windows and waits for it. Built for
// the graphical subsystem, so its lines are seen only when stdout is redirected.
#include "LauncherTexts.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

namespace {

struct Installer {
    const wchar_t* commandLine;
    const wchar_t* folder;
};

// Relative: resolved against the launcher's current directory, the folder
// that holds "Drivers".
constexpr Installer kInstaller32{L"Drivers\\x86\\doinstx86.exe", L"Drivers\\x86"};
constexpr Installer kInstaller64{L"Drivers\\x64\\doinstx64.exe", L"Drivers\\x64"};

using GetSystemWow64DirectoryWFunction = UINT(WINAPI*)(LPWSTR, UINT);

// Looked up at run time: older 32-bit systems lack it and newer ones refuse the
// call, while a 32-bit launcher on a 64-bit system still sees the 64-bit system.
bool isSystem64Bit() {
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (!kernel) return false;
    const FARPROC found = GetProcAddress(kernel, "GetSystemWow64DirectoryW");
    if (!found) return false;
    // Through void(*)() so the compiler accepts the change of signature.
    const auto getSystemWow64Directory =
        reinterpret_cast<GetSystemWow64DirectoryWFunction>(reinterpret_cast<void (*)()>(found));
    WCHAR buffer[MAX_PATH];
    if (getSystemWow64Directory(buffer, MAX_PATH) != 0) return true;
    return GetLastError() != ERROR_CALL_NOT_IMPLEMENTED;
}

// Must be called right after the failing call, before anything can change the
// thread's last error.
void printError(const wchar_t* call) {
    const DWORD code = GetLastError();
    LPWSTR text = nullptr;
    // Inserts are ignored: some system texts (ERROR_BAD_EXE_FORMAT's "%1 is not
    // a valid Win32 application.") would otherwise read arguments that do not exist.
    const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    if (FormatMessageW(flags, nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                       reinterpret_cast<LPWSTR>(&text), 0, nullptr) == 0) {
        return;
    }
    std::wprintf(L"ERROR: %ls: 0x%X: %ls\n", call, static_cast<unsigned>(code), text);
    LocalFree(text);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace launcher;
    std::fputws(kStartLine, stdout);
    const bool is64Bit = isSystem64Bit();
    std::fputws(is64Bit ? k64BitLine : k32BitLine, stdout);
    const Installer& installer = is64Bit ? kInstaller64 : kInstaller32;

    // CreateProcessW may write into its command line, so it gets a copy.
    const SIZE_T bytes = (std::wcslen(installer.commandLine) + 1) * sizeof(wchar_t);
    const HANDLE heap = GetProcessHeap();
    auto* commandLine = heap ? static_cast<wchar_t*>(HeapAlloc(heap, 0, bytes)) : nullptr;
    if (!commandLine) {
        std::fputws(kOutOfMemoryLine, stdout);
        return 0;
    }
    std::memcpy(commandLine, installer.commandLine, bytes);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process{};
    // Lines so far are out before the installer runs, which may take minutes.
    std::fflush(stdout);
    if (CreateProcessW(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, installer.folder, &startup,
                       &process)) {
        std::fputws(kCreateSucceededLine, stdout);
    } else {
        printError(kCreateProcessCall);
    }

    if (process.hProcess) {
        std::fflush(stdout);
        if (WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0) {
            printError(kWaitCall);
        } else {
            std::fputws(kProcessFinishedLine, stdout);
        }
        DWORD exitCode = 0;
        if (GetExitCodeProcess(process.hProcess, &exitCode)) {
            std::wprintf(kProcessExitCodeFormat, static_cast<unsigned>(exitCode));
        } else {
            printError(kExitCodeCall);
        }
        // Unchecked read: the value printed stays 0 if it fails.
        DWORD threadExitCode = 0;
        GetExitCodeThread(process.hThread, &threadExitCode);
        std::wprintf(kThreadExitCodeFormat, static_cast<unsigned>(threadExitCode));
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    } else {
        std::fputws(kNoProcessLine, stdout);
    }

    HeapFree(heap, 0, commandLine);
    return 0;
}
