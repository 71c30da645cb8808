#include "storage/ZipLinkEntries.h"

#include <wx/ffile.h>
#include <wx/log.h>

#include <cstdint>
#include <vector>

namespace velyra {
namespace {

constexpr uint32_t kEndMagic = 0x06054b50;
constexpr uint32_t kCentralMagic = 0x02014b50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLongestComment = 0xFFFF;
// A directory larger than this is no archive of records.
constexpr std::size_t kLongestDirectory = 64 * 1024 * 1024;
constexpr int kUnixHost = 3;
constexpr uint32_t kTypeMask = 0170000;
constexpr uint32_t kLinkType = 0120000;

uint32_t le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t le32(const uint8_t* p) { return le16(p) | (le16(p + 2) << 16); }

bool readAt(wxFFile& file, wxFileOffset at, std::size_t size, std::vector<uint8_t>& out) {
    out.resize(size);
    return file.Seek(at) && file.Read(out.data(), size) == size;
}

} // namespace

std::set<std::string> FindZipLinkEntries(const wxString& archivePath) {
    std::set<std::string> links;
    wxLogNull quiet;
    wxFFile file(archivePath, "rb");
    if (!file.IsOpened()) return links;
    const wxFileOffset length = file.Length();
    if (length < static_cast<wxFileOffset>(kEndSize)) return links;

    // The end record sits in the last 22 bytes plus at most a comment.
    const std::size_t tail = static_cast<std::size_t>(
        std::min<wxFileOffset>(length, static_cast<wxFileOffset>(kEndSize + kLongestComment)));
    std::vector<uint8_t> bytes;
    if (!readAt(file, length - static_cast<wxFileOffset>(tail), tail, bytes)) return links;
    std::size_t end = tail - kEndSize + 1;
    while (end-- > 0)
        if (le32(&bytes[end]) == kEndMagic) break;
    if (end == static_cast<std::size_t>(-1)) return links;
    const uint32_t directorySize = le32(&bytes[end + 12]);
    const uint32_t directoryOffset = le32(&bytes[end + 16]);
    if (directorySize > kLongestDirectory ||
        static_cast<wxFileOffset>(directoryOffset) + directorySize > length)
        return links;
    std::vector<uint8_t> directory;
    if (!readAt(file, directoryOffset, directorySize, directory)) return links;

    std::size_t at = 0;
    while (at + kCentralSize <= directory.size() && le32(&directory[at]) == kCentralMagic) {
        const uint8_t* entry = &directory[at];
        const std::size_t nameLength = le16(entry + 28);
        const std::size_t next = at + kCentralSize + nameLength + le16(entry + 30) + le16(entry + 32);
        if (next > directory.size()) break;
        const int host = entry[5];
        const uint32_t mode = le32(entry + 38) >> 16;
        if (host == kUnixHost && (mode & kTypeMask) == kLinkType)
            links.emplace(reinterpret_cast<const char*>(entry + kCentralSize), nameLength);
        at = next;
    }
    return links;
}

} // namespace velyra
