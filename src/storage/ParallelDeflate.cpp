#include "storage/ParallelDeflate.h"

#include "storage/FilesystemPath.h"

#include <libdeflate.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <system_error>

namespace velyra {
namespace {

using Compressor = std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)>;

Compressor makeCompressor(int level) { return Compressor(libdeflate_alloc_compressor(level), libdeflate_free_compressor); }

ZipEntryData deflateWith(libdeflate_compressor* compressor, std::vector<std::uint8_t>&& bytes) {
    ZipEntryData data;
    data.size = bytes.size();
    data.crc = libdeflate_crc32(0, bytes.data(), bytes.size());
    if (compressor && !bytes.empty()) {
        // Only output smaller than the input is kept: otherwise the entry is stored.
        std::vector<std::uint8_t> packed(bytes.size() - 1);
        const std::size_t made =
            libdeflate_deflate_compress(compressor, bytes.data(), bytes.size(), packed.data(), packed.size());
        if (made > 0) {
            packed.resize(made);
            data.deflated = true;
            data.bytes = std::move(packed);
            return data;
        }
    }
    data.bytes = std::move(bytes);
    return data;
}

// The whole file, unless it is larger than a whole buffer may be.
ParallelDeflate::Outcome readWhole(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return ParallelDeflate::Outcome::Unreadable;
    // Sized by the length seen now, read to the end whatever it is then.
    std::error_code error;
    const std::uintmax_t seen = std::filesystem::file_size(path, error);
    const std::size_t expected =
        error ? 0 : static_cast<std::size_t>(std::min<std::uintmax_t>(seen, ParallelDeflate::kLargestWhole));
    bytes.resize(std::min<std::size_t>(expected + 1, ParallelDeflate::kLargestWhole));
    std::size_t have = 0;
    for (;;) {
        file.read(reinterpret_cast<char*>(bytes.data() + have), static_cast<std::streamsize>(bytes.size() - have));
        have += static_cast<std::size_t>(file.gcount());
        if (have < bytes.size()) break;
        if (bytes.size() >= ParallelDeflate::kLargestWhole) return ParallelDeflate::Outcome::TooLargeToHold;
        bytes.resize(std::min<std::size_t>(bytes.size() * 2, ParallelDeflate::kLargestWhole));
    }
    if (file.bad()) return ParallelDeflate::Outcome::Unreadable;
    bytes.resize(have);
    return ParallelDeflate::Outcome::Ready;
}

} // namespace

ParallelDeflate::ParallelDeflate(const std::vector<wxString>& paths, int level)
    : level_(level), results_(paths.size()), done_(paths.size(), false) {
    for (const wxString& path : paths) paths_.push_back(toFilesystemPath(path));
    const unsigned cores = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    window_ = cores + 2;
    for (unsigned i = 0; i < cores && i < paths_.size(); ++i) workers_.emplace_back([this] { work(); });
}

ParallelDeflate::~ParallelDeflate() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void ParallelDeflate::work() {
    Compressor compressor = makeCompressor(level_);
    for (;;) {
        std::size_t index;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] {
                return stopping_ || handedOut_ >= paths_.size() || handedOut_ < taken_ + window_;
            });
            if (stopping_ || handedOut_ >= paths_.size()) return;
            index = handedOut_++;
        }
        Result result;
        std::vector<std::uint8_t> bytes;
        result.outcome = readWhole(paths_[index], bytes);
        if (result.outcome == Outcome::Ready) result.data = deflateWith(compressor.get(), std::move(bytes));
        {
            std::lock_guard<std::mutex> lock(mutex_);
            results_[index] = std::move(result);
            done_[index] = true;
        }
        changed_.notify_all();
    }
}

ParallelDeflate::Result ParallelDeflate::next() {
    std::unique_lock<std::mutex> lock(mutex_);
    const std::size_t index = taken_;
    if (index >= paths_.size()) return Result{};
    changed_.wait(lock, [&] { return done_[index]; });
    Result result = std::move(results_[index]);
    ++taken_;
    lock.unlock();
    changed_.notify_all();
    return result;
}

ZipEntryData ParallelDeflate::deflateBytes(const void* data, std::size_t size, int level) {
    Compressor compressor = makeCompressor(level);
    const auto* begin = static_cast<const std::uint8_t*>(data);
    return deflateWith(compressor.get(), std::vector<std::uint8_t>(begin, begin + size));
}

} // namespace velyra
