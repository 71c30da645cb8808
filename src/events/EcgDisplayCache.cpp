#include "events/EcgDisplayCache.h"

#include "events/BandPassFilter.h"
#include "wxUtility/BigEndian.h"
#include "wxUtility/ProgressReporter.h"

#include <wx/ffile.h>
#include <wx/intl.h>

namespace velyra {
namespace {
constexpr double kLowPassHz = 20.0;
constexpr double kHighPassHz = 1.0;
constexpr std::size_t kChunkValues = 4096;
} // namespace

bool writeEcgDisplayCache(const std::vector<uint8_t>& ecg, const wxString& path, ProgressReporter& progress) {
    const int count = static_cast<int>(ecg.size());
    progress.open(_("Progress..."), _("Formatting ECG data for display"), count, false);

    BandPassFilter filter(kEcgSampleRate, kLowPassHz, kHighPassHz);
    wxFFile out(path, "wb");
    bool ok = out.IsOpened();
    std::vector<uint8_t> chunk;
    chunk.reserve(kChunkValues * 4);
    auto flush = [&] {
        if (ok && !chunk.empty()) ok = out.Write(chunk.data(), chunk.size()) == chunk.size();
        chunk.clear();
    };
    for (int i = 0; i < count; ++i) {
        const int value = filter.step(ecg[i]);
        if (i >= filter.latency()) {
            chunk.resize(chunk.size() + 4);
            writeBe32(chunk.data() + chunk.size() - 4, static_cast<uint32_t>(value));
            if (chunk.size() == kChunkValues * 4) flush();
        }
        progress.update(i + 1);
    }
    flush();
    if (out.IsOpened()) ok = out.Close() && ok;
    progress.close();
    return ok;
}

} // namespace velyra
