#pragma once

#include <wx/string.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velyra {

// One entry of a zip archive's central directory, its fields as stored.
struct ZipDirectoryEntry {
    std::string name; // the stored bytes, unconverted
    int host = 0;     // the system that made the entry: 3 is Unix
    std::uint32_t flags = 0, method = 0, crc = 0;
    std::uint64_t packedSize = 0, size = 0, localOffset = 0;
    std::uint32_t externalAttributes = 0;
};

// The central directory of a zip archive in its order, read in one go:
// bounded by the file's size, with every offset checked. The entries up to
// the first that does not fit; empty when the archive's end record or
// directory cannot be found.
std::vector<ZipDirectoryEntry> ReadZipDirectory(const wxString& archivePath);

} // namespace velyra
