#pragma once

#include <wx/string.h>

#include <vector>

namespace velyra {

// Where the program's files are. The user's files (repository, records index,
// language choice, log) live in the working folder. Read-only data (the event
// catalogues in "ZelOptions", the translations in "Languages") is looked up in
// the working folder first, then beside the program, then in the installed data
// folder "<program folder>/../share/velyra", so a fresh working folder needs
// nothing copied into it.

// The absolute folder of the running executable.
wxString runningProgramFolder();

// The data folders in look-up order: "" (the working folder, paths stay
// relative to it), the program folder, and the installed data folder.
std::vector<wxString> dataFolders(const wxString& programFolder);

// The working folder when none is named. A program with its catalogues beside
// it (a build or unpacked folder) works in its own folder; an installed one in
// $XDG_DATA_HOME/velyra, or ~/.local/share/velyra when that is unset or not absolute.
wxString defaultWorkingFolder(const wxString& programFolder, const wxString& xdgDataHome, const wxString& home);

// On Windows: the program's own folder, unless it is installed under one of
// the Program Files folders, which users cannot write; then
// "<localAppData>\Velyra". Folders compare without regard to case or to the
// way they are spelt (slashes, a trailing separator).
wxString windowsWorkingFolder(const wxString& programFolder, const std::vector<wxString>& programFilesFolders,
                              const wxString& localAppData);

// The working folder from this process's environment: the first rule on
// Linux, the Windows rule on Windows.
wxString defaultWorkingFolder(const wxString& programFolder);

// Paths joined for a log line.
wxString joinPaths(const std::vector<wxString>& paths);

} // namespace velyra
