#include "events/EcgDisplayCache.h"

#include "events/BandPassFilter.h"
#include "storage/NewFile.h"
#include "wxUtility/BigEndian.h"
#include "wxUtility/ProgressReporter.h"

#include <wx/ffile.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace velyra {
namespace {
constexpr double kLowPassHz = 20.0;
constexpr double kHighPassHz = 1.0;
constexpr std::size_t kChunkValues = 4096;
constexpr std::size_t kWriteValues = 16 * kChunkValues;
} // namespace

bool writeEcgDisplayCache(const std::vector<uint8_t>& ecg, const wxString& path, ProgressReporter& progress) {
    const int count = static_cast<int>(ecg.size());
    progress.open(_("Progress..."), _("Formatting ECG data for display"), count, false);

    BandPassFilter filter(kEcgSampleRate, kLowPassHz, kHighPassHz);
    const int latency = filter.latency();
    wxString problem;
    wxFFile out;
    if (std::FILE* created = ReplaceWithNewStream(path, &problem)) out.Attach(created, path);
    else wxLogError("%s", problem);
    bool ok = out.IsOpened();
    // Written in few large writes straight from this buffer, with no copy
    // through the stream's own: a system call costs more than filtering its bytes.
    if (ok) std::setvbuf(out.fp(), nullptr, _IONBF, 0);
    std::vector<int> filtered(kChunkValues);
    const std::unique_ptr<uint8_t[]> bytes(new uint8_t[kWriteValues * 4]);
    std::size_t filled = 0;
    for (int first = 0; first < count; first += static_cast<int>(kChunkValues)) {
        const int n = std::min(static_cast<int>(kChunkValues), count - first);
        filter.process(ecg.data() + first, n, filtered.data());
        // Outputs before the latency belong to no input sample.
        const int skip = first >= latency ? 0 : std::min(n, latency - first);
        writeBe32s(bytes.get() + filled, filtered.data() + skip, static_cast<std::size_t>(n - skip));
        filled += static_cast<std::size_t>(n - skip) * 4;
        if (filled + kChunkValues * 4 > kWriteValues * 4 || first + n >= count) {
            if (ok && filled > 0) ok = out.Write(bytes.get(), filled) == filled;
            filled = 0;
        }
        progress.update(first + n);
    }
    if (out.IsOpened()) ok = out.Close() && ok;
    progress.close();
    return ok;
}

} // namespace velyra
