#include "security/PasswordStore.h"

#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

namespace velyra {

std::unique_ptr<wxConfigBase> OpenPasswordStore(const wxString& programName) {
    auto store = std::make_unique<wxConfig>(programName);
    if (auto* file = dynamic_cast<wxFileConfig*>(store.get())) {
        // The digest of a short password is quickly guessed by whoever can read it.
        file->SetUmask(0077);
        const wxString path = wxFileConfig::GetLocalFileName(programName);
        if (wxFileExists(path)) {
            bool restricted;
            {
                wxLogNull quiet;
                restricted = wxFileName(path).SetPermissions(wxPOSIX_USER_READ | wxPOSIX_USER_WRITE);
            }
            if (!restricted) wxLogWarning("Couldn't make %s readable by its owner only", path);
        }
    }
    return store;
}

} // namespace velyra
