#pragma once

#include <wx/datetime.h>
#include <wx/file.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velyra {

// One entry's data as it goes into the archive: already deflated (raw
// deflate, method 8) or stored as it is (method 0).
struct ZipEntryData {
    bool deflated = false;
    std::uint32_t crc = 0;
    std::uint64_t size = 0; // uncompressed
    std::vector<std::uint8_t> bytes;
};

// Writes a standard zip archive to an open file, entry by entry in the
// order given, then the central directory. The entries carry their sizes
// in the local header (no data descriptors), as the toolkit's writer does;
// Zip64 records are added only where offsets or the entry count need them.
// Entries are compressed elsewhere (in parallel) or streamed through zlib
// here when too large to hold whole.
class ZipArchiveWriter {
public:
    // zip64From: the first offset (and entry count) that needs Zip64
    // records; only tests lower it.
    explicit ZipArchiveWriter(wxFile& file, std::uint64_t zip64From = 0xFFFFFFFFu);

    bool add(const wxString& name, const wxDateTime& when, const ZipEntryData& data);
    // Deflates the file at this level while copying it, for files too large
    // to hold in memory.
    bool addFileStreamed(const wxString& name, const wxDateTime& when, const wxString& path, int level);
    // The central directory and end records; false when any write failed.
    bool finish();

private:
    struct Central {
        std::string name;
        std::uint16_t method;
        std::uint16_t flags;
        std::uint32_t dosTime;
        std::uint32_t crc;
        std::uint64_t compressed;
        std::uint64_t size;
        std::uint64_t offset;
    };

    bool writeLocalHeader(const Central& entry);
    bool write(const void* data, std::size_t size);
    bool flush();

    wxFile& file_;
    std::uint64_t zip64From_;
    std::uint64_t position_ = 0;
    std::string pending_; // small records gathered into larger writes
    std::vector<Central> entries_;
    bool failed_ = false;
};

} // namespace velyra
