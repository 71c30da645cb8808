#include "events/EcgDisplayCache.h"

#include "events/BandPassFilter.h"
#include "wxUtility/BigEndian.h"
#include "wxUtility/HandOffQueue.h"
#include "wxUtility/ProgressReporter.h"

#include <wx/ffile.h>
#include <wx/intl.h>

#include <algorithm>
#include <thread>

namespace velyra {
namespace {
constexpr double kLowPassHz = 20.0;
constexpr double kHighPassHz = 1.0;
constexpr std::size_t kChunkValues = 4096;
constexpr std::size_t kBlockChunks = 16;
// Enough for about two hours ahead of the writes: the filter, waking rarely,
// is seldom kept waiting by a busy processor.
constexpr std::size_t kBlocksAhead = 24;
constexpr std::size_t kBlockBytes = kBlockChunks * kChunkValues * 4;

// One write of formatted values, and the progress positions its chunks reach.
struct Block {
    std::vector<uint8_t> bytes;
    std::size_t used = 0;
    std::vector<int> reached;
};

// Filters the ECG chunk by chunk into blocks, new ones until kBlocksAhead are
// made, then those given back through `spare`; hands them on in `filled`.
void formatBlocks(const std::vector<uint8_t>& ecg, HandOffQueue<Block>& spare, HandOffQueue<Block>& filled) {
    const int count = static_cast<int>(ecg.size());
    BandPassFilter filter(kEcgSampleRate, kLowPassHz, kHighPassHz);
    const int latency = filter.latency();
    std::vector<int> filtered(kChunkValues);
    std::size_t made = 0;
    const auto nextBlock = [&](Block& block) {
        if (made == kBlocksAhead) {
            spare.pop(block);
            return;
        }
        ++made;
        block = Block{};
        block.bytes.resize(kBlockBytes);
        block.reached.reserve(kBlockChunks);
    };
    Block block;
    nextBlock(block);
    for (int first = 0; first < count; first += static_cast<int>(kChunkValues)) {
        const int n = std::min(static_cast<int>(kChunkValues), count - first);
        filter.process(ecg.data() + first, n, filtered.data());
        // Outputs before the latency belong to no input sample.
        const int skip = first >= latency ? 0 : std::min(n, latency - first);
        uint8_t* out = block.bytes.data() + block.used;
        for (int j = skip; j < n; ++j, out += 4) writeBe32(out, static_cast<uint32_t>(filtered[j]));
        block.used += static_cast<std::size_t>(n - skip) * 4;
        block.reached.push_back(first + n);
        if (block.reached.size() == kBlockChunks || first + n >= count) {
            filled.push(std::move(block));
            if (first + n < count) nextBlock(block);
        }
    }
    filled.close();
}

} // namespace

bool writeEcgDisplayCache(const std::vector<uint8_t>& ecg, const wxString& path, ProgressReporter& progress) {
    progress.open(_("Progress..."), _("Formatting ECG data for display"), static_cast<int>(ecg.size()), false);

    // The filter runs ahead on a thread of its own while this one waits for the
    // file system: creating the file and each write take longer than filtering.
    HandOffQueue<Block> spare(kBlocksAhead), filled(kBlocksAhead);
    std::thread formatter([&] { formatBlocks(ecg, spare, filled); });

    wxFFile out(path, "wb");
    bool ok = out.IsOpened();
    Block block;
    while (filled.pop(block)) {
        if (ok && block.used > 0) ok = out.Write(block.bytes.data(), block.used) == block.used;
        for (int reached : block.reached) progress.update(reached);
        block.used = 0;
        block.reached.clear();
        spare.push(std::move(block));
    }
    formatter.join();
    if (out.IsOpened()) ok = out.Close() && ok;
    progress.close();
    return ok;
}

} // namespace velyra
