#include "storage/ZipLinkEntries.h"

#include "storage/ZipDirectory.h"

namespace velyra {
namespace {

constexpr int kUnixHost = 3;
constexpr std::uint32_t kTypeMask = 0170000;
constexpr std::uint32_t kLinkType = 0120000;

} // namespace

std::set<std::string> FindZipLinkEntries(const wxString& archivePath) {
    std::set<std::string> links;
    for (const ZipDirectoryEntry& entry : ReadZipDirectory(archivePath))
        if (entry.host == kUnixHost && ((entry.externalAttributes >> 16) & kTypeMask) == kLinkType)
            links.insert(entry.name);
    return links;
}

} // namespace velyra
