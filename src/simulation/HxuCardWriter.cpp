#include "simulation/HxuCardWriter.h"

#include "download/HxuCardLayout.h"
#include "storage/NewFile.h"
#include "wxUtility/BigEndian.h"

#include <wx/ffile.h>
#include <wx/log.h>

#include <algorithm>
#include <cstring>

namespace velyra::sim {
namespace {

using namespace velyra::hxu;

constexpr uint8_t kErased = 0xFF;
constexpr uint8_t kSignalBaseline = 128;   // pads a last, partly filled ECG sector
constexpr int kHeaderSize = 10;
constexpr long kFullTableSectors = 16;     // room kept for the table on a full card
constexpr uint8_t kMetronomeOn = 0xE9;
constexpr uint8_t kMetronomeOff = 0x18;

bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

long sectorsFor(std::size_t items, std::size_t perSector) {
    return static_cast<long>((items + perSector - 1) / perSector);
}

uint8_t byteOf(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

class Output {
public:
    Output(const wxString& path) : path_(path) {
        wxLogNull quiet;
        wxString problem;
        if (std::FILE* created = ReplaceWithNewStream(path, &problem)) file_.Attach(created, path);
        else problem_ = std::string(problem.utf8_str());
        ok_ = file_.IsOpened();
    }
    void write(const uint8_t* bytes, std::size_t count) {
        if (ok_ && count) ok_ = file_.Write(bytes, count) == count;
    }
    void fill(uint8_t value, std::size_t count) {
        const std::vector<uint8_t> chunk(std::min<std::size_t>(count, 1 << 16), value);
        while (ok_ && count) {
            const std::size_t n = std::min(count, chunk.size());
            write(chunk.data(), n);
            count -= n;
        }
    }
    bool finish(std::string* error) {
        if (ok_) ok_ = file_.Close();
        return ok_ || fail(error, problem_.empty() ? "cannot write " + std::string(path_.utf8_str()) : problem_);
    }

private:
    wxString path_;
    std::string problem_;
    wxFFile file_;
    bool ok_ = false;
};

} // namespace

HxuCardImage::HxuCardImage(bool fullSize, const HxuCardSettings& s) : fullSize_(fullSize) {
    uint8_t* a = config_.data();
    uint8_t* b = a + kConfigBlockSize;
    uint8_t* c = b + kConfigBlockSize;
    const DeviceSettings& d = s.device;
    writeBe16(a + 24, static_cast<uint16_t>(d.softwareMajor));
    writeBe16(a + 26, static_cast<uint16_t>(d.softwareMinor));
    writeBe16(a + 28, static_cast<uint16_t>(d.softwareBuild));
    b[0] = byteOf(d.language / 10);
    b[1] = byteOf(d.language % 10);
    b[2] = byteOf(d.volume);
    b[9] = d.metronome ? kMetronomeOn : kMetronomeOff;
    b[10] = byteOf(d.cprDurationSeconds);
    b[16] = byteOf(d.cprRate);
    // The serial text: two digits, "P" and the serial, which lands at config offset 1035.
    const std::string text =
        (s.model + "00").substr(0, 2) + "P" + (s.serial + std::string(kSerialLength, ' ')).substr(0, kSerialLength);
    std::memcpy(c + (kConfigSerial - 2 * kConfigBlockSize) - 3, text.data(), text.size());
    const int date[8] = {s.manufactureDay / 10,          s.manufactureDay % 10,       s.manufactureMonth / 10,
                         s.manufactureMonth % 10,        s.manufactureYear / 1000 % 10, s.manufactureYear / 100 % 10,
                         s.manufactureYear / 10 % 10,    s.manufactureYear % 10};
    for (int i = 0; i < 8; ++i) c[33 + i] = byteOf(date[i]);
}

void HxuCardImage::setFillMarks(uint32_t newestEcgSector, uint32_t newestEventSector) {
    writeBe32(config_.data() + kConfigEcgFillMark, newestEcgSector);
    writeBe32(config_.data() + kConfigEventFillMark, newestEventSector);
}

long HxuCardImage::tableSectorCount() const {
    const long needed = static_cast<long>(table_.size()) / kTableEntriesPerSector + 1;  // room for the closing 0
    return fullSize_ ? std::max(needed, kFullTableSectors) : needed;
}

long HxuCardImage::dataSectorCount() const {
    return fullSize_ ? kFullDataSectors : nextEcgSector() + tableSectorCount();
}

long HxuCardImage::eventSectorCount() const { return fullSize_ ? kFullEventSectors : nextEventSector(); }

bool HxuCardImage::add(SyntheticIncident incident, std::string* error) {
    const long eventStart = nextEventSector();
    const long ecgStart = nextEcgSector();
    const long eventSectors = std::max(1L, sectorsFor(incident.events.size(), kEventsPerSector));
    const long ecgSectors = std::max(1L, sectorsFor(incident.ecg.size(), kSamplesPerDataSector));
    if (fullSize_ && eventStart + eventSectors > kFullEventSectors)
        return fail(error, "the incident's events do not fit in events.dat");
    if (fullSize_ && ecgStart + ecgSectors > kFullDataSectors - kFullTableSectors)
        return fail(error, "the incident's ECG does not fit in data.dat");

    SectorNumbers numbers;
    numbers.eventStart = static_cast<uint32_t>(kFirstEventCardSector + eventStart);
    numbers.eventEnd = static_cast<uint32_t>(kFirstEventCardSector + eventStart + eventSectors - 1);
    numbers.ecgStart = static_cast<uint32_t>(kFirstDataCardSector + ecgStart);
    numbers.ecgEnd = static_cast<uint32_t>(kFirstDataCardSector + ecgStart + ecgSectors - 1);
    setSectorParameters(incident, numbers);

    events_.resize(static_cast<std::size_t>(eventStart + eventSectors) * kSectorSize, kErased);
    for (long s = 0; s < eventSectors; ++s) {
        uint8_t* sector = eventSector(eventStart + s);
        std::fill_n(sector, kHeaderSize, 0);
        writeBe32(sector, numbers.eventStart + static_cast<uint32_t>(s));
        for (int slot = 0; slot < kEventsPerSector; ++slot) {
            const std::size_t index = static_cast<std::size_t>(s) * kEventsPerSector + slot;
            if (index < incident.events.size())
                incident.events[index].toBytes(sector + kHeaderSize + slot * RawEvent::kSize);
        }
    }
    ecg_.resize(static_cast<std::size_t>(ecgStart + ecgSectors) * kSectorSize);
    for (long s = 0; s < ecgSectors; ++s) {
        uint8_t* sector = ecg_.data() + (ecgStart + s) * kSectorSize;
        for (int k = 0; k < kSamplesPerDataSector; ++k) {
            const std::size_t i = static_cast<std::size_t>(s) * kSamplesPerDataSector + k;
            sector[2 * k] = i < incident.ecg.size() ? incident.ecg[i] : kSignalBaseline;
            sector[2 * k + 1] = i < incident.icg.size() ? incident.icg[i] : kSignalBaseline;
        }
    }
    table_.push_back({numbers.eventStart, numbers.ecgStart, incident.startFlags});
    setFillMarks(numbers.ecgEnd, numbers.eventEnd);
    return true;
}

bool HxuCardImage::write(const wxString& folder, std::string* error) const {
    Output config(cardPath(folder, kConfigFile));
    config.write(config_.data(), config_.size());
    if (!config.finish(error)) return false;

    Output events(cardPath(folder, kEventsFile));
    events.write(events_.data(), events_.size());
    events.fill(kErased, static_cast<std::size_t>(eventSectorCount()) * kSectorSize - events_.size());
    if (!events.finish(error)) return false;

    // The table is read downward from the last sector: entries 50j to 50j + 49
    // lie in the j-th sector from the end.
    const long tableSectors = tableSectorCount();
    std::vector<uint8_t> table(static_cast<std::size_t>(tableSectors) * kSectorSize, 0);
    for (std::size_t i = 0; i < table_.size(); ++i) {
        const long j = static_cast<long>(i) / kTableEntriesPerSector;
        uint8_t* sector = table.data() + (tableSectors - 1 - j) * kSectorSize;
        uint8_t* entry = sector + kTableFirstEntry + (i % kTableEntriesPerSector) * kTableEntrySize;
        writeBe32(entry, table_[i].eventSector);
        writeBe32(entry + 4, table_[i].ecgSector);
        writeBe16(entry + 8, table_[i].startFlags);
    }
    if (writeTableMark) std::memcpy(table.data() + (tableSectors - 1) * kSectorSize, "FAT", 3);

    Output data(cardPath(folder, kDataFile));
    data.write(ecg_.data(), ecg_.size());
    data.fill(kErased, static_cast<std::size_t>(dataSectorCount() - tableSectors) * kSectorSize - ecg_.size());
    data.write(table.data(), table.size());
    return data.finish(error);
}

bool buildDemoHxuCard(const EventCatalogue& catalogue, const HxuCardSettings& settings, const wxDateTime& last,
                      int count, HxuCardImage& card, std::string* error) {
    const std::string& serial = settings.serial;
    for (int i = 0; i < count; ++i) {
        const wxDateTime start = last - wxDateSpan::Days(count - 1 - i);
        Scenario scenario;
        switch (i % 4) {
        case 0: scenario = selfTestStart(DeviceKind::Hxu, serial, start, true); break;
        case 1: scenario = typicalRescue(DeviceKind::Hxu, serial, start); break;
        case 2: scenario = selfTestStart(DeviceKind::Hxu, serial, start, false); break;
        default: scenario = noShockRescue(DeviceKind::Hxu, serial, start); break;
        }
        scenario.settings = settings.device;
        SyntheticIncident incident;
        if (!buildIncident(catalogue, scenario, incident, error) || !card.add(std::move(incident), error)) return false;
    }
    return true;
}

} // namespace velyra::sim
