#include "events/CatalogueFileChoice.h"

#include <wx/filefn.h>
#include <wx/filename.h>

namespace velyra {

wxString selectCatalogueFile(const wxString& interfaceCode) {
    const wxString own = interfaceCode + "_zeloptions.conf";
    const wxString candidates[] = {
        wxFileName("ZelOptions", own).GetFullPath(),
        wxFileName("ZelOptions", "en_zeloptions.conf").GetFullPath(),
        wxFileName(wxFileName("..", "ZelOptions").GetFullPath(), own).GetFullPath(),
    };
    for (const wxString& path : candidates)
        if (wxFileExists(path)) return path;
    return wxString();
}

} // namespace velyra
