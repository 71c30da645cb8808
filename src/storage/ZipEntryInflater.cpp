#include "storage/ZipEntryInflater.h"

#include <wx/zipstrm.h>

#include <libdeflate.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace velyra {
namespace {

constexpr std::uint32_t kLocalMagic = 0x04034b50;
constexpr std::size_t kLocalSize = 30;
constexpr std::uint16_t kEncrypted = 1;

std::uint32_t le16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t le32(const std::uint8_t* p) { return le16(p) | (le16(p + 2) << 16); }

bool readAt(std::FILE* file, std::int64_t at, void* into, std::size_t size) {
    return fseeko(file, static_cast<off_t>(at), SEEK_SET) == 0 && std::fread(into, 1, size, file) == size;
}

} // namespace

void ZipEntryInflater::FileCloser::operator()(std::FILE* file) const { std::fclose(file); }

ZipEntryInflater::ZipEntryInflater(const wxString& archivePath)
    : file_(std::fopen(archivePath.fn_str(), "rb")), decompressor_(libdeflate_alloc_decompressor()) {
    if (file_ && fseeko(file_.get(), 0, SEEK_END) == 0) length_ = ftello(file_.get());
}

ZipEntryInflater::~ZipEntryInflater() { libdeflate_free_decompressor(decompressor_); }

bool ZipEntryInflater::read(const wxZipEntry& entry, std::vector<std::uint8_t>& out) {
    if (!file_ || length_ < 0 || !decompressor_) return false;
    const std::int64_t offset = entry.GetOffset();
    const std::int64_t packedSize = entry.GetCompressedSize();
    const std::int64_t size = entry.GetSize();
    const int method = entry.GetMethod();
    if (offset < 0 || packedSize < 0 || size < 0 || (entry.GetFlags() & kEncrypted) != 0) return false;
    if (static_cast<std::uint64_t>(packedSize) > kLargestWhole || static_cast<std::uint64_t>(size) > kLargestWhole)
        return false;
    if (method != wxZIP_METHOD_STORE && method != wxZIP_METHOD_DEFLATE) return false;
    if (method == wxZIP_METHOD_STORE && packedSize != size) return false;

    // The local header must be the one the directory describes: same name, same method.
    std::uint8_t local[kLocalSize];
    if (offset > length_ - static_cast<std::int64_t>(kLocalSize) || !readAt(file_.get(), offset, local, kLocalSize))
        return false;
    const std::string name(entry.GetInternalName().utf8_str());
    const std::uint32_t nameLength = le16(local + 26);
    const std::uint32_t extraLength = le16(local + 28);
    if (le32(local) != kLocalMagic || le16(local + 8) != static_cast<std::uint32_t>(method) ||
        (le16(local + 6) & kEncrypted) != 0 || nameLength != name.size())
        return false;
    const std::int64_t dataStart = offset + static_cast<std::int64_t>(kLocalSize + nameLength + extraLength);
    if (dataStart > length_ || packedSize > length_ - dataStart) return false;
    std::string localName(nameLength, '\0');
    if (!readAt(file_.get(), offset + static_cast<std::int64_t>(kLocalSize), localName.data(), nameLength) ||
        localName != name)
        return false;

    out.resize(static_cast<std::size_t>(size));
    if (method == wxZIP_METHOD_STORE) {
        if (!readAt(file_.get(), dataStart, out.data(), out.size())) return false;
    } else {
        packed_.resize(static_cast<std::size_t>(packedSize));
        if (!readAt(file_.get(), dataStart, packed_.data(), packed_.size())) return false;
        // Succeeds only when the stream ends having filled exactly the size the directory states.
        if (libdeflate_deflate_decompress(decompressor_, packed_.data(), packed_.size(), out.data(), out.size(),
                                          nullptr) != LIBDEFLATE_SUCCESS)
            return false;
    }
    return libdeflate_crc32(0, out.data(), out.size()) == entry.GetCrc();
}

} // namespace velyra
