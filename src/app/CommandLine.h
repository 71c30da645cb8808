#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <vector>

namespace velyra {

struct CommandLineOptions {
    wxString workDir; // empty: the program's own folder
    std::vector<wxString> cardFolders; // --card DIR, tried first for the HXU card
    bool valid = true;
    wxString error;
};

// Accepts "--workdir DIR" (or "--workdir=DIR") and "--card DIR", which may repeat.
// The first argument is the program itself.
CommandLineOptions parseCommandLine(const wxArrayString& argv);

} // namespace velyra
