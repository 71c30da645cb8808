#include "devices/Clock.h"
#include "devices/datacell/DataCellLink.h"
#include "devices/reader/ParallelReaderPort.h"
#include "devices/reader/UsbDeviceTable.h"
#include "devices/reader/UsbReaderPort.h"
#include "simulation/DataCellEmulator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velyra {
namespace {

TEST(ParallelReaderPortTest, ExchangeOfA5DrivesDataOutMsbFirstAndLeavesLinesHigh) {
    sim::DataCellEmulator cell;
    sim::EmulatedParallelPort io(cell);
    ManualClock clock;
    ParallelReaderPort port(0x378, clock);
    io.record = true;
    const long readsBefore = io.reads, writesBefore = io.writes;
    port.sendByte(0xA5);
    std::vector<int> dataOut;
    for (std::size_t i = 0; i + 1 < io.dataWrites.size(); ++i)
        if (!(io.dataWrites[i] & 0x04) && (io.dataWrites[i + 1] & 0x04)) dataOut.push_back((io.dataWrites[i + 1] >> 1) & 1);
    EXPECT_EQ(dataOut, (std::vector<int>{1, 0, 1, 0, 0, 1, 0, 1}));
    EXPECT_EQ(io.dataWrites.back() & 0x06, 0x06);
    // Three writes and a read per bit, and a read and a write per byte.
    EXPECT_EQ(io.writes - writesBefore, 25);
    EXPECT_EQ(io.reads - readsBefore, 9);
}

class UsbLayerTest : public ::testing::Test {
protected:
    sim::DataCellEmulator cell;
};

TEST_F(UsbLayerTest, WritesGoInChunksOf64) {
    struct Case {
        int count;
        std::vector<int> chunks;
    };
    for (const Case& c : {Case{64, {64}}, Case{65, {64, 1}}, Case{0, {}}}) {
        sim::EmulatedRxu rxu(&cell);
        UsbReaderPort port;
        ASSERT_TRUE(port.isOpen());
        rxu.transfers.clear();
        std::vector<uint8_t> data(static_cast<std::size_t>(c.count), 0xFF);
        EXPECT_EQ(usb::vendorWrite(c.count, data.data()), c.count);
        std::vector<int> chunks;
        for (const auto& t : rxu.transfers) {
            EXPECT_EQ(t.request, 0x10);
            chunks.push_back(t.length);
        }
        EXPECT_EQ(chunks, c.chunks) << c.count;
    }
}

TEST_F(UsbLayerTest, ShortReadFillsWholeBufferWithFF) {
    sim::EmulatedRxu rxu(&cell);
    UsbReaderPort port;
    cell.setPower(true);
    cell.setClockEnable(true);
    cell.exchange(0x20);  // the serial in clock RAM: bytes that are not 0xFF
    rxu.shortReads = true;
    uint8_t buffer[8] = {};
    port.receiveBytes(8, buffer);
    for (uint8_t b : buffer) EXPECT_EQ(b, 0xFF);
}

TEST_F(UsbLayerTest, ControlTransferIsTriedTenTimes) {
    sim::EmulatedRxu rxu(&cell);
    UsbReaderPort port;
    rxu.transfers.clear();
    rxu.failTransfers = 10;
    EXPECT_EQ(usb::vendorCommand(1), -4);
    EXPECT_EQ(rxu.transfers.size(), 10u);
    rxu.failTransfers = 9;
    EXPECT_EQ(usb::vendorCommand(1), 0);
    EXPECT_EQ(usb::vendorCommand(7), -2);
}

TEST_F(UsbLayerTest, ScanCases) {
    struct Case {
        std::vector<std::string> serials;
        int scan;
        bool portOpen;
    };
    std::vector<std::string> many(128, "ZMT0000001");
    for (const Case& c : {Case{{"ZMT0000001"}, 1, true}, Case{{"ABC0000001"}, -1, false}, Case{{}, 0, false},
                          Case{many, -3, false}}) {
        sim::EmulatedRxu rxu(&cell, c.serials);
        char serials[usb::kScanSlots][usb::kSerialSize] = {};
        testing::internal::CaptureStdout();
        EXPECT_EQ(usb::scanDevices(usb::kRxuVendor, usb::kRxuProduct, serials), c.scan);
        const std::string out = testing::internal::GetCapturedStdout();
        if (c.scan == -1) {
            EXPECT_EQ(out, "ERROR: Serial String Error!\n");
        }
        if (c.scan == -3) {
            EXPECT_EQ(out, "MAX_DEVICES exceeded\n");
        }
        EXPECT_EQ(rxu.openHandles, 0);
        if (c.scan != -3) {
            {
                UsbReaderPort port;
                EXPECT_EQ(port.isOpen(), c.portOpen);
            }
            sim::EmulatedParallelPort io(cell);
            ManualClock clock;
            DataCellLink link(clock);
            EXPECT_EQ(link.isParallel(), !c.portOpen);
        }
    }
}

} // namespace
} // namespace velyra
