#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

namespace velyra {

struct CommandLineOptions {
    wxString workDir; // empty: the program's own folder
    bool valid = true;
    wxString error;
};

// Accepts "--workdir DIR" and "--workdir=DIR".
// The first argument is the program itself.
CommandLineOptions parseCommandLine(const wxArrayString& argv);

} // namespace velyra
