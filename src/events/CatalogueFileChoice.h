#pragma once

#include <wx/string.h>

#include <vector>

namespace velyra {

// The event-catalogue file for an interface code, relative to the working
// directory: ZelOptions/<code>_zeloptions.conf, then ZelOptions/en_zeloptions.conf,
// then ../ZelOptions/<code>_zeloptions.conf. Empty when none exists.
wxString selectCatalogueFile(const wxString& interfaceCode);

// The same search over data folders in order ("" is the working directory, see
// ProgramFolders): the working directory as above, then in each further folder
// ZelOptions/<code>_zeloptions.conf and ZelOptions/en_zeloptions.conf. Every
// path looked at is appended to tried when it is given.
wxString selectCatalogueFile(const wxString& interfaceCode, const std::vector<wxString>& dataFolders,
                             std::vector<wxString>* tried = nullptr);

} // namespace velyra
