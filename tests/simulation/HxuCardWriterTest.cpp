// The files of a generated HXU card, byte for byte where the HXU fixes them.
#include "simulation/HxuCardWriter.h"

#include "download/CardTestSupport.h"
#include "support/TempWorkDir.h"
#include "wxUtility/BigEndian.h"

#include <wx/filename.h>

namespace velyra::sim {
namespace {

TEST(HxuCardWriter, FullSizeCardLayout) {
    test::TempWorkDir dir;
    HxuCardImage card(true, cardtest::cardSettings());
    cardtest::place(card, cardtest::Kind::Rescue);
    cardtest::place(card, cardtest::Kind::SelfTestPassed, 2);
    cardtest::writeCard(card, dir.path());

    const std::string data = dir.read("data.dat");
    const std::string events = dir.read("events.dat");
    const std::string config = dir.read("config.dat");
    ASSERT_EQ(59768832u, data.size());     // card sectors 13664 to 130399
    ASSERT_EQ(5978112u, events.size());    // card sectors 1988 to 13663
    ASSERT_EQ(1536u, config.size());

    const auto* table = reinterpret_cast<const uint8_t*>(data.data()) + data.size() - 512;
    EXPECT_EQ("FAT", data.substr(data.size() - 512, 3));
    EXPECT_EQ(1988u, readBe32(table + 8));
    EXPECT_EQ(13664u, readBe32(table + 12));
    EXPECT_EQ(0u, readBe16(table + 16));
    EXPECT_EQ(card.table()[1].eventSector, readBe32(table + 18));
    EXPECT_EQ(0x0100u, readBe16(table + 26));
    EXPECT_EQ(0u, readBe32(table + 28));   // the table ends

    const auto* c = reinterpret_cast<const uint8_t*>(config.data());
    EXPECT_EQ(13664u + card.nextEcgSector() - 1, readBe32(c + 100));
    EXPECT_EQ(1988u + card.nextEventSector() - 1, readBe32(c + 104));
    EXPECT_EQ("12P24681357", config.substr(1032, 11));
    // Unwritten sectors read as erased.
    EXPECT_EQ(uint8_t(0xFF), uint8_t(events[card.nextEventSector() * 512]));
}

} // namespace
} // namespace velyra::sim
