#pragma once

#include <cstdint>
#include <vector>

namespace velyra {

// One event as every device stores it, and as the repository's event file
// holds it: 10 bytes, big-endian code (16 bits), parameter and time (32 bits).
// The time counts ECG samples at 170.66 per second from the recording's start.
struct RawEvent {
    static constexpr int kSize = 10;

    int code = 0;          // 0 to 65535
    int32_t parameter = 0;
    int32_t time = 0;

    static RawEvent fromBytes(const uint8_t* bytes);
    void toBytes(uint8_t* bytes) const;

    bool operator==(const RawEvent& o) const {
        return code == o.code && parameter == o.parameter && time == o.time;
    }
};

using RawEventList = std::vector<RawEvent>;

// Event sectors are 512 bytes: a 10-byte header, 50 record slots, 2 spare bytes.
constexpr int kEventSectorSize = 512;
constexpr int kEventsPerSector = 50;

// Appends the sector's 50 slots in order, written or not; the list is not cleared.
void readEventSector(const uint8_t* sector, RawEventList& list);
// The smallest index in [from, to) holding the code, or -1.
int findCode(const RawEventList& list, int code, int from, int to);

} // namespace velyra
