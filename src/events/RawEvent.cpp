#include "events/RawEvent.h"

#include "wxUtility/BigEndian.h"

namespace velyra {

RawEvent RawEvent::fromBytes(const uint8_t* bytes) {
    RawEvent e;
    e.code = readBe16(bytes);
    e.parameter = static_cast<int32_t>(readBe32(bytes + 2));
    e.time = static_cast<int32_t>(readBe32(bytes + 6));
    return e;
}

void RawEvent::toBytes(uint8_t* bytes) const {
    writeBe16(bytes, static_cast<uint16_t>(code));
    writeBe32(bytes + 2, static_cast<uint32_t>(parameter));
    writeBe32(bytes + 6, static_cast<uint32_t>(time));
}

void readEventSector(const uint8_t* sector, RawEventList& list) {
    constexpr int kHeader = 10;
    for (int slot = 0; slot < kEventsPerSector; ++slot)
        list.push_back(RawEvent::fromBytes(sector + kHeader + slot * RawEvent::kSize));
}

int findCode(const RawEventList& list, int code, int from, int to) {
    if (from < 0) from = 0;
    if (to > static_cast<int>(list.size())) to = static_cast<int>(list.size());
    for (int i = from; i < to; ++i)
        if (list[i].code == code) return i;
    return -1;
}

} // namespace velyra
