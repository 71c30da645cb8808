#include "storage/OldEventFile.h"

#include "storage/SafeReplaceFile.h"

#include <wx/ffile.h>
#include <wx/log.h>

namespace velyra {
namespace {

constexpr int kOldSectorSize = 512;
constexpr int kOldSectorHeader = 10;
constexpr int kOldSectorRecords = 500;

} // namespace

OldEvents UpgradeOldEventFile(const wxString& path) {
    wxFFile in;
    unsigned char sector[kOldSectorSize];
    wxFileOffset length = -1;
    {
        wxLogNull quiet;
        if (!in.Open(path, "rb")) return OldEvents::Failed;
        if (in.Read(sector, 2) < 2 || sector[0] != 0x11 || sector[1] != 0x11) return OldEvents::NotOld;
        length = in.Length();
    }
    wxLogMessage("Upgrading old evt file");
    if (length < 0 || length % kOldSectorSize != 0) return OldEvents::Invalid;

    wxLogNull quiet;
    if (!in.Seek(0)) return OldEvents::Failed;
    SafeReplaceFile out(path);
    while (in.Read(sector, kOldSectorSize) == static_cast<size_t>(kOldSectorSize))
        out.write(sector + kOldSectorHeader, kOldSectorRecords);
    if (in.Error()) return OldEvents::Failed;
    in.Close();
    return out.commit() ? OldEvents::Converted : OldEvents::Failed;
}

} // namespace velyra
