#pragma once

#include <wx/confbase.h>
#include <wx/string.h>

#include <memory>

namespace velyra {

// The per-user store of the password's salt and digest, named after the
// program: the registry on Windows, "$HOME/.<name>" elsewhere. The file is
// its owner's alone (0600), also one that an earlier version left readable
// to others.
std::unique_ptr<wxConfigBase> OpenPasswordStore(const wxString& programName);

} // namespace velyra
