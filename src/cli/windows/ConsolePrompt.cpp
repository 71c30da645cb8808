// The console of the process (CONIN$/CONOUT$), so that standard input stays
// free; echo is switched off for a hidden answer and always switched back,
// also when Ctrl+C ends the prompt (the console keeps its mode per handle,
// and a closed handle leaves the console as the program found it).
#include "cli/TerminalPrompt.h"

#include <windows.h>

namespace velyra::cli {

bool askOnTerminal(const std::string& prompt, bool hidden, std::string& answer) {
    HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE) return false;
    HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    DWORD savedMode = 0;
    if (out == INVALID_HANDLE_VALUE || !GetConsoleMode(in, &savedMode)) {
        if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
        CloseHandle(in);
        return false;
    }
    DWORD written = 0;
    bool ok = WriteConsoleA(out, prompt.data(), static_cast<DWORD>(prompt.size()), &written, nullptr) != 0;
    const DWORD mode = hidden ? (savedMode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) : savedMode;
    ok = ok && SetConsoleMode(in, mode | ENABLE_LINE_INPUT);
    // UTF-16 from the console, UTF-8 to the caller, as the terminal gives it on Linux.
    std::wstring typed;
    wchar_t c;
    DWORD got = 0;
    while (ok && ReadConsoleW(in, &c, 1, &got, nullptr) && got == 1 && c != L'\n') {
        if (c != L'\r') typed += c;
    }
    SetConsoleMode(in, savedMode);
    if (hidden) WriteConsoleA(out, "\r\n", 2, &written, nullptr);
    if (!typed.empty()) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, typed.data(), static_cast<int>(typed.size()), nullptr, 0,
                                             nullptr, nullptr);
        std::string utf8(static_cast<std::size_t>(size), '\0');
        WideCharToMultiByte(CP_UTF8, 0, typed.data(), static_cast<int>(typed.size()), utf8.data(), size, nullptr,
                            nullptr);
        answer += utf8;
    }
    CloseHandle(out);
    CloseHandle(in);
    return ok;
}

} // namespace velyra::cli
