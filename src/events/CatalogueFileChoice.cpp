#include "events/CatalogueFileChoice.h"

#include <wx/filefn.h>
#include <wx/filename.h>

namespace velyra {
namespace {

wxString inFolder(const wxString& folder, const wxString& file) {
    const wxString relative = wxFileName("ZelOptions", file).GetFullPath();
    return folder.empty() ? relative : folder + wxFILE_SEP_PATH + relative;
}

} // namespace

wxString selectCatalogueFile(const wxString& interfaceCode) {
    return selectCatalogueFile(interfaceCode, {wxString()});
}

wxString selectCatalogueFile(const wxString& interfaceCode, const std::vector<wxString>& dataFolders,
                             std::vector<wxString>* tried) {
    const wxString own = interfaceCode + "_zeloptions.conf";
    for (const wxString& folder : dataFolders) {
        std::vector<wxString> candidates = {inFolder(folder, own), inFolder(folder, "en_zeloptions.conf")};
        // The parent's copy is a convention of the working folder only, and
        // the English file is not tried there.
        if (folder.empty()) candidates.push_back(wxFileName(wxFileName("..", "ZelOptions").GetFullPath(), own).GetFullPath());
        for (const wxString& path : candidates) {
            if (tried) tried->push_back(path);
            if (wxFileExists(path)) return path;
        }
    }
    return wxString();
}

} // namespace velyra
