#include "DataCellTestSupport.h"

#include "devices/datacell/DataCellSettings.h"
#include "wxUtility/BigEndian.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace velyra {
namespace {

using celltest::EmulatedCell;
using celltest::Transport;

class DataCellSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim::DataCellPacker packer(e.cell);
        link = e.link();
        ASSERT_TRUE(link->open(nullptr, true));
    }
    void put(unsigned block, int offset, std::vector<uint8_t> bytes) {
        std::memcpy(e.cell.blockBytes(block) + offset, bytes.data(), bytes.size());
    }
    EmulatedCell e{Transport::Usb};
    std::unique_ptr<DataCellLink> link;
};

TEST_F(DataCellSettingsTest, IntegerSettings) {
    DataCellSettings s(*link);
    struct Case {
        int offset;
        std::vector<uint8_t> bytes;
        bool volume;
        int status, value;
    };
    for (const Case& c : {Case{0, {0x00, 0x05}, true, 2, 4}, Case{0, {0x00, 0x00}, true, 2, 4},
                          Case{0, {0x00, 0x02}, true, 1, 2}, Case{24, {0x0E, 0x11}, false, 1, 3601},
                          Case{24, {0x0E, 0x12}, false, 2, 900}}) {
        put(1, c.offset, c.bytes);
        int v = -1;
        EXPECT_EQ(c.volume ? s.getVolume(v) : s.getBacklight(v), c.status);
        EXPECT_EQ(v, c.value);
    }
    e.cell.blockWrites.clear();
    EXPECT_EQ(s.setVolume(0), -3);
    EXPECT_EQ(s.setBacklight(3602), -3);
    EXPECT_TRUE(e.cell.blockWrites.empty());
    EXPECT_EQ(s.setVolume(3), 1);
    EXPECT_EQ(s.setBacklight(120), 1);
    EXPECT_EQ(readBe16(e.cell.blockBytes(1)), 3);
    EXPECT_EQ(readBe16(e.cell.blockBytes(1) + 24), 120);
}

TEST_F(DataCellSettingsTest, YesNoSettingsReadErasedAndZeroBlocks) {
    DataCellSettings s(*link);
    struct Case {
        uint8_t fill;
        bool recording, metronome;
    };
    for (const Case& c : {Case{0xFF, true, true}, Case{0x00, false, true}}) {
        std::memset(e.cell.blockBytes(1), c.fill, 512);
        bool recording = !c.recording, metronome = !c.metronome;
        EXPECT_EQ(s.getRecording(recording), 1);
        EXPECT_EQ(s.getMetronome(metronome), 1);
        EXPECT_EQ(recording, c.recording);
        EXPECT_EQ(metronome, c.metronome);
    }
    s.setMetronome(false);
    s.setRecording(false);
    bool on = true;
    s.getMetronome(on);
    EXPECT_FALSE(on);
    s.getRecording(on);
    EXPECT_FALSE(on);
    s.setSelfTest(false);
    s.getSelfTest(on);
    EXPECT_FALSE(on);
}

TEST_F(DataCellSettingsTest, RemainingCapacity) {
    DataCellSettings s(*link);
    struct Case {
        uint32_t card;
        int clock;  // -1: no marker
        int status, remaining;
    };
    for (const Case& c : {Case{10856000, 5000, 1, 0}, Case{11800000, -1, 1, 0}, Case{11800001, -1, -3, -1},
                          Case{0xFFFFFFFF, -1, -3, -1}, Case{6400, 12800, 1, 10856000 - 12800}}) {
        writeBe32(e.cell.blockBytes(0), c.card);
        e.cell.clockRam()[0x3F] = c.clock < 0 ? 0 : 't';
        writeBe32(&e.cell.clockRam()[0x40], static_cast<uint32_t>(c.clock < 0 ? 0 : c.clock));
        int remaining = -1;
        EXPECT_EQ(s.getRemainingCapacity(remaining), c.status) << c.card;
        EXPECT_EQ(remaining, c.remaining) << c.card;
    }
}

TEST_F(DataCellSettingsTest, BatterySerial) {
    DataCellSettings s(*link);
    wxString serial;
    EXPECT_EQ(s.getBatterySerial(serial), 0);
    EXPECT_EQ(serial, "BSN-0001234");
    put(3, 3, {'X', 'S', 'N'});
    EXPECT_EQ(s.getBatterySerial(serial), 1);
    EXPECT_EQ(serial, "BSN-0001234(RTC),Unknown(MMC)");
}

TEST_F(DataCellSettingsTest, MarkSpent) {
    DataCellSettings s(*link);
    EXPECT_EQ(s.markSpent(), 1);
    const uint8_t* b = e.cell.blockBytes(0);
    EXPECT_EQ(std::vector<uint8_t>(b + 50, b + 56), (std::vector<uint8_t>{0x14, 0xB4, 0x00, 0x0B, 0x84, 0x80}));
    EXPECT_EQ(readBe32(b), 10856000u);
    bool rechargeable = true;
    s.isRechargeable(rechargeable);
    EXPECT_FALSE(rechargeable);
}

} // namespace
} // namespace velyra
