/*
 * Reads zip entries whole: it checks the local header at the directory's offset, then copies
 * stored bytes or inflates deflated ones with libdeflate into a reusable Buffer and compares the
 * CRC. read() first looks among the entries workers inflated ahead, when the entry matches the
 * directory read at construction. Otherwise the caller's own Reader does the work. Workers and
 * caller share position_, next_, ahead_ and spare_ under mutex_, and changed_ wakes both sides on
 * each change.
 */
#include "storage/ZipEntryInflater.h"
#include "storage/ZipFormat.h"

#include "storage/ZipDirectory.h"

#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/zipstrm.h>

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <new>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

namespace velyra {
namespace {

using zip::kLocalMagic;
using zip::kLocalSize;
using zip::le16;
using zip::le32;
constexpr int kEncrypted = 1;
constexpr std::size_t kHugePage = 2 * 1024 * 1024;
// One huge page faults in at once where this many bytes of small pages take dozens of faults.
constexpr std::size_t kHugePageFrom = 128 * 1024;


bool readAt(std::FILE* file, std::int64_t at, void* into, std::size_t size) {
    return fseeko(file, static_cast<off_t>(at), SEEK_SET) == 0 && std::fread(into, 1, size, file) == size;
}

} // namespace

void ZipEntryInflater::FileCloser::operator()(std::FILE* file) const { std::fclose(file); }

// Every field must agree, the name included, before a read-ahead result is handed out for a
// wxZipEntry.
bool ZipEntryInflater::Described::operator==(const Described& other) const {
    return offset == other.offset && packedSize == other.packedSize && size == other.size && crc == other.crc &&
           method == other.method && flags == other.flags && name == other.name;
}

void ZipEntryInflater::Buffer::Release::operator()(std::uint8_t* bytes) const {
    if (alignment == 0) delete[] bytes;
    else ::operator delete(bytes, std::align_val_t(alignment));
}

std::uint8_t* ZipEntryInflater::Buffer::reserve(std::size_t size) {
    if (size <= capacity && bytes) return bytes.get();
    if (size < kHugePageFrom) {
        // A size of 0 still allocates 1 byte, so bytes is set and the next call with size 0 reuses
        // it.
        capacity = std::max<std::size_t>(size, 1);
        bytes = std::unique_ptr<std::uint8_t[], Release>(new std::uint8_t[capacity], Release{0});
        return bytes.get();
    }
    // Rounded up to whole huge pages and aligned to one: a 3 MiB entry takes 4 MiB.
    capacity = (size + kHugePage - 1) / kHugePage * kHugePage;
    bytes = std::unique_ptr<std::uint8_t[], Release>(
        static_cast<std::uint8_t*>(::operator new(capacity, std::align_val_t(kHugePage))), Release{kHugePage});
#ifdef MADV_HUGEPAGE
    madvise(bytes.get(), capacity, MADV_HUGEPAGE);
#endif
    return bytes.get();
}

ZipEntryInflater::Reader::Reader(const wxString& path)
    : file(wxFopen(path, "rb")), decompressor(libdeflate_alloc_decompressor()) {
    // length stays -1 when the file cannot be opened or measured, and inflate() then declines
    // every entry.
    if (file && fseeko(file.get(), 0, SEEK_END) == 0) length = ftello(file.get());
}

ZipEntryInflater::Reader::~Reader() { libdeflate_free_decompressor(decompressor); }

bool ZipEntryInflater::Reader::inflate(const Described& entry, Buffer& out) {
    if (!file || length < 0 || !decompressor) return false;
    // The -1 defaults of Described mean unknown, and an entry with flag bit 0 set (encrypted) is
    // never read here.
    if (entry.offset < 0 || entry.packedSize < 0 || entry.size < 0 || (entry.flags & kEncrypted) != 0) return false;
    if (static_cast<std::uint64_t>(entry.packedSize) > kLargestWhole ||
        static_cast<std::uint64_t>(entry.size) > kLargestWhole)
        return false;
    if (entry.method != wxZIP_METHOD_STORE && entry.method != wxZIP_METHOD_DEFLATE) return false;
    if (entry.method == wxZIP_METHOD_STORE && entry.packedSize != entry.size) return false;

    // The local header must be the one the directory describes: same name, same method.
    std::uint8_t local[kLocalSize];
    // Written as a subtraction so that a large offset cannot overflow the sum, as is the
    // packed-size check below.
    if (entry.offset > length - static_cast<std::int64_t>(kLocalSize) ||
        !readAt(file.get(), entry.offset, local, kLocalSize))
        return false;
    const std::uint32_t nameLength = le16(local + 26);
    const std::uint32_t extraLength = le16(local + 28);
    if (le32(local) != kLocalMagic || le16(local + 8) != static_cast<std::uint32_t>(entry.method) ||
        (le16(local + 6) & kEncrypted) != 0 || nameLength != entry.name.size())
        return false;
    // The local extra length may differ from the central one, so the data start is taken from the
    // local header.
    const std::int64_t dataStart = entry.offset + static_cast<std::int64_t>(kLocalSize + nameLength + extraLength);
    if (dataStart > length || entry.packedSize > length - dataStart) return false;
    std::string localName(nameLength, '\0');
    if (!readAt(file.get(), entry.offset + static_cast<std::int64_t>(kLocalSize), localName.data(), nameLength) ||
        localName != entry.name)
        return false;

    const std::size_t size = static_cast<std::size_t>(entry.size);
    std::uint8_t* bytes = out.reserve(size);
    if (entry.method == wxZIP_METHOD_STORE) {
        if (!readAt(file.get(), dataStart, bytes, size)) return false;
    } else {
        const std::size_t packedSize = static_cast<std::size_t>(entry.packedSize);
        std::uint8_t* in = packed.reserve(packedSize);
        if (!readAt(file.get(), dataStart, in, packedSize)) return false;
        // Succeeds only when the stream ends having filled exactly the size the directory states.
        if (libdeflate_deflate_decompress(decompressor, in, packedSize, bytes, size, nullptr) != LIBDEFLATE_SUCCESS)
            return false;
    }
    return libdeflate_crc32(0, bytes, size) == entry.crc;
}

ZipEntryInflater::Described ZipEntryInflater::describe(const wxZipEntry& entry) {
    Described d;
    d.offset = entry.GetOffset();
    d.packedSize = entry.GetCompressedSize();
    d.size = entry.GetSize();
    d.crc = entry.GetCrc();
    d.method = entry.GetMethod();
    d.flags = entry.GetFlags();
    d.name = std::string(entry.GetInternalName().utf8_str());
    return d;
}

// Without read-ahead, or when the archive cannot be opened, no workers start and read() always
// uses reader_.
ZipEntryInflater::ZipEntryInflater(const wxString& archivePath, bool readAhead) : reader_(archivePath) {
    if (!readAhead || !reader_.file) return;
    // The directory as the caller's zip stream should give it; an entry it
    // gives otherwise is read by the caller alone.
    for (const ZipDirectoryEntry& entry : ReadZipDirectory(archivePath)) {
        Described d;
        d.offset = static_cast<std::int64_t>(entry.localOffset);
        d.packedSize = static_cast<std::int64_t>(entry.packedSize);
        d.size = static_cast<std::int64_t>(entry.size);
        d.crc = entry.crc;
        d.method = static_cast<int>(entry.method);
        d.flags = static_cast<int>(entry.flags);
        d.name = entry.name;
        directory_.push_back(std::move(d));
    }
    if (directory_.empty()) return;
    // hardware_concurrency() may report 0, so the count is clamped to 1 or 2. Each worker gets its
    // own Reader, so file position, decompressor and packed buffer are never shared.
    const unsigned cores = std::max(1u, std::min(2u, std::thread::hardware_concurrency()));
    for (unsigned i = 0; i < cores; ++i) workerReaders_.push_back(std::make_unique<Reader>(archivePath));
    for (auto& reader : workerReaders_) workers_.emplace_back([this, &reader] { work(*reader); });
}

ZipEntryInflater::~ZipEntryInflater() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock so that a worker cannot miss it between testing its wait condition
        // and going to sleep.
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void ZipEntryInflater::work(Reader& reader) {
    for (;;) {
        std::size_t position;
        Buffer buffer;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] {
                // A worker takes entry next_ only while it is fewer than kAhead entries past the
                // caller. With position_ 5 and kAhead 3, entries 5 to 7 can be in flight or
                // waiting.
                return stopping_ || next_ >= directory_.size() || next_ < position_ + kAhead;
            });
            if (stopping_ || next_ >= directory_.size()) return;
            next_ = std::max(next_, position_);
            position = next_++;
            if (!spare_.empty()) {
                buffer = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        Ahead result;
        // Inflation runs without the lock, so the caller and the other worker carry on meanwhile.
        result.taken = reader.inflate(directory_[position], buffer);
        result.size = result.taken ? static_cast<std::size_t>(directory_[position].size) : 0;
        result.bytes = std::move(buffer);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // A result the caller has already passed is dropped, and its buffer is kept as a
            // spare.
            if (position >= position_) ahead_[position] = std::move(result);
            else spare_.push_back(std::move(result.bytes));
        }
        changed_.notify_all();
    }
}

void ZipEntryInflater::moveTo(std::size_t position) {
    if (workers_.empty()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only forward moves count. Results for skipped positions are released to spare_ so that
        // workers reuse their buffers.
        if (position <= position_) return;
        position_ = position;
        while (!ahead_.empty() && ahead_.begin()->first < position_) {
            spare_.push_back(std::move(ahead_.begin()->second.bytes));
            ahead_.erase(ahead_.begin());
        }
    }
    changed_.notify_all();
}

const std::uint8_t* ZipEntryInflater::read(const wxZipEntry& entry, std::size_t position) {
    size_ = 0;
    const Described described = describe(entry);
    // The read-ahead path is taken only when the stream's entry matches the directory entry at
    // that position. Any mismatch falls back to reader_.
    if (!workers_.empty() && position < directory_.size() && directory_[position] == described) {
        moveTo(position);
        std::unique_lock<std::mutex> lock(mutex_);
        if (position != position_) return nullptr; // the caller went back: never so in order
        // The result is either in flight already or the next one a worker takes, because next_
        // never falls behind position_.
        changed_.wait(lock, [&] { return ahead_.count(position) != 0; });
        Ahead& ready = ahead_[position];
        // A worker's declined or damaged result also gives null, and the caller then reads the
        // entry through its zip stream.
        if (!ready.taken) return nullptr;
        // The caller's buffer goes back to the worker; the entry's becomes the caller's.
        std::swap(out_, ready.bytes);
        size_ = ready.size;
        spare_.push_back(std::move(ready.bytes));
        ahead_.erase(position);
        return out_.bytes.get();
    }
    // The caller-side path runs the same checks as the workers, on the caller's thread, into out_.
    if (!reader_.inflate(described, out_)) return nullptr;
    size_ = static_cast<std::size_t>(described.size);
    return out_.bytes.get();
}

} // namespace velyra
