#pragma once

#include <wx/string.h>

class wxConfigBase;

namespace velyra::central {

// Where this workstation's shared repository is: a PostgreSQL connection
// string kept in the program's settings. Empty: no shared repository (or,
// on the command line, the PG* environment).
class SharedServerSetting {
public:
    enum class Check { Ok, Malformed, CarriesPassword };

    static wxString Read(wxConfigBase* config);
    // Refuses a malformed string and one that carries a password: passwords
    // belong in ~/.pgpass or are asked for, never kept in the settings.
    static Check Write(wxConfigBase* config, const wxString& conninfo);
    static Check Validate(const wxString& conninfo);
};

} // namespace velyra::central
