#pragma once

#include "storage/ZipArchiveWriter.h"

#include <wx/string.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace velyra {

// Reads and deflates files (libdeflate, whole buffers) on worker threads, a
// few entries ahead of the caller, who takes them in their order. A file
// deflate cannot shrink is handed back stored; a file larger than a whole
// buffer may be is left to the caller to stream. Memory stays bounded by
// the entries in flight: workers plus the read-ahead window.
class ParallelDeflate {
public:
    enum class Outcome { Ready, TooLargeToHold, Unreadable };
    struct Result {
        Outcome outcome = Outcome::Unreadable;
        ZipEntryData data;
    };

    static constexpr std::uint64_t kLargestWhole = 16 * 1024 * 1024;

    ParallelDeflate(const std::vector<wxString>& paths, int level);
    // Stops the workers; entries not taken are dropped.
    ~ParallelDeflate();
    ParallelDeflate(const ParallelDeflate&) = delete;
    ParallelDeflate& operator=(const ParallelDeflate&) = delete;

    // The next file's result, in the order given; waits for it.
    Result next();

    // Deflates bytes held in memory in the calling thread.
    static ZipEntryData deflateBytes(const void* data, std::size_t size, int level);

private:
    void work();

    std::vector<std::filesystem::path> paths_; // file-system names, made before any worker starts
    int level_;
    std::vector<Result> results_;
    std::vector<bool> done_;
    std::size_t handedOut_ = 0; // next index a worker takes
    std::size_t taken_ = 0;     // next index the caller takes
    std::size_t window_;
    bool stopping_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::thread> workers_;
};

} // namespace velyra
