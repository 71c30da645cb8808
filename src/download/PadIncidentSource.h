#pragma once

#include "download/PadDevice.h"
#include "events/IncidentInfo.h"
#include "events/RawEvent.h"

#include <cstdint>
#include <vector>

namespace velyra {

class EventCatalogue;
class Incident;
class ProgressReporter;

// The incidents of a ZUZ, found in a copy of its 1 MiB memory. The copy is
// fetched once per connection and reused for later lists and reads until the
// link changes or a fetch is requested (after an erase). Problems are logged;
// nothing here shows a message box.
class PadIncidentSource {
public:
    static constexpr int kNoLink = -7;
    static constexpr int kMissingMnemonic = -1;
    static constexpr int kClockMemoryUnreadable = -4;
    static constexpr int kNoIcg = -5;
    // The index is not in the list, or the incident's sectors lie outside
    // the memory image (sector numbers come from the device's own records).
    static constexpr int kBadIncident = -12;

    static constexpr int kLastEventSector = 127;
    static constexpr int kFirstEcgSector = 128;
    static constexpr int kLastSector = 2047;
    static constexpr int kBuildRange = 110;

    explicit PadIncidentSource(const EventCatalogue& catalogue);

    // Sets (or clears, with null) the ZUZ link; the next build fetches.
    void setLink(PadDevice* link);
    void requestFetch() { fetchNeeded_ = true; }
    bool fetchNeeded() const { return fetchNeeded_; }
    const std::vector<IncidentInfo>& incidents() const { return incidents_; }
    const std::vector<uint8_t>& memoryImage() const { return image_; }

    // 0 when done; kNoLink, kMissingMnemonic or kClockMemoryUnreadable.
    int buildFromPad(ProgressReporter& progress);
    // 0 when done; kNoLink, kNoIcg or kBadIncident.
    int readFromPad(int index, Incident& incident, ProgressReporter& progress);

private:
    void readSector(int sector);

    const EventCatalogue& catalogue_;
    PadDevice* link_ = nullptr;
    std::vector<IncidentInfo> incidents_;
    RawEventList working_;
    std::vector<uint8_t> image_;
    std::vector<uint8_t> fetched_; // the download's buffer, kept for the next one
    bool fetchNeeded_ = true;
};

} // namespace velyra
