// The launcher's progress texts, shared by its Windows and Linux mains so both
// print the same lines. Pure data: nothing of the main program is used here.
#pragma once

namespace launcher {

inline constexpr const wchar_t* kStartLine = L"Running dpinst depending on the underlying platform\n";
inline constexpr const wchar_t* k64BitLine = L"We are on a 64 bit OS.\n";
inline constexpr const wchar_t* k32BitLine = L"We are on a 32 bit OS.\n";
inline constexpr const wchar_t* kOutOfMemoryLine = L"Out of memory.\n";
inline constexpr const wchar_t* kCreateSucceededLine = L"CreateProcess succeeded\n";
inline constexpr const wchar_t* kProcessFinishedLine = L"Process finished.\n";
inline constexpr const wchar_t* kProcessExitCodeFormat = L"Process exit code = 0x%X\n";
inline constexpr const wchar_t* kThreadExitCodeFormat = L"Thread exit code = 0x%X\n";
inline constexpr const wchar_t* kNoProcessLine = L"No process created\n";

// Names of the failing calls in error lines.
inline constexpr const wchar_t* kCreateProcessCall = L"CreateProcess()";
inline constexpr const wchar_t* kWaitCall = L"WaitForSingleObject";
inline constexpr const wchar_t* kExitCodeCall = L"GetExitCodeProcess()";

} // namespace launcher
