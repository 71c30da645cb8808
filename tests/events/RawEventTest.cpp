#include "events/EventItem.h"
#include "events/RawEvent.h"
#include "events/TestCatalogue.h"

#include <gtest/gtest.h>

namespace velyra {
namespace {

TEST(RawEvent, ReadsAndWritesTenBigEndianBytes) {
    const uint8_t bytes[10] = {0x00, 0x2A, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0xAA};
    const RawEvent e = RawEvent::fromBytes(bytes);
    EXPECT_EQ(42, e.code);
    EXPECT_EQ(256, e.parameter);
    EXPECT_EQ(682, e.time);

    const uint8_t high[10] = {0xFF, 0xFE, 0x80, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF};
    const RawEvent h = RawEvent::fromBytes(high);
    EXPECT_EQ(65534, h.code);
    EXPECT_EQ(INT32_MIN + 1, h.parameter);
    EXPECT_EQ(-1, h.time);

    uint8_t back[10];
    for (const RawEvent& r : {e, h}) {
        r.toBytes(back);
        EXPECT_EQ(r, RawEvent::fromBytes(back));
    }
    e.toBytes(back);
    EXPECT_EQ(0, memcmp(bytes, back, 10));
}

TEST(RawEvent, SectorsGiveFiftySlotsEachAndNeverTheirEdges) {
    uint8_t sectors[2][kEventSectorSize];
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < kEventSectorSize; ++i) sectors[s][i] = static_cast<uint8_t>(0xEE);
    // Slot k of sector s gets code s*100 + k; header and tail stay 0xEE.
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < kEventsPerSector; ++k)
            RawEvent{s * 100 + k, k, k * 10}.toBytes(sectors[s] + 10 + 10 * k);

    RawEventList list;
    readEventSector(sectors[0], list);
    ASSERT_EQ(50u, list.size());
    readEventSector(sectors[1], list);
    ASSERT_EQ(100u, list.size());
    for (int i = 0; i < 100; ++i) EXPECT_EQ((i / 50) * 100 + i % 50, list[i].code);
    for (const RawEvent& e : list) EXPECT_NE(0xEEEE, e.code);
}

TEST(RawEvent, FindCodeSearchesTheHalfOpenWindow) {
    const RawEventList list = {{5, 0, 0}, {7, 0, 0}, {5, 0, 0}, {9, 0, 0}};
    struct Case { int code, from, to, expected; };
    const Case cases[] = {
        {5, 0, 4, 0}, {5, 1, 4, 2}, {9, 0, 3, -1}, {9, 0, 4, 3},
        {7, 1, 1, -1}, {7, 2, 1, -1}, {4, 0, 4, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, findCode(list, c.code, c.from, c.to)) << c.code << " " << c.from << " " << c.to;
}

TEST(EventItem, DecodesThroughTheCatalogue) {
    test::TempWorkDir dir;
    const auto catalogue = test::loadTestCatalogue(dir);
    struct Case {
        RawEvent raw;
        const char* mnemonic;
        const char* sub;
        const char* label;
        bool listed;
        int style;
    };
    const Case cases[] = {
        {{60, 0, 5}, "EV_PADS_ON", "", "Pads on", true, 0},
        {{8, 0, 5}, "EV_SHOCK_NOT_GIVEN", "", "No shock", false, 10},         // short text wins
        {{20, 3, 5}, "EV_ALGO_CHANGE", "AL_SHOCK", "Advised", false, 5},       // sub-code short text; event's flags
        {{20, 2, 5}, "EV_ALGO_CHANGE", "AL_NO_SHOCK", "No shock advised", false, 5},
        {{20, 99, 5}, "EV_ALGO_CHANGE", "Unknown Sub Event", "Algorithm", false, 5},
        {{59, 0x0D1E2D00, 5}, "EV_RTC_TIME", "", "Clock", true, 0},           // a time of day, not a sub-code
        {{59, 3, 5}, "EV_RTC_TIME", "", "Clock", true, 0},
        {{4242, 1, 5}, "", "", "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw.code);
        const EventItem item = EventItem::decode(*catalogue, c.raw);
        EXPECT_EQ(c.mnemonic, item.mnemonic());
        EXPECT_EQ(c.sub, item.subMnemonic());
        EXPECT_EQ(c.label, item.label());
        EXPECT_EQ(c.listed, item.listed());
        EXPECT_EQ(c.style, item.style());
        EXPECT_EQ(c.raw, item.raw());
    }
}

} // namespace
} // namespace velyra
