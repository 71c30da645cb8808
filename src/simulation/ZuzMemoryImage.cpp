#include "simulation/ZuzMemoryImage.h"

#include "wxUtility/BigEndian.h"

#include <algorithm>

namespace velyra::sim {
namespace {

constexpr uint8_t kErased = 0xFF;
constexpr uint8_t kSignalBaseline = 128;  // pads a last, partly filled ECG sector
constexpr int kHeaderSize = 10;

bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

int sectorsFor(std::size_t items, std::size_t perSector) {
    return static_cast<int>((items + perSector - 1) / perSector);
}

} // namespace

ZuzMemoryImage::ZuzMemoryImage() : bytes_(kSize, kErased) {}

void ZuzMemoryImage::erase() {
    std::fill(bytes_.begin(), bytes_.end(), kErased);
    clockMemory_.fill(0);
    nextEventSector_ = 0;
    nextEcgSector_ = kFirstEcgSector;
}

bool ZuzMemoryImage::add(SyntheticIncident incident, std::string* error, int firstEventSector) {
    const int eventStart = firstEventSector < 0 ? nextEventSector_ : firstEventSector;
    const int eventSectors = std::max(1, sectorsFor(incident.events.size(), kEventsPerSector));
    const int ecgSectors = std::max(1, sectorsFor(incident.ecg.size(), kSamplesPerEcgSector));
    if (eventStart < nextEventSector_ || eventStart + eventSectors > kEventSectorCount)
        return fail(error, "the incident's events do not fit in the ZUZ's event sectors");
    if (nextEcgSector_ + ecgSectors > kSectorCount) return fail(error, "the incident's ECG does not fit in the ZUZ's memory");

    SectorNumbers numbers;
    numbers.eventStart = static_cast<uint32_t>(eventStart);
    numbers.eventEnd = static_cast<uint32_t>(eventStart + eventSectors - 1);
    numbers.ecgStart = static_cast<uint32_t>(nextEcgSector_);
    numbers.ecgEnd = static_cast<uint32_t>(nextEcgSector_ + ecgSectors - 1);
    setSectorParameters(incident, numbers);

    for (int s = 0; s < eventSectors; ++s) {
        uint8_t* sector = this->sector(eventStart + s);
        std::fill_n(sector, kHeaderSize, 0);
        writeBe16(sector, static_cast<uint16_t>(eventStart + s));
        for (int slot = 0; slot < kEventsPerSector; ++slot) {
            const std::size_t index = static_cast<std::size_t>(s) * kEventsPerSector + slot;
            if (index < incident.events.size())
                incident.events[index].toBytes(sector + kHeaderSize + slot * RawEvent::kSize);
        }
    }
    for (int s = 0; s < ecgSectors; ++s) {
        uint8_t* sector = this->sector(nextEcgSector_ + s);
        for (int k = 0; k < kSamplesPerEcgSector; ++k) {
            const std::size_t i = static_cast<std::size_t>(s) * kSamplesPerEcgSector + k;
            sector[2 * k] = i < incident.ecg.size() ? incident.ecg[i] : kSignalBaseline;
            sector[2 * k + 1] = i < incident.icg.size() ? incident.icg[i] : kSignalBaseline;
        }
    }

    nextEventSector_ = eventStart + eventSectors;
    nextEcgSector_ += ecgSectors;
    writeBe16(clockMemory_.data() + 2, static_cast<uint16_t>(numbers.ecgEnd - kFirstEcgSector));
    writeBe16(clockMemory_.data() + 4, static_cast<uint16_t>(std::max<int>(0, numbers.eventEnd - 1)));
    return true;
}

bool buildDemoZuzMemory(const EventCatalogue& catalogue, const std::string& serial, const wxDateTime& last,
                        ZuzMemoryImage& image, std::string* error) {
    const wxDateSpan day = wxDateSpan::Day();
    Scenario scenarios[] = {
        selfTestStart(DeviceKind::Zuz, serial, last - day * 3 - wxTimeSpan::Hours(5), true),
        typicalRescue(DeviceKind::Zuz, serial, last - day * 2),
        selfTestStart(DeviceKind::Zuz, serial, last - day - wxTimeSpan::Hours(5), false),
        noShockRescue(DeviceKind::Zuz, serial, last),
    };
    unsigned seed = 11;
    for (Scenario& scenario : scenarios) {
        scenario.seed = seed++;
        SyntheticIncident incident;
        if (!buildIncident(catalogue, scenario, incident, error) || !image.add(std::move(incident), error))
            return false;
    }
    return true;
}

} // namespace velyra::sim
