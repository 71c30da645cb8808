/*
 * Builds a zip archive by sending each entry's local header and data through a small gathering
 * buffer, keeping a Central entry for each, and writing the central directory and end records in
 * finish(). position_ counts every byte handed to write(), flushed or not, so it gives each
 * entry's offset and the directory's start. Once a write or size check fails, failed_ stays set,
 * and every later write, and so finish(), returns false. Streamed entries go out with zero sums
 * first, and those sums are written in place once the whole file is deflated.
 */
#include "storage/ZipArchiveWriter.h"
#include "storage/ZipFormat.h"

#include <wx/ffile.h>
#include <wx/log.h>

#include <zlib.h>

#include <memory>

namespace velyra {
namespace {

using zip::kCentralMagic;
using zip::kEndMagic;
using zip::kLocalMagic;
using zip::kZip64EndMagic;
using zip::kZip64LocatorMagic;
constexpr std::uint16_t kZip64ExtraId = 0x0001;
constexpr std::uint16_t kVersion20 = 20; // deflate
constexpr std::uint16_t kVersion45 = 45; // Zip64
constexpr std::uint16_t kUtf8Name = 1u << 11;
// All-ones 32- and 16-bit values, which in a 32-bit or 16-bit field send readers to the Zip64
// records, so a size equal to k32 is refused as well.
constexpr std::uint32_t k32 = 0xFFFFFFFFu;
constexpr std::uint16_t k16 = 0xFFFFu;
// Writes smaller than kGather collect in pending_ before reaching the file, and streamed input and
// output move in kStreamChunk blocks.
constexpr std::size_t kGather = 256 * 1024;
constexpr std::size_t kStreamChunk = 1024 * 1024;

void put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void put64(std::string& out, std::uint64_t v) {
    put32(out, static_cast<std::uint32_t>(v & k32));
    put32(out, static_cast<std::uint32_t>(v >> 32));
}

std::uint16_t nameFlags(const std::string& name) {
    for (unsigned char c : name)
        if (c >= 0x80) return kUtf8Name;
    return 0;
}

} // namespace

ZipArchiveWriter::ZipArchiveWriter(wxFile& file, std::uint64_t zip64From) : file_(file), zip64From_(zip64From) {}

bool ZipArchiveWriter::write(const void* data, std::size_t size) {
    if (failed_) return false;
    // With 200 KiB pending, a 10 KiB write is appended. A 100 KiB write first flushes the 200 KiB
    // and is then appended. A 300 KiB write flushes and goes straight to the file, so the order on
    // disk is kept.
    if (pending_.size() + size <= kGather) {
        pending_.append(static_cast<const char*>(data), size);
    } else {
        if (!flush()) return false;
        if (size >= kGather) {
            wxLogNull quiet;
            if (file_.Write(data, size) != size) failed_ = true;
        } else {
            pending_.append(static_cast<const char*>(data), size);
        }
    }
    // Advanced by the full size, so once pending_ is flushed it equals the file offset of the next
    // byte.
    position_ += size;
    return !failed_;
}

bool ZipArchiveWriter::flush() {
    if (failed_) return false;
    if (pending_.empty()) return true;
    wxLogNull quiet;
    if (file_.Write(pending_.data(), pending_.size()) != pending_.size()) failed_ = true;
    pending_.clear();
    return !failed_;
}

bool ZipArchiveWriter::writeLocalHeader(const Central& entry) {
    // Local sizes are 32-bit: an entry that does not fit is refused by the callers.
    std::string header;
    put32(header, kLocalMagic);
    put16(header, kVersion20);
    put16(header, entry.flags);
    put16(header, entry.method);
    put32(header, entry.dosTime);
    // The CRC starts at byte 14 of the header (magic 4, version 2, flags 2, method 2, DOS time 4),
    // which is where addFileStreamed() later writes its sums.
    put32(header, entry.crc);
    put32(header, static_cast<std::uint32_t>(entry.compressed));
    put32(header, static_cast<std::uint32_t>(entry.size));
    put16(header, static_cast<std::uint32_t>(entry.name.size()));
    put16(header, 0);
    header += entry.name;
    return write(header.data(), header.size());
}

bool ZipArchiveWriter::add(const wxString& name, const wxDateTime& when, const ZipEntryData& data) {
    Central entry;
    entry.name = std::string(name.utf8_str());
    entry.method = data.deflated ? 8 : 0;
    entry.flags = nameFlags(entry.name);
    entry.dosTime = static_cast<std::uint32_t>(when.GetAsDOS());
    entry.crc = data.crc;
    entry.compressed = data.bytes.size();
    entry.size = data.size;
    entry.offset = position_;
    // A name over 65535 bytes does not fit its 16-bit length, and sizes at or above k32 would need
    // Zip64 fields. Either one marks the whole writer failed, not only this entry.
    if (entry.name.size() > k16 || entry.compressed >= k32 || entry.size >= k32) return failed_ = true, false;
    // Written out with the entry, so that a failing write is laid at this entry's door.
    if (!writeLocalHeader(entry) || !write(data.bytes.data(), data.bytes.size()) || !flush()) return false;
    entries_.push_back(std::move(entry));
    return true;
}

bool ZipArchiveWriter::addFileStreamed(const wxString& name, const wxDateTime& when, const wxString& path,
                                       int level) {
    wxLogNull quiet;
    // An input that cannot be opened returns false without setting failed_, so the archive can go
    // on with other entries.
    wxFFile in(path, "rb");
    if (!in.IsOpened()) return false;
    Central entry;
    entry.name = std::string(name.utf8_str());
    entry.method = 8;
    entry.flags = nameFlags(entry.name);
    entry.dosTime = static_cast<std::uint32_t>(when.GetAsDOS());
    entry.crc = 0;
    entry.compressed = 0;
    entry.size = 0;
    entry.offset = position_;
    // The header goes out with zero CRC and sizes and is flushed now, so it is already on disk
    // when the sums are written over it below.
    if (entry.name.size() > k16 || !writeLocalHeader(entry) || !flush()) return failed_ = true, false;

    z_stream z{};
    // Negative window bits give raw deflate, with no zlib header or trailer, which is what method
    // 8 stores.
    if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return failed_ = true, false;
    std::unique_ptr<z_stream, int (*)(z_stream*)> end(&z, deflateEnd);
    std::vector<unsigned char> input(kStreamChunk), output(kStreamChunk);
    uLong crc = crc32(0, Z_NULL, 0);
    for (bool last = false; !last;) {
        const size_t got = in.Read(input.data(), input.size());
        if (in.Error()) return failed_ = true, false;
        // A short read marks the end of the file. A file whose size is a multiple of kStreamChunk
        // ends with a read of 0 bytes, which still gets Z_FINISH.
        last = got < input.size();
        crc = crc32(crc, input.data(), static_cast<uInt>(got));
        entry.size += got;
        z.next_in = input.data();
        z.avail_in = static_cast<uInt>(got);
        // A completely filled output block may leave more output pending, so deflate runs again
        // until it leaves room, and with Z_FINISH this drains the end of the stream.
        do {
            z.next_out = output.data();
            z.avail_out = static_cast<uInt>(output.size());
            if (deflate(&z, last ? Z_FINISH : Z_NO_FLUSH) == Z_STREAM_ERROR) return failed_ = true, false;
            const std::size_t made = output.size() - z.avail_out;
            entry.compressed += made;
            if (!write(output.data(), made)) return false;
        } while (z.avail_out == 0);
    }
    if (entry.compressed >= k32 || entry.size >= k32) return failed_ = true, false;
    entry.crc = static_cast<std::uint32_t>(crc);

    // The sizes go into the local header once known, as a seeking writer does.
    std::string sums;
    put32(sums, entry.crc);
    put32(sums, static_cast<std::uint32_t>(entry.compressed));
    put32(sums, static_cast<std::uint32_t>(entry.size));
    // Pending bytes are flushed first so the seek cannot overtake them. After the sums are
    // written, the file returns to position_, where the next entry or the directory continues.
    if (!flush() || file_.Seek(static_cast<wxFileOffset>(entry.offset + 14)) == wxInvalidOffset ||
        file_.Write(sums.data(), sums.size()) != sums.size() ||
        file_.Seek(static_cast<wxFileOffset>(position_)) == wxInvalidOffset)
        return failed_ = true, false;
    entries_.push_back(std::move(entry));
    return true;
}

bool ZipArchiveWriter::finish() {
    const std::uint64_t directoryStart = position_;
    for (const Central& entry : entries_) {
        // With the default zip64From_ of 0xFFFFFFFF, an entry at offset 5 GiB gets version 45,
        // 0xFFFFFFFF as its offset, and a 12-byte extra field (2 ID, 2 length, 8 offset) holding
        // the real offset.
        const bool farOffset = entry.offset >= zip64From_;
        std::string record;
        put32(record, kCentralMagic);
        put16(record, farOffset ? kVersion45 : kVersion20); // made by: MS-DOS host, as the toolkit writes
        put16(record, farOffset ? kVersion45 : kVersion20);
        put16(record, entry.flags);
        put16(record, entry.method);
        put32(record, entry.dosTime);
        put32(record, entry.crc);
        put32(record, static_cast<std::uint32_t>(entry.compressed));
        put32(record, static_cast<std::uint32_t>(entry.size));
        put16(record, static_cast<std::uint32_t>(entry.name.size()));
        put16(record, farOffset ? 12 : 0); // extra field
        put16(record, 0);                  // comment
        put16(record, 0);                  // disk
        put16(record, 0);                  // internal attributes
        put32(record, 0);                  // external attributes
        put32(record, farOffset ? k32 : static_cast<std::uint32_t>(entry.offset));
        record += entry.name;
        if (farOffset) {
            put16(record, kZip64ExtraId);
            put16(record, 8);
            put64(record, entry.offset);
        }
        if (!write(record.data(), record.size())) return false;
    }
    const std::uint64_t directorySize = position_ - directoryStart;
    const std::uint64_t count = entries_.size();
    const bool zip64 = directoryStart >= zip64From_ || directorySize >= zip64From_ || count >= k16 ||
                       count >= zip64From_;
    std::string end;
    if (zip64) {
        const std::uint64_t zip64End = position_;
        put32(end, kZip64EndMagic);
        // The 44 bytes are two versions (4), two disk numbers (8), two counts (16), and the
        // directory size and offset (16).
        put64(end, 44); // size of the rest of this record
        put16(end, kVersion45);
        put16(end, kVersion45);
        put32(end, 0);
        put32(end, 0);
        put64(end, count);
        put64(end, count);
        put64(end, directorySize);
        put64(end, directoryStart);
        put32(end, kZip64LocatorMagic);
        put32(end, 0);
        put64(end, zip64End);
        put32(end, 1);
    }
    put32(end, kEndMagic);
    put16(end, 0);
    put16(end, 0);
    // With Zip64, the 16- and 32-bit fields are saturated so that readers take the values from the
    // Zip64 record.
    put16(end, zip64 ? k16 : static_cast<std::uint32_t>(count));
    put16(end, zip64 ? k16 : static_cast<std::uint32_t>(count));
    put32(end, zip64 ? k32 : static_cast<std::uint32_t>(directorySize));
    put32(end, zip64 ? k32 : static_cast<std::uint32_t>(directoryStart));
    put16(end, 0);
    return write(end.data(), end.size()) && flush();
}

} // namespace velyra
