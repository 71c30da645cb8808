#include "DataCellTestSupport.h"

#include "devices/ConsoleLines.h"
#include "devices/reader/ReaderPort.h"
#include "support/ProcessState.h"
#include "wxUtility/BigEndian.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

namespace velyra {
namespace {

using celltest::EmulatedCell;
using celltest::Transport;

// Answers receiveByte from a script, then 0xFF.
class ScriptedPort : public ReaderPort {
public:
    std::deque<uint8_t> script;
    int polls = 0;
    void setCardSelectLine(bool) override {}
    uint8_t sendByte(uint8_t) override { return 0xFF; }
    uint8_t receiveByte() override {
        ++polls;
        if (script.empty()) return 0xFF;
        const uint8_t v = script.front();
        script.pop_front();
        return v;
    }
    void sendBytes(unsigned, const uint8_t*) override {}
    void receiveBytes(unsigned n, uint8_t* b) override {
        for (unsigned i = 0; i < n; ++i) b[i] = receiveByte();
    }
    void setClockEnableLine(bool) override {}
    void setPower(bool) override {}
};

TEST(DataCellLinkTest, ResponseRules) {
    struct Case {
        std::vector<uint8_t> script;
        uint8_t result;
        std::string out;
    };
    std::vector<uint8_t> late(1000, 0xFF), tooLate(1001, 0xFF);
    late.push_back(0x00);
    tooLate.push_back(0x00);
    const Case cases[] = {
        {{0x3F, 0x01}, 0x01, "Info -- Ignoring LW rev MMC power on init byte 0x3F\n"},
        {{0xFF, 0x3F, 0xFE},
         0xFE,
         "MMC response = ( 3fErase reset Illegal command Com CRC error Erase_seq_error Address error )\n"},
        {late, 0x00, ""},
        {tooLate, 0xFF, "MMC response time out\n"},
    };
    ManualClock clock;
    for (const Case& c : cases) {
        auto port = std::make_unique<ScriptedPort>();
        ScriptedPort* p = port.get();
        DataCellLink link(std::move(port), false, clock);
        p->script.assign(c.script.begin(), c.script.end());
        testing::internal::CaptureStdout();
        EXPECT_EQ(link.waitResponse(), c.result);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
        EXPECT_LE(p->polls, 1001);
    }
}

// velyra-cli keeps standard output for results: the link's console lines then go
// to standard error, while the program keeps them on standard output.
TEST(DataCellLinkTest, ConsoleLinesGoToTheChosenStream) {
    ManualClock clock;
    for (std::FILE* stream : {stderr, static_cast<std::FILE*>(nullptr)}) {
        auto port = std::make_unique<ScriptedPort>();
        DataCellLink link(std::move(port), false, clock);
        setConsoleStream(stream);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(link.waitResponse(), 0xFF);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        setConsoleStream(nullptr);
        EXPECT_EQ(stream ? err : out, "MMC response time out\n");
        EXPECT_EQ(stream ? out : err, "");
    }
}

class DataCellLinkTransportTest : public ::testing::TestWithParam<Transport> {};

TEST_P(DataCellLinkTransportTest, MissingTokenIsRetriedAfterSupplyCycle) {
    EmulatedCell e(GetParam());
    auto link = e.link();
    EXPECT_EQ(link->isParallel(), GetParam() == Transport::Parallel);
    ASSERT_TRUE(link->open(nullptr, true));
    EXPECT_FALSE(link->open(nullptr, true));
    e.cell.blockBytes(7)[0] = 0x42;
    e.cell.failBlock(7, 1);
    uint8_t buffer[512] = {};
    EXPECT_TRUE(link->readBlock(7, buffer));
    EXPECT_EQ(buffer[0], 0x42);
    EXPECT_EQ(e.cell.blockReads, (std::vector<uint32_t>{7, 7}));

    e.cell.failBlock(7, 5);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(link->readBlock(7, buffer));
    EXPECT_NE(testing::internal::GetCapturedStdout().find(
                  "Problem accessing battery check battery is securely in unit and try again\n"),
              std::string::npos);
}

TEST_P(DataCellLinkTransportTest, WriteReadEraseRoundTrip) {
    EmulatedCell e(GetParam());
    auto link = e.link();
    ASSERT_TRUE(link->open(nullptr, true));
    uint8_t data[512], back[512];
    for (int i = 0; i < 512; ++i) data[i] = static_cast<uint8_t>(i * 7);
    EXPECT_TRUE(link->writeBlock(100, data));
    ASSERT_TRUE(link->readBlock(100, back));
    EXPECT_EQ(std::vector<uint8_t>(back, back + 512), std::vector<uint8_t>(data, data + 512));
    EXPECT_TRUE(link->eraseBlocks(100, 101));
    ASSERT_TRUE(link->readBlock(100, back));
    EXPECT_EQ(std::vector<uint8_t>(512, 0x00), std::vector<uint8_t>(back, back + 512));
}

TEST_P(DataCellLinkTransportTest, BusyCardIsGivenUpAfterItsBound) {
    EmulatedCell e(GetParam());
    auto link = e.link();
    ASSERT_TRUE(link->open(nullptr, true));
    e.cell.setBusyBytes(3000);
    e.clock.tick = 1;
    uint8_t data[512] = {};
    testing::internal::CaptureStdout();
    EXPECT_FALSE(link->writeBlock(9, data));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("MMC write busy time out\n"), std::string::npos);

    // A card that never leaves the idle state.
    link->close();
    e.cell.setInitPolls(1 << 30);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(link->open(nullptr, true));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("MMC initialisation time out\n"), std::string::npos);
}

TEST_P(DataCellLinkTransportTest, NoCardFailsOpenWithTheBox) {
    struct Box : ErrorPresenter {
        std::vector<std::string> shown;
        void showError(const wxString& m, const wxString& c) override {
            shown.push_back((m + "|" + c).ToStdString());
        }
    } box;
    EmulatedCell e(GetParam());
    e.cell.setCardPresent(false);
    auto link = e.link();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(link->open(&box, false));
    EXPECT_FALSE(link->open(&box, true));
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(link->isOpen());
    ASSERT_EQ(1u, box.shown.size());
    EXPECT_EQ(0u, box.shown[0].find("Check all connections and select option again\n\nThe Data-Cell was not found"));
    EXPECT_NE(std::string::npos, box.shown[0].find("--demo"));
    EXPECT_NE(std::string::npos, box.shown[0].find("|Communications Error"));
}

TEST_P(DataCellLinkTransportTest, AddUsageRoundsDownAndCaps) {
    struct Case {
        uint32_t counter;
        long ms;
        uint32_t expected;
    };
    for (const Case& c : {Case{1000, 999, 1063}, Case{1000, 10, 1000}, Case{10855990, 313, 10856000}}) {
        EmulatedCell e(GetParam());
        writeBe32(&e.cell.clockRam()[0x40], c.counter);
        writeBe32(e.cell.blockBytes(0), c.counter);
        auto link = e.link();
        ASSERT_TRUE(link->open(nullptr, true));
        EXPECT_EQ(link->addUsage(c.ms), 1);
        EXPECT_EQ(readBe32(&e.cell.clockRam()[0x40]), c.expected);
        EXPECT_EQ(readBe32(e.cell.blockBytes(0)), c.expected);
    }
}

TEST_P(DataCellLinkTransportTest, CloseBooksPoweredTimeOnParallelOnly) {
    EmulatedCell e(GetParam());
    {
        auto link = e.link();
        ASSERT_TRUE(link->open(nullptr, true));
        e.clock.sleepMs(1000);
    }
    const uint32_t expected = GetParam() == Transport::Parallel ? 6400 + 64 : 6400;
    EXPECT_EQ(readBe32(&e.cell.clockRam()[0x40]), expected);
    EXPECT_FALSE(e.cell.powered());
}

TEST_P(DataCellLinkTransportTest, ClockRegistersAndRam) {
    EmulatedCell e(GetParam());
    auto link = e.link();
    ASSERT_TRUE(link->open(nullptr, true));
    EXPECT_TRUE(link->isClockReady());
    EXPECT_EQ(link->readClockSerial(), "BSN-0001234");
    EXPECT_EQ(link->readUsageCounter(), 6400);
    link->writeUsageCounter(777);
    EXPECT_EQ(link->readUsageCounter(), 777);
    EXPECT_FALSE(link->hasRechargeableMarker());
    e.cell.clockRam()[0x44] = 'w';
    e.cell.clockRam()[0x45] = 'U';
    EXPECT_TRUE(link->hasRechargeableMarker());
    e.cell.clockRam()[0x3F] = 0;
    EXPECT_EQ(link->readUsageCounter(), -1);
    e.cell.clockRam()[0x20] = 'X';
    EXPECT_EQ(link->readClockSerial(), "Unknown");

    e.cell.setOscillatorStopped(true);
    wxLogNull quiet;
    EXPECT_FALSE(link->readClock().IsValid());
}

TEST_P(DataCellLinkTransportTest, ClockRegistersThatAreNotBcdGiveNoTime) {
    EmulatedCell e(GetParam());
    auto link = e.link();
    ASSERT_TRUE(link->open(nullptr, true));
    ASSERT_TRUE(link->readClock().IsValid());
    struct Case { int reg; uint8_t value; };
    // Year A0 once read as 2100; a seconds digit A as 50.
    for (const Case c : {Case{6, 0xA0}, {6, 0x2F}, {5, 0x1A}, {5, 0x13}, {4, 0x00}, {4, 0x3A},
                         {2, 0x24}, {1, 0x0B}, {0, 0x4A}, {0, 0x60}}) {
        const uint8_t saved = e.cell.clockRam()[c.reg];
        e.cell.clockRam()[c.reg] = c.value;
        EXPECT_FALSE(link->readClock().IsValid()) << "register " << c.reg << " = " << int(c.value);
        e.cell.clockRam()[c.reg] = saved;
    }
    e.cell.clockRam()[6] = 0x99;
    EXPECT_EQ(2099, link->readClock().GetYear(wxDateTime::UTC));
}

TEST_P(DataCellLinkTransportTest, RunningEmulatedClockCountsOnAlsoAfterAWrite) {
    EmulatedCell e(GetParam());
    e.cell.runClockOn(e.clock);
    auto link = e.link();
    ASSERT_TRUE(link->open(nullptr, true));
    const wxDateTime before = link->readClock();
    ASSERT_TRUE(before.IsValid());
    e.clock.sleepMs(61000);
    const wxLongLong moved = (link->readClock() - before).GetSeconds();
    EXPECT_GE(moved, 61);
    EXPECT_LE(moved, 62);

    // Written at Saturday 23:59:58 UTC: two seconds on it is Sunday, the weekday register counts on.
    const wxDateTime written = wxDateTime(31, wxDateTime::Jan, 2026, 23, 59, 58).FromTimezone(wxDateTime::UTC);
    link->writeClock(written);
    ASSERT_EQ(7, e.cell.clockRam()[3]);
    e.clock.sleepMs(2000);
    const wxLongLong since = (link->readClock() - written).GetSeconds();
    EXPECT_GE(since, 2);
    EXPECT_LE(since, 3);
    EXPECT_EQ(1, e.cell.clockRam()[3]);
    EXPECT_EQ(0x01, e.cell.clockRam()[4]);
    EXPECT_EQ(0x02, e.cell.clockRam()[5]);

    // A stopped oscillator keeps the time where it stands.
    e.cell.setOscillatorStopped(true);
    const wxDateTime stopped = e.cell.clockUtc();
    e.clock.sleepMs(5000);
    link->isClockReady();
    EXPECT_EQ(stopped, e.cell.clockUtc());
}

TEST_P(DataCellLinkTransportTest, ClockWriteEastOfUtcAtMonthEnd) {
    const test::ScopedZone berlin("Europe/Berlin");
    if (!berlin.inForce()) GTEST_SKIP() << "the local zone cannot be made Europe/Berlin here";
    {
        EmulatedCell e(GetParam());
        auto link = e.link();
        ASSERT_TRUE(link->open(nullptr, true));
        const wxDateTime local(31, wxDateTime::Jan, 2026, 23, 30, 0);
        link->writeClock(local);
        const auto& r = e.cell.clockRam();
        EXPECT_EQ(r[2], 0x22);  // 22:30 UTC
        EXPECT_EQ(r[4], 0x31);
        EXPECT_EQ(r[5], 0x01);
        EXPECT_EQ(r[6], 0x26);
        EXPECT_EQ(r[3], 7);  // Saturday
        EXPECT_EQ(link->readClock(), local);
        // Summer: two hours east.
        link->writeClock(wxDateTime(31, wxDateTime::Jul, 2026, 23, 30, 0));
        EXPECT_EQ(r[2], 0x21);
        EXPECT_EQ(r[4], 0x31);
    }
}

TEST_P(DataCellLinkTransportTest, MeasureBlockRead) {
    EmulatedCell e(GetParam());
    auto link = e.link();
    ASSERT_TRUE(link->open(nullptr, true));
    uint8_t buffer[512];
    const long accessesBefore = e.parallel.reads + e.parallel.writes;
    const auto t0 = std::chrono::steady_clock::now();
    constexpr int kBlocks = 20;
    for (int i = 0; i < kBlocks; ++i) ASSERT_TRUE(link->readBlock(static_cast<unsigned>(i), buffer));
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    RecordProperty("us_per_block", static_cast<int>(us / kBlocks));
    if (GetParam() == Transport::Parallel) {
        const double perByte = double(e.parallel.reads + e.parallel.writes - accessesBefore) / e.cell.exchanges;
        RecordProperty("port_accesses_per_byte", static_cast<int>(perByte * 100));
        EXPECT_LT(perByte, 36);
    }
}

INSTANTIATE_TEST_SUITE_P(Both, DataCellLinkTransportTest, ::testing::Values(Transport::Usb, Transport::Parallel),
                         [](const auto& info) { return std::string(celltest::nameOf(info.param)); });

} // namespace
} // namespace velyra

namespace velyra {
namespace {

TEST(DataCellEmulatorTest, CardRemovedDuringReadFailsTheRead) {
    celltest::EmulatedCell e(celltest::Transport::Usb);
    auto link = e.link();
    ASSERT_TRUE(link->open(nullptr, true));
    e.cell.removeDuringRead(100);
    uint8_t buffer[512];
    testing::internal::CaptureStdout();
    // The first attempt ends in 0xFF data; the retries find no card.
    link->readBlock(5, buffer);
    EXPECT_FALSE(link->readBlock(5, buffer));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(buffer[100], 0xFF);
}

} // namespace
} // namespace velyra
