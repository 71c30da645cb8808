#pragma once

#include "simulation/SyntheticIncident.h"

#include <wx/datetime.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velyra {
class EventCatalogue;
}

namespace velyra::sim {

// A ZUZ's 1 MiB memory and the fill marks its clock chip keeps, packed from
// synthetic incidents as the ZUZ writes them.
//
// 512-byte sectors: 0 to 127 hold event sectors (a 10-byte header with the
// sector number, 50 records, 2 spare bytes), each incident's starting a new
// sector; from 128 on ECG sectors, ECG and ICG interleaved (byte 2k ECG
// sample k, 2k + 1 ICG sample k), each incident's following the last.
// Unwritten memory reads 0xFF, as erased flash does.
//
// Clock-chip memory: bytes 2-3 the last ECG sector in use counted from 128,
// bytes 4-5 the last event sector in use minus one, big-endian.
class ZuzMemoryImage {
public:
    static constexpr int kSize = 1048576;
    static constexpr int kSectorSize = 512;
    static constexpr int kSectorCount = kSize / kSectorSize;
    static constexpr int kEventSectorCount = 128;
    static constexpr int kFirstEcgSector = 128;
    static constexpr int kSamplesPerEcgSector = kSectorSize / 2;
    using ClockMemory = std::array<uint8_t, 6>;

    // Erased memory, fill marks 0.
    ZuzMemoryImage();

    // Places the incident: its events from `firstEventSector` (-1: the sector
    // after the last one used; sectors skipped stay erased), its signals after
    // the last ECG sector used; fills its sector records and the fill marks.
    // False, with a message, when it does not fit.
    bool add(SyntheticIncident incident, std::string* error = nullptr, int firstEventSector = -1);

    std::vector<uint8_t>& bytes() { return bytes_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    uint8_t* sector(int n) { return bytes_.data() + static_cast<std::size_t>(n) * kSectorSize; }
    ClockMemory& clockMemory() { return clockMemory_; }
    const ClockMemory& clockMemory() const { return clockMemory_; }
    int nextEventSector() const { return nextEventSector_; }
    int nextEcgSector() const { return nextEcgSector_; }

    // Every byte erased and the fill marks back to 0, as after a ZUZ erase.
    void erase();

private:
    std::vector<uint8_t> bytes_;
    ClockMemory clockMemory_{};
    int nextEventSector_ = 0;
    int nextEcgSector_ = kFirstEcgSector;
};

// The emulated ZUZ of the demo mode and of `velyra-cli zuz --emulate`: a
// self-test start that passed, a rescue with two shocks, a self-test start
// that failed and a rescue without shock, the last one starting at `last`,
// the others on the days before.
bool buildDemoZuzMemory(const EventCatalogue& catalogue, const std::string& serial, const wxDateTime& last,
                        ZuzMemoryImage& image, std::string* error = nullptr);

} // namespace velyra::sim
