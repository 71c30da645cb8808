#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <vector>

namespace velyra {

struct CommandLineOptions {
    wxString workDir; // empty: the program's own folder
    std::vector<wxString> cardFolders; // --card DIR, tried first for the HXU card
    bool demo = false;                 // --demo: emulated devices instead of hardware
    bool valid = true;
    wxString error;
};

// Accepts "--workdir DIR" (or "--workdir=DIR"), "--card DIR", which may repeat, and "--demo".
// The first argument is the program itself.
CommandLineOptions parseCommandLine(const wxArrayString& argv);

} // namespace velyra
