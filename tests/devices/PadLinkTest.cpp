// The ZUZ link against the emulated ZUZ, on a manual clock so that waits of
// minutes take no time.
#include "devices/Clock.h"
#include "devices/zuz/PadLink.h"
#include "devices/ZuzTestSupport.h"
#include "simulation/ZuzEmulator.h"
#include "support/ProcessState.h"
#include "support/TempWorkDir.h"
#include "support/TestLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>

namespace velyra {
namespace {

using namespace zuz;
using sim::ZuzEmulator;
using sim::ZuzFault;
using sim::ZuzFirmware;

class PadLinkTest : public ::testing::Test {
protected:
    void useFirmware(const ZuzFirmware& firmware) { zuz.emplace(clock, firmware); }

    std::unique_ptr<PadLink> connect(int flags = PadLink::kConnect) {
        return std::make_unique<PadLink>(flags, PadLinkSeams{&*zuz, &clock, &waits});
    }

    test::TempWorkDir dir;  // memory dumps leave "<serial>.bin" here
    ManualClock clock;
    std::optional<ZuzEmulator> zuz{std::in_place, clock};
    zuztest::RecordingWaits waits;
};

TEST_F(PadLinkTest, ConstructorModes) {
    struct Case {
        const char* name;
        int flags;
        bool present;
        bool stalled;
        bool connected;
        int openResult;
        bool opened;
        int packets;  // connecting takes three commands; opening none
    };
    const Case cases[] = {
        {"connect", PadLink::kConnect, true, false, true, kOk, true, 3},
        {"open only", PadLink::kOpenOnly, true, false, true, kOk, true, 0},
        {"do nothing", PadLink::kDoNothing, true, false, false, 0, false, 0},
        {"no adapter", PadLink::kConnect, false, false, false, PadLink::kOpenFailed, false, 0},
        {"silent ZUZ", PadLink::kConnect, true, true, false, kOk, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useFirmware(ZuzFirmware::current());
        if (!c.present) zuz->unplug();
        if (c.stalled) zuz->scheduleFault(ZuzFault::NoAnswer);
        {
            const auto link = connect(c.flags);
            EXPECT_EQ(c.connected, link->isConnected());
            EXPECT_EQ(c.openResult, link->openResult());
            EXPECT_EQ(c.opened, zuz->isOpen());
            if (c.opened) {
                EXPECT_EQ(static_cast<ftdi::DWORD>(PadLink::kReadTimeoutMs), zuz->readTimeoutMs());
            }
            EXPECT_EQ(c.packets, zuz->packetsReceived());
        }
        EXPECT_FALSE(zuz->isOpen()) << "the destructor closes the adapter";
        EXPECT_TRUE(zuz->protocolErrors().empty());
    }
}

TEST_F(PadLinkTest, SerialNumberReplies) {
    struct Case {
        std::array<uint8_t, 8> digits;
        const char* serial;
    };
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8}, "12345678"},
        {{0, 0, 0, 0, 0, 0, 0, 9}, "00000009"},
        {{1, 2, 0xFF, 4, 5, 6, 7, 8}, "Unknown"},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "Unknown"},
        {{1, 2, 3, 0x0A, 5, 6, 7, 8}, "Unknown"},  // would be ':' in a file name
    };
    const auto link = connect();
    for (const Case& c : cases) {
        zuz->setSerialDigits(c.digits);
        EXPECT_EQ(c.serial, link->getSerialNumber());
    }
    zuz->scheduleFault(ZuzFault::ShortReply, 0);
    EXPECT_EQ("Unknown", link->getSerialNumber());
}

// The ZUZ keeps UTC; the link converts with the zone's rule for the
// date-time itself, so a summer and a winter time both come back as set.
TEST_F(PadLinkTest, ClockSetAndReadAcrossDaylightSaving) {
    const test::ScopedZone berlin("Europe/Berlin");
    if (!berlin.inForce()) GTEST_SKIP() << "the local zone cannot be made Europe/Berlin here";

    struct Case {
        wxDateTime local;
        int utcHour;
        int readBackSkewMs;  // the ZUZ's reply shows its clock this much later
        int result;
    };
    const Case cases[] = {
        {wxDateTime(15, wxDateTime::Jul, 2026, 12, 0, 10), 10, 0, kOk},
        {wxDateTime(15, wxDateTime::Jan, 2026, 12, 0, 10), 11, 0, kOk},
        {wxDateTime(29, wxDateTime::Mar, 2026, 1, 59, 30), 0, 1000, kOk},  // only the seconds differ
        {wxDateTime(15, wxDateTime::Jul, 2026, 12, 0, 10), 10, 60000, kUnexpectedAnswer},
    };
    const auto link = connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.local.Format("%c"));
        zuz->setClockReadBackSkewMs(c.readBackSkewMs);
        const int64_t before = clock.nowMs();
        EXPECT_EQ(c.result, link->setClock(c.local));
        const int64_t elapsed = clock.nowMs() - before;

        const ClockFields utc = utcFields(zuz->utcClock());
        EXPECT_EQ(c.utcHour, utc.hour);
        EXPECT_EQ(c.local.GetDay(), utc.day);

        wxDateTime read;
        ASSERT_EQ(kOk, link->readClock(read));
        const wxTimeSpan drift = read.Subtract(c.local);
        EXPECT_EQ(elapsed / 1000, drift.GetSeconds().ToLong()) << read.Format("%c");
        EXPECT_EQ(c.local.GetHour(), read.GetHour());
    }
    EXPECT_TRUE(zuz->protocolErrors().empty());
}

TEST_F(PadLinkTest, MemoryDumpInBothForms) {
    struct Case {
        const char* name;
        ZuzFirmware firmware;
        int afterFirstChunk;  // the counter grows before the update after chunk 0
        int progressEnd;
        int reads;
    };
    const Case cases[] = {
        {"current", ZuzFirmware::current(), 6, 106, 265},
        {"earlier", ZuzFirmware::earlier(), 2, 99, 2731},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useFirmware(c.firmware);
        std::vector<uint8_t>& memory = zuz->memory().bytes();
        for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<uint8_t>(i * 7 + i / 4096);
        const auto link = connect();

        std::vector<uint8_t> image(PadDevice::kMemorySize, 0);
        zuztest::RecordingProgress progress;
        waits.yields = 0;
        ASSERT_TRUE(link->downloadMemory(image.data(), progress));
        EXPECT_TRUE(image == memory);
        const std::string file = dir.read("12345678.bin");
        EXPECT_EQ(1048576u, file.size());
        EXPECT_TRUE(std::equal(file.begin(), file.end(), memory.begin(), [](char a, uint8_t b) { return uint8_t(a) == b; }));
        EXPECT_EQ(std::set<std::string>{"12345678.bin"}, dir.entries(".", "12345678.bin"));

        ASSERT_EQ(static_cast<std::size_t>(c.reads), progress.values.size());
        EXPECT_EQ(1, progress.values[0]);
        EXPECT_EQ(c.afterFirstChunk, progress.values[1]);
        EXPECT_EQ(c.progressEnd, progress.values.back());
        EXPECT_TRUE(std::is_sorted(progress.values.begin(), progress.values.end()));
        EXPECT_EQ(c.reads, waits.yields) << "a yield before every read";
        EXPECT_TRUE(zuz->protocolErrors().empty());
    }
}

// A dump that breaks off reports failure and leaves the last complete copy
// of the memory in place, never a part of one.
TEST_F(PadLinkTest, BrokenDumpKeepsTheLastCompleteCopy) {
    const ZuzFault faults[] = {ZuzFault::Unplug, ZuzFault::ShortReply, ZuzFault::NoAnswer};
    for (const ZuzFault fault : faults) {
        SCOPED_TRACE(static_cast<int>(fault));
        useFirmware(ZuzFirmware::current());
        dir.write("12345678.bin", "the previous dump");
        const auto link = connect();
        std::vector<uint8_t> image(PadDevice::kMemorySize);
        SilentProgress silent;
        zuz->scheduleFault(fault, 100);
        EXPECT_FALSE(link->downloadMemory(image.data(), silent));
        EXPECT_EQ("the previous dump", dir.read("12345678.bin"));
        EXPECT_EQ(std::set<std::string>{"12345678.bin"}, dir.entries(".", "12345678.bin"));
    }
}

// In a working folder others can write to, a link planted at the memory
// image's name would have the image written over someone else's file: the
// memory is still read, but the link is refused and its target left alone.
TEST_F(PadLinkTest, AMemoryDumpNeverWritesThroughAPlantedLink) {
    if (!test::posixFileSystem()) GTEST_SKIP() << "no symbolic links for everyone here";
    useFirmware(ZuzFirmware::current());
    dir.write("victim/.bashrc", "precious");
    std::filesystem::create_symlink(dir.path() + "/victim/.bashrc", dir.path() + "/12345678.bin");
    // Where an earlier version wrote the image first.
    std::filesystem::create_symlink(dir.path() + "/victim/.profile", dir.path() + "/12345678.bin.part");
    const auto link = connect();
    std::vector<uint8_t> image(PadDevice::kMemorySize);
    SilentProgress silent;
    test::LogLines log;
    EXPECT_TRUE(link->downloadMemory(image.data(), silent));
    EXPECT_EQ("precious", dir.read("victim/.bashrc"));
    EXPECT_EQ(std::set<std::string>{".bashrc"}, dir.entries("victim"));
    EXPECT_EQ((std::set<std::string>{"12345678.bin", "12345678.bin.part"}), dir.entries(".", "12345678.bin"));
    EXPECT_TRUE(log.has(wxLOG_Warning, "12345678.bin is a link; Velyra does not write through links. Remove it, or "
                                       "choose another folder."));
}

// Up to 8 passes of 38 polls of 500 ms each: about 152 s.
TEST_F(PadLinkTest, EraseWaitsUpToEightPasses) {
    constexpr int64_t kPassMs = 38 * 500;
    struct Case {
        const char* name;
        int64_t eraseMs;     // negative: never acknowledged
        int64_t unplugMs;    // negative: stays plugged in
        int result;
        int64_t minElapsed, maxElapsed;
    };
    const Case cases[] = {
        {"first pass", 5000, -1, kOk, kPassMs, kPassMs},
        {"eighth pass", 7 * kPassMs + 4000, -1, kOk, 8 * kPassMs - 500, 8 * kPassMs},
        {"never", -1, -1, kUnexpectedAnswer, 8 * kPassMs, 8 * kPassMs},
        {"unplugged", -1, 30000, kCommunicationFailed, 30000, 30500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useFirmware(ZuzFirmware::current());
        zuz->memory().bytes()[0] = 0x12;
        const auto link = connect();
        zuz->setEraseMs(c.eraseMs);
        if (c.unplugMs >= 0) zuz->unplugAfterMs(c.unplugMs);
        const int64_t start = clock.nowMs();
        const int yieldsBefore = waits.yields;
        waits.notices.clear();
        EXPECT_EQ(c.result, link->eraseMemory());
        const int64_t elapsed = clock.nowMs() - start;
        EXPECT_GE(elapsed, c.minElapsed);
        EXPECT_LE(elapsed, c.maxElapsed);
        // The window gets the event loop at least every 50 ms of the wait, and no busy notice.
        EXPECT_GE(waits.yields - yieldsBefore, elapsed / 50);
        EXPECT_TRUE(waits.notices.empty());
        EXPECT_EQ(0xFF, zuz->memory().bytes()[0]);
        if (c.unplugMs < 0) {
            EXPECT_EQ(static_cast<ftdi::DWORD>(PadLink::kReadTimeoutMs), zuz->readTimeoutMs());
        }
    }
}

TEST_F(PadLinkTest, RunTestResults) {
    struct Case {
        const char* name;
        int test;
        int answer;  // -1: the ZUZ's own answer; -2: no answer at all
        int64_t keyPressMs;
        int result;
        bool durationSent;
        const char* logged;
    };
    const Case cases[] = {
        {"unknown test", 11, -1, 0, kInvalidTest, false, nullptr},
        {"icon", 1, -1, 0, kOk, true, nullptr},
        {"icon, wrong answer", 3, 4, 0, kUnexpectedAnswer, true, nullptr},
        {"beep", 6, -1, 0, kOk, false, nullptr},
        {"charge passed", 9, 0x0D, 0, kOk, false, nullptr},
        {"charge failed", 9, 0x07, 0, kUnexpectedAnswer, false, "Charge test failed with return code: 7"},
        {"shock key pressed", 7, -1, 1000, kOk, true, nullptr},
        {"shock key not pressed", 7, 0xFF, 0, kKeyTimedOut, true, nullptr},
        {"shock key, silence", 7, -2, 0, kNoData, true, nullptr},
        {"on/off key not pressed", 8, -1, -1, kKeyTimedOut, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useFirmware(ZuzFirmware::current());
        if (c.answer != -1) zuz->setTestAnswer(c.test, c.answer == -2 ? -1 : c.answer, 500);
        zuz->setKeyPressMs(c.keyPressMs);
        const auto link = connect();
        const int packetsBefore = zuz->packetsReceived();
        zuztest::LogCapture log;

        EXPECT_EQ(c.result, link->runTest(c.test, 5));
        EXPECT_EQ(c.durationSent ? 1 : 0, zuz->commandCount(kSetTestDurationCommand));
        if (c.test > 10) {
            EXPECT_EQ(packetsBefore, zuz->packetsReceived());
        }
        EXPECT_EQ(c.logged ? 1 : 0, log.count(wxLOG_Error));
        if (c.logged) {
            EXPECT_TRUE(log.has(wxLOG_Error, c.logged));
        }
        EXPECT_TRUE(zuz->protocolErrors().empty());
    }
}

TEST_F(PadLinkTest, ConfigurationSectorWriteIsReadBack) {
    PadLink::ConfigSector sector{};
    sector[0] = 0;
    sector[1] = 4;
    sector[2] = 2;
    sector[9] = 0x18;
    struct Case {
        int corruptByte;
        int result;
    };
    for (const Case& c : {Case{-1, kOk}, Case{40, kReadBackDiffers}}) {
        SCOPED_TRACE(c.corruptByte);
        useFirmware(ZuzFirmware::current());
        const auto link = connect();
        zuz->corruptNextConfigWrite(c.corruptByte);
        waits.notices.clear();
        EXPECT_EQ(c.result, link->writeConfigSector(sector));
        ASSERT_EQ(1u, waits.notices.size()) << "a quiet wait of 1 ms shows the notice at once";
        EXPECT_EQ("Please wait, reading ZUZ memory...", waits.notices[0]);
        PadLink::ConfigSector read{};
        EXPECT_EQ(kOk, link->readConfigSector(read));
        EXPECT_EQ(c.result == kOk, read == sector);
    }
}

TEST_F(PadLinkTest, LegacyConfigurationOnlyOnFirstVersionZuz) {
    EXPECT_FALSE(connect()->enterLegacyConfig());

    useFirmware(ZuzFirmware::firstVersion());
    const auto link = connect();
    PadLink::SoftwareVersion version{};
    ASSERT_EQ(kOk, link->getSoftwareVersion(version));
    EXPECT_EQ((PadLink::SoftwareVersion{1, 0, 9}), version);
    EXPECT_TRUE(link->enterLegacyConfig());
    PadLink::ConfigSector buffer{0, 3, 4, 1, 2, 3, 0};
    buffer[20] = 0x77;  // beyond the seven bytes that count
    EXPECT_TRUE(link->setLegacyConfiguration(buffer));
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 7, zuz->configSector().begin()));
    EXPECT_EQ(1u, waits.notices.size()) << "the ZUZ took longer than the quiet wait of 1.5 s";
    PadLink::ConfigSector sector{};
    EXPECT_EQ(kCommunicationFailed, link->readConfigSector(sector)) << "a first version has no configuration sector";
}

TEST_F(PadLinkTest, LevelsPowerDownAndUnplugging) {
    const auto link = connect();
    zuz->setBatteryLevel(0x02B9);
    zuz->setChargeLevel(491);
    int battery = 0, charge = 0;
    EXPECT_EQ(kOk, link->readBatteryLevel(battery));
    EXPECT_EQ(kOk, link->readChargeLevel(charge));
    EXPECT_EQ(697, battery);
    EXPECT_EQ(491, charge);

    EXPECT_EQ(kOk, link->powerDown());
    EXPECT_FALSE(zuz->poweredOn());
    EXPECT_EQ(kCommunicationFailed, link->readBatteryLevel(battery));
    EXPECT_TRUE(link->isPresent());

    zuz->unplug();
    EXPECT_FALSE(link->isPresent());
    PadLink::SoftwareVersion version{};
    EXPECT_EQ(kCommunicationFailed, link->getSoftwareVersion(version));
    wxDateTime time;
    EXPECT_EQ(kCommunicationFailed, link->readClock(time));
}

// Without an adapter the real backend reports a status and nothing breaks.
TEST(Ftd2xxLibftdi, NoAdapterGivesAStatus) {
    ftdi::Ftd2xx& ft = ftdi::defaultFtd2xx();
    ftdi::FT_HANDLE handle = &handle;
    const ftdi::FT_STATUS status = ft.FT_OpenEx("Velyra test: no such adapter", ftdi::FT_OPEN_BY_DESCRIPTION, &handle);
    EXPECT_TRUE(status == ftdi::FT_DEVICE_NOT_FOUND || status == ftdi::FT_DEVICE_NOT_OPENED ||
                status == ftdi::FT_OTHER_ERROR || status == ftdi::FT_INSUFFICIENT_RESOURCES)
        << status;
    EXPECT_EQ(nullptr, handle);

    ftdi::DWORD n = 0;
    uint8_t byte = 0;
    EXPECT_EQ(ftdi::FT_INVALID_HANDLE, ft.FT_Read(&n, &byte, 1, &n));
    EXPECT_EQ(ftdi::FT_INVALID_HANDLE, ft.FT_GetStatus(nullptr, &n, &n, &n));
    EXPECT_EQ(ftdi::FT_INVALID_HANDLE, ft.FT_Close(&byte));

    PadLink link;  // the program's own way in
    if (link.openResult() == kOk) GTEST_SKIP() << "a ZUZ adapter is attached";
    EXPECT_EQ(PadLink::kOpenFailed, link.openResult());
    EXPECT_FALSE(link.isConnected());
    EXPECT_FALSE(link.isPresent());
    EXPECT_EQ("Unknown", link.getSerialNumber());
}

} // namespace
} // namespace velyra
