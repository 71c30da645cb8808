// The Data-Cell's configuration and erase as the window and velyra-cli run them.
#include "DataCellTestSupport.h"

#include "devices/datacell/AedConfiguration.h"
#include "devices/datacell/DataCellErase.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <cstring>

namespace velyra {
namespace {

using celltest::EmulatedCell;
using celltest::Transport;

TEST(DataCellService, ConfigurationWrittenReadsBack) {
    wxLogNull quiet;
    EmulatedCell e(Transport::Usb);
    auto link = e.link();
    ASSERT_TRUE(link->open(nullptr, true));
    AedConfiguration before;
    ASSERT_TRUE(readAedConfiguration(*link, before));
    AedConfiguration chosen = before;
    chosen.volume = before.volume == 1 ? 4 : 1;
    chosen.backlight = AedConfiguration::kBacklightAlwaysOn;
    chosen.recording = !before.recording;
    chosen.selfTest = !before.selfTest;
    chosen.metronome = !before.metronome;
    ASSERT_FALSE(chosen.sameChoices(before));
    EXPECT_EQ(AedWrite::Written, writeAedConfiguration(*link, chosen));
    AedConfiguration after;
    ASSERT_TRUE(readAedConfiguration(*link, after));
    EXPECT_TRUE(after.sameChoices(chosen));
    EXPECT_EQ(before.capacity, after.capacity) << "the settings block alone changes";

    // Out of the dialogs' ranges: refused, and the stored value kept.
    AedConfiguration wrong = after;
    wrong.backlight = AedConfiguration::kBacklightAlwaysOn + 1;
    EXPECT_EQ(AedWrite::SettingRefused, writeAedConfiguration(*link, wrong));
    ASSERT_TRUE(readAedConfiguration(*link, after));
    EXPECT_EQ(AedConfiguration::kBacklightAlwaysOn, after.backlight);
}

TEST(DataCellService, EraseClearsTheIncidentTableAndUsesUpTheBattery) {
    wxLogNull quiet;
    EmulatedCell e(Transport::Parallel);
    std::memset(e.cell.blockBytes(62719), 0x5A, 512);
    std::memset(e.cell.blockBytes(11), 0x5A, 512);
    auto link = e.link();
    ASSERT_TRUE(link->open(nullptr, true));
    EXPECT_TRUE(eraseDataCellEvents(*link));
    EXPECT_EQ(0, e.cell.blockBytes(62719)[100]);
    EXPECT_EQ(0, e.cell.blockBytes(11)[0]);
    EXPECT_EQ(static_cast<int>(DataCellLink::kCapacity), link->readUsageCounter());
    AedConfiguration spent;
    readAedConfiguration(*link, spent);
    EXPECT_EQ(0, spent.capacity);

    // A last block that does not read back erased fails the verify.
    e.cell.failBlock(62719, 100);
    EXPECT_FALSE(eraseDataCellEvents(*link));
}

} // namespace
} // namespace velyra
