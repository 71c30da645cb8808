#include "download/CardFile.h"

#include <wx/filefn.h>
#include <wx/log.h>

namespace velyra {

CardFile::CardFile(const wxString& path) {
    if (!wxFileExists(path)) return;
    wxLogNull quiet; // a file that cannot be opened counts as missing; callers report it
    open_ = file_.Open(path, "rb");
    if (open_) size_ = static_cast<long long>(file_.Length());
    if (size_ < 0) size_ = 0;
}

bool CardFile::readAt(long long offset, uint8_t* buffer, std::size_t count) {
    if (!open_ || offset < 0 || offset + static_cast<long long>(count) > size_) return false;
    wxLogNull quiet;
    if (!file_.Seek(static_cast<wxFileOffset>(offset))) return false;
    return file_.Read(buffer, count) == count;
}

SectorRead CardFile::readSector(std::int64_t sector, uint8_t* buffer) {
    if (!open_) return SectorRead::Missing;
    if (sector < 0 || sector >= sectorCount()) return SectorRead::BeyondEnd;
    return readAt(sector * kSectorSize, buffer, kSectorSize) ? SectorRead::Ok
                                                                                      : SectorRead::Failed;
}

std::size_t CardFile::readHead(uint8_t* buffer, std::size_t count) {
    if (!open_) return 0;
    const std::size_t available = size_ < static_cast<long long>(count) ? static_cast<std::size_t>(size_) : count;
    return readAt(0, buffer, available) ? available : 0;
}

} // namespace velyra
