#include "viewer/EcgRowSource.h"

#include "events/Incident.h"
#include "wxUtility/BigEndian.h"

#include <wx/filefn.h>
#include <wx/filename.h>

namespace velyra {

EcgRowSource::EcgRowSource(const Incident& incident) : incident_(incident) {
    const wxString path = incident.displayCachePath();
    if (!wxFileExists(path)) return;
    sampleCount_ = static_cast<long>(wxFileName::GetSize(path).GetValue() / 4);
    cache_.Open(path, "rb");
}

long EcgRowSource::rowStart(int k) {
    if (k <= 0) return 0;
    return 1707L * k - (10L * k - 10) / 30 - 1;
}

int EcgRowSource::RowCount() const {
    int rows = 1;
    long a = sampleCount_;
    while (a > 0) {
        for (long length : {1706L, 1707L, 1707L}) {
            a -= length;
            if (a >= 0) ++rows;
        }
    }
    return rows;
}

int EcgRowSource::ReadRow(int t, RowBuffer& buffer) {
    const int k = t / 10;
    const long start = rowStart(k);
    if (start >= sampleCount_ || !cache_.IsOpened()) return 0;
    buffer.resize(kRowCapacity);
    if (!cache_.Seek(static_cast<wxFileOffset>(start) * 4)) return 0;

    const bool shortRow = k % 3 == 0;
    const int wanted = shortRow ? kRowCapacity - 1 : kRowCapacity;
    uint8_t bytes[kRowCapacity * 4];
    const std::size_t got = cache_.Read(bytes, static_cast<std::size_t>(wanted) * 4);
    const int values = static_cast<int>(got / 4);
    for (int i = 0; i < values; ++i) buffer[i] = static_cast<int32_t>(readBe32(bytes + 4 * i));
    if (shortRow && values == wanted) {
        buffer[kRowCapacity - 1] = buffer[kRowCapacity - 2];
        return kRowCapacity;
    }
    return values;
}

void EcgRowSource::RowEvents(int t, std::vector<EventItem>& list) const {
    const int k = t / 10;
    const long start = rowStart(k);
    if (start >= sampleCount_) return;
    const long last = start + (k % 3 == 0 ? 1705 : 1706);
    for (const EventItem& event : incident_.events()) {
        if (event.time() > last) break;
        if (event.time() < start) continue;
        EventItem copy = event;
        copy.setTime(static_cast<int32_t>(event.time() - start));
        list.push_back(copy);
    }
}

} // namespace velyra

namespace velyra {

std::vector<float> EcgRowSource::ReadMillivolts() {
    std::vector<float> mv;
    if (sampleCount_ <= 0 || !cache_.IsOpened() || !cache_.Seek(0)) return mv;
    mv.reserve(static_cast<std::size_t>(sampleCount_));
    std::vector<uint8_t> bytes(4 * 8192);
    for (;;) {
        const std::size_t got = cache_.Read(bytes.data(), bytes.size()) / 4;
        for (std::size_t i = 0; i < got; ++i)
            mv.push_back(static_cast<float>(static_cast<int32_t>(readBe32(bytes.data() + 4 * i)) / 43.0));
        if (got < bytes.size() / 4) break;
    }
    return mv;
}

} // namespace velyra
