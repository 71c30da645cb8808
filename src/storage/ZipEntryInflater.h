#pragma once

#include <wx/string.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

class wxZipEntry;
struct libdeflate_decompressor;

namespace velyra {

// Reads one entry of a zip archive whole, straight from the file: its
// compressed bytes at the offset the central directory gives, inflated by
// libdeflate in one go and checked against the directory's size and CRC.
// Takes only entries it can vouch for (stored or deflated, sizes known and
// at most the limit given, a local header that matches); for anything else
// it declines, and the caller reads the entry through its zip stream, whose
// verdicts stand. Holds at most two buffers of the limit.
class ZipEntryInflater {
public:
    explicit ZipEntryInflater(const wxString& archivePath);
    ~ZipEntryInflater();
    ZipEntryInflater(const ZipEntryInflater&) = delete;
    ZipEntryInflater& operator=(const ZipEntryInflater&) = delete;

    // The largest entry, packed or unpacked, taken whole.
    static constexpr std::uint64_t kLargestWhole = 16 * 1024 * 1024;

    // True with the entry's bytes in `out`; false when declined or damaged.
    bool read(const wxZipEntry& entry, std::vector<std::uint8_t>& out);

private:
    struct FileCloser {
        void operator()(std::FILE* file) const;
    };
    std::unique_ptr<std::FILE, FileCloser> file_;
    std::int64_t length_ = -1;
    libdeflate_decompressor* decompressor_ = nullptr;
    std::vector<std::uint8_t> packed_;
};

} // namespace velyra
