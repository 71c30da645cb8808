#pragma once

#include <wx/string.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class wxZipEntry;
struct libdeflate_decompressor;

namespace velyra {

// Reads entries of a zip archive whole, straight from the file: the
// compressed bytes at the offset the central directory gives, inflated by
// libdeflate in one go and checked against the directory's size and CRC.
// Takes only entries it can vouch for (stored or deflated, sizes known and
// at most kLargestWhole, a local header that matches); for anything else it
// declines, and the caller reads the entry through its zip stream, whose
// verdicts stand.
//
// With read-ahead, worker threads (one per core, at most two) inflate the
// next entries of the directory while the caller writes and checks the
// current one; they stay at most kAhead entries ahead, so memory stays a
// few buffers of kLargestWhole.
class ZipEntryInflater {
public:
    explicit ZipEntryInflater(const wxString& archivePath, bool readAhead = false);
    ~ZipEntryInflater();
    ZipEntryInflater(const ZipEntryInflater&) = delete;
    ZipEntryInflater& operator=(const ZipEntryInflater&) = delete;

    // Buffers of this size, about five at most with read-ahead, keep a hostile
    // archive's import within tens of MB; ten minutes of voice is 2.4 MB.
    static constexpr std::uint64_t kLargestWhole = 8 * 1024 * 1024;
    static constexpr std::size_t kAhead = 3;

    // The caller is at the entry with this position in the directory: what
    // was read ahead of it is dropped.
    void moveTo(std::size_t position);
    // The bytes of the entry at this position (size() of them), valid until
    // the next call; null when declined or damaged.
    const std::uint8_t* read(const wxZipEntry& entry, std::size_t position);
    std::size_t size() const { return size_; }

private:
    // What an entry's reading needs to know, copied from the directory.
    struct Described {
        std::int64_t offset = -1, packedSize = -1, size = -1;
        std::uint32_t crc = 0;
        int method = -1, flags = 0;
        std::string name;
        bool operator==(const Described& other) const;
    };
    // Grown as needed, never cleared: the bytes are always overwritten whole.
    // Large ones are taken in whole huge pages where the system has them:
    // fresh memory costs a page fault per page touched, the bulk of an
    // import's time where faults are slow.
    struct Buffer {
        struct Release {
            std::size_t alignment; // 0: taken with new[]
            void operator()(std::uint8_t* bytes) const;
        };
        std::unique_ptr<std::uint8_t[], Release> bytes;
        std::size_t capacity = 0;
        std::uint8_t* reserve(std::size_t size);
    };
    struct FileCloser {
        void operator()(std::FILE* file) const;
    };
    // One reader of the file: the caller's, and the worker's own.
    struct Reader {
        explicit Reader(const wxString& path);
        ~Reader();
        bool inflate(const Described& entry, Buffer& out);
        std::unique_ptr<std::FILE, FileCloser> file;
        std::int64_t length = -1;
        libdeflate_decompressor* decompressor = nullptr;
        Buffer packed;
    };
    struct Ahead {
        bool taken = false;
        Buffer bytes;
        std::size_t size = 0;
    };

    static Described describe(const wxZipEntry& entry);
    void work(Reader& reader);

    Reader reader_;
    Buffer out_;
    std::size_t size_ = 0;

    std::vector<Described> directory_;
    std::vector<std::unique_ptr<Reader>> workerReaders_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t position_ = 0; // where the caller is
    std::size_t next_ = 0;     // what the worker reads next
    std::map<std::size_t, Ahead> ahead_;
    std::vector<Buffer> spare_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

} // namespace velyra
