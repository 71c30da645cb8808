#include "storage/RecordFiles.h"

#include "storage/WfdbWrapper.h"

#include <wx/filefn.h>
#include <wx/filename.h>

namespace velyra {

bool RemoveRecordFiles(const wxString& key) {
    WfdbWrapper wrapper;
    const wxString header = wrapper.findFile("header", key);
    if (header.empty()) return false;
    if (!wxFileExists(header)) return true;
    wxRemoveFile(header);
    wxFileName sibling(header);
    for (const char* extension : {"dat", "evt", "au"}) {
        sibling.SetExt(extension);
        if (sibling.FileExists()) wxRemoveFile(sibling.GetFullPath());
    }
    return true;
}

} // namespace velyra
