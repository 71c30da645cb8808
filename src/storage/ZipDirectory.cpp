/*
 * Finds the zip end record by scanning back from the end of the file, reads the central directory
 * it points to in one read, and walks its records into ZipDirectoryEntry values. Every length
 * taken from the file is checked against the bytes already read before it is used.
 */
#include "storage/ZipDirectory.h"
#include "storage/ZipFormat.h"

#include <wx/ffile.h>
#include <wx/log.h>

#include <algorithm>

namespace velyra {
namespace {

using zip::kCentralMagic;
using zip::kCentralSize;
using zip::kEndMagic;
using zip::kEndSize;
using zip::le16;
using zip::le32;
// A 16-bit comment length allows at most this many comment bytes after the end record.
constexpr std::size_t kLongestComment = 0xFFFF;
// A directory larger than this is no archive of records.
constexpr std::size_t kLongestDirectory = 64 * 1024 * 1024;


bool readAt(wxFFile& file, wxFileOffset at, std::size_t size, std::vector<std::uint8_t>& out) {
    out.resize(size);
    return file.Seek(at) && file.Read(out.data(), size) == size;
}

} // namespace

std::vector<ZipDirectoryEntry> ReadZipDirectory(const wxString& archivePath) {
    std::vector<ZipDirectoryEntry> entries;
    wxLogNull quiet;
    wxFFile file(archivePath, "rb");
    if (!file.IsOpened()) return entries;
    const wxFileOffset length = file.Length();
    if (length < static_cast<wxFileOffset>(kEndSize)) return entries;

    // The end record sits in the last 22 bytes plus at most a comment.
    const std::size_t tail = static_cast<std::size_t>(
        std::min<wxFileOffset>(length, static_cast<wxFileOffset>(kEndSize + kLongestComment)));
    std::vector<std::uint8_t> bytes;
    if (!readAt(file, length - static_cast<wxFileOffset>(tail), tail, bytes)) return entries;
    // Scans from the last position where a whole end record fits back to the start of the tail, so
    // the last signature wins. For a 22-byte file, end starts at 1 and only position 0 is tested.
    std::size_t end = tail - kEndSize + 1;
    while (end-- > 0)
        if (le32(&bytes[end]) == kEndMagic) break;
    // When no signature is found, the post-decrement leaves end wrapped to the largest size_t.
    if (end == static_cast<std::size_t>(-1)) return entries;
    const std::uint32_t directorySize = le32(&bytes[end + 12]);
    const std::uint32_t directoryOffset = le32(&bytes[end + 16]);
    // The sum is taken in wxFileOffset, so an offset near the 32-bit top cannot wrap, and a
    // directory that reaches past the file's end yields nothing.
    if (directorySize > kLongestDirectory || static_cast<wxFileOffset>(directoryOffset) + directorySize > length)
        return entries;
    std::vector<std::uint8_t> directory;
    if (!readAt(file, directoryOffset, directorySize, directory)) return entries;

    std::size_t at = 0;
    // Stops at the first record that lacks the signature or whose name, extra field and comment
    // would run past the directory.
    while (at + kCentralSize <= directory.size() && le32(&directory[at]) == kCentralMagic) {
        const std::uint8_t* record = &directory[at];
        const std::size_t nameLength = le16(record + 28);
        const std::size_t next = at + kCentralSize + nameLength + le16(record + 30) + le16(record + 32);
        if (next > directory.size()) break;
        ZipDirectoryEntry entry;
        // The high byte of the version-made-by field, which names the host system. The offsets
        // read here match where ZipArchiveWriter::finish() places each field.
        entry.host = record[5];
        entry.flags = le16(record + 8);
        entry.method = le16(record + 10);
        entry.crc = le32(record + 16);
        entry.packedSize = le32(record + 20);
        entry.size = le32(record + 24);
        entry.externalAttributes = le32(record + 38);
        entry.localOffset = le32(record + 42);
        entry.name.assign(reinterpret_cast<const char*>(record + kCentralSize), nameLength);
        entries.push_back(std::move(entry));
        at = next;
    }
    return entries;
}

} // namespace velyra
