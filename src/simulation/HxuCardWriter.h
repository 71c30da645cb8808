#pragma once

#include "simulation/SyntheticIncident.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velyra {
class EventCatalogue;
}

namespace velyra::sim {

// What "config.dat" of a generated card says besides the fill marks.
struct HxuCardSettings {
    std::string serial = "12345678";   // 8 characters, as the incidents' EV_SN records give it
    std::string model = "12";          // the two digits before "P" in the card's serial text
    DeviceSettings device;             // language, volume, metronome, CPR, software version
    int manufactureDay = 15;
    int manufactureMonth = 8;
    int manufactureYear = 2024;
};

// One incident-table entry as the card holds it: card sector numbers.
struct HxuTableEntry {
    uint32_t eventSector;
    uint32_t ecgSector;
    uint16_t startFlags;
};

// An HXU memory card packed from synthetic incidents as the HXU writes them:
// each incident's event sectors after the last one's in "events.dat" (a
// 10-byte header with the card sector number, 50 records, 2 spare bytes) and
// its ECG and ICG interleaved after the last one's in "data.dat"; one table
// entry each; the fill marks in "config.dat" at the newest sectors in use.
// Unwritten sectors read 0xFF, unused table entries 0.
//
// Full size is a real card's: "data.dat" of 116736 sectors ending at card
// sector 130399, "events.dat" of 11676. A small card's files end after the
// sectors in use and the table. The parts stay editable until write(), so
// tests can make the cards the HXU should never write.
class HxuCardImage {
public:
    using Config = std::array<uint8_t, 1536>;

    explicit HxuCardImage(bool fullSize = false, const HxuCardSettings& settings = {});

    // Places the incident after the last one, fills its sector records, adds
    // its table entry and moves the fill marks. False, with a message, when
    // it does not fit on a full-size card.
    bool add(SyntheticIncident incident, std::string* error = nullptr);

    // Writes "config.dat", "events.dat" and "data.dat" into the folder,
    // which must exist; files there are replaced.
    bool write(const wxString& folder, std::string* error = nullptr) const;

    std::vector<HxuTableEntry>& table() { return table_; }
    std::vector<uint8_t>& events() { return events_; }   // events.dat's sectors in use
    std::vector<uint8_t>& ecg() { return ecg_; }         // data.dat's ECG sectors in use
    Config& config() { return config_; }
    uint8_t* eventSector(long fileSector) { return events_.data() + fileSector * 512; }
    // Fill marks as card sector numbers.
    void setFillMarks(uint32_t newestEcgSector, uint32_t newestEventSector);
    bool writeTableMark = true;   // "FAT" at the start of the last sector

    bool fullSize() const { return fullSize_; }
    long nextEventSector() const { return static_cast<long>(events_.size() / 512); }
    long nextEcgSector() const { return static_cast<long>(ecg_.size() / 512); }
    long tableSectorCount() const;
    long dataSectorCount() const;
    long eventSectorCount() const;

private:
    bool fullSize_;
    std::vector<uint8_t> events_;
    std::vector<uint8_t> ecg_;
    std::vector<HxuTableEntry> table_;
    Config config_{};
};

// The card of the demo mode, `velyra --card` and `velyra-cli card make`:
// `count` incidents of the serial in turn a self-test start that passed, a
// rescue with two shocks, a self-test start that failed and a rescue
// without shock, a day apart, the last starting at `last`.
bool buildDemoHxuCard(const EventCatalogue& catalogue, const HxuCardSettings& settings, const wxDateTime& last,
                      int count, HxuCardImage& card, std::string* error = nullptr);

} // namespace velyra::sim
