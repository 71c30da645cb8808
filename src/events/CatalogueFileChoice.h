#pragma once

#include <wx/string.h>

namespace velyra {

// The event-catalogue file for an interface code, relative to the working
// directory: ZelOptions/<code>_zeloptions.conf, then ZelOptions/en_zeloptions.conf,
// then ../ZelOptions/<code>_zeloptions.conf. Empty when none exists.
wxString selectCatalogueFile(const wxString& interfaceCode);

} // namespace velyra
