#pragma once

#include "download/SectorReader.h"

#include <wx/ffile.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>

namespace velyra {

// One file of the HXU card, read a sector at a time by seeking, so a list
// build touches a few kilobytes of a 57 MiB file. Opened at construction;
// sectors are the file's complete 512-byte sectors from offset 0.
class CardFile : public SectorReader {
public:
    explicit CardFile(const wxString& path);

    bool exists() const { return open_; }
    // Bytes in the file; 0 when it does not exist.
    long long size() const { return size_; }
    std::int64_t sectorCount() const { return size_ / kSectorSize; }

    SectorRead readSector(std::int64_t sector, uint8_t* buffer) override;
    // `count` bytes from `offset`; false when they are not all there.
    bool readAt(long long offset, uint8_t* buffer, std::size_t count);
    // Up to `count` bytes from the start; how many there were.
    std::size_t readHead(uint8_t* buffer, std::size_t count);

private:
    wxFFile file_;
    bool open_ = false;
    long long size_ = 0;
};

} // namespace velyra
