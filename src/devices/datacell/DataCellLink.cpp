#include "devices/datacell/DataCellLink.h"

#include "devices/Clock.h"
#include "devices/ConsoleLines.h"
#include "devices/DeviceNotFoundText.h"
#include "devices/reader/ParallelReaderPort.h"
#include "devices/reader/UsbReaderPort.h"
#include "devices/zuz/PadProtocol.h"
#include "wxUtility/BigEndian.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace velyra {
namespace {

void say(const char* line) { std::fputs(line, consoleStream()); }

uint8_t toBcd(int v) { return static_cast<uint8_t>(((v / 10) << 4) | (v % 10)); }
int fromBcd(uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); }

// The value of a BCD register, or -1 when a digit is not decimal or the value lies outside [low, high].
int bcdField(uint8_t b, int low, int high) {
    if ((b >> 4) > 9 || (b & 0x0F) > 9) return -1;
    const int v = fromBcd(b);
    return v < low || v > high ? -1 : v;
}

std::unique_ptr<ReaderPort> chooseTransport(Clock& clock, bool& parallel) {
    auto usb = std::make_unique<UsbReaderPort>(clock);
    parallel = !usb->isOpen();
    if (!parallel) return usb;
    usb.reset();
    return std::make_unique<ParallelReaderPort>(0x378, clock);
}

} // namespace

DataCellLink::DataCellLink() : DataCellLink(systemClock()) {}

DataCellLink::DataCellLink(Clock& clock) : clock_(clock) {
    port_ = chooseTransport(clock_, isParallel_);
    port_->setPower(false);
    port_->setClockEnableLine(false);
    port_->setCardSelectLine(true);
}

DataCellLink::DataCellLink(std::unique_ptr<ReaderPort> port, bool parallel, Clock& clock)
    : isParallel_(parallel), port_(std::move(port)), clock_(clock) {
    port_->setPower(false);
    port_->setClockEnableLine(false);
    port_->setCardSelectLine(true);
}

DataCellLink::~DataCellLink() { close(); }

bool DataCellLink::open(ErrorPresenter* parent, bool quiet) {
    if (isOpen_) return false;
    isOpen_ = true;
    port_->setPower(true);
    clock_.sleepMs(200);
    if (isParallel_) openedAtMs_ = clock_.nowMs();
    if (initCard()) return true;
    close();
    if (!quiet && parent)
        parent->showError(deviceNotFoundText(MissingDevice::DataCell), _("Communications Error"));
    return false;
}

bool DataCellLink::readerMayBePresent() const { return port_->isPresent(); }

void DataCellLink::close() {
    if (!isOpen_) return;
    if (isParallel_) addUsage(static_cast<long>(clock_.nowMs() - openedAtMs_));
    port_->setPower(false);
    isOpen_ = false;
}

void DataCellLink::sendCommand(uint8_t command, uint32_t argument, uint8_t checksum) {
    uint8_t frame[6];
    frame[0] = static_cast<uint8_t>(0x40 | command);
    writeBe32(frame + 1, argument);
    frame[5] = checksum;
    port_->sendBytes(6, frame);
}

uint8_t DataCellLink::waitResponse() {
    for (int poll = 0; poll < kResponsePolls; ++poll) {
        const uint8_t v = port_->receiveByte();
        if (poll == 0 && v == 0x3F) {
            say("Info -- Ignoring LW rev MMC power on init byte 0x3F\n");
            continue;
        }
        if (v == 0x00 || v == 0x01 || v == 0xFE) {
            std::fflush(consoleStream());
            return v;
        }
        if (v == 0xFF) continue;
        std::fprintf(consoleStream(), "MMC response = ( %x", v);
        static const struct {
            uint8_t bit;
            const char* text;
        } kBits[] = {{0x02, "Erase reset "},     {0x04, "Illegal command "}, {0x08, "Com CRC error "},
                     {0x10, "Erase_seq_error "}, {0x20, "Address error "},   {0x40, "Parameter error "}};
        for (const auto& b : kBits)
            if (v & b.bit) say(b.text);
        say(")\n");
    }
    say("MMC response time out\n");
    std::fflush(consoleStream());
    return 0xFF;
}

bool DataCellLink::initCard() {
    static const uint8_t kIdleClocks[10] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    port_->setCardSelectLine(true);
    port_->sendBytes(10, kIdleClocks);
    port_->setCardSelectLine(false);
    sendCommand(0, 0, 0x95);
    uint8_t r = waitResponse();
    if (r != 0x01) {
        say("MMC Initialisation failed\n");
        std::fflush(consoleStream());
        return false;
    }
    // A card that never leaves the idle state must not hold the program for ever.
    const int64_t start = clock_.nowMs();
    long polls = 0;
    while (r == 0x01) {
        if (clock_.nowMs() - start > kStartUpLimitMs || ++polls > kBusyPollLimit / 1000) {
            port_->setCardSelectLine(true);
            say("MMC initialisation time out\n");
            std::fflush(consoleStream());
            return false;
        }
        port_->setCardSelectLine(true);
        port_->sendByte(0xFF);
        port_->setCardSelectLine(false);
        sendCommand(1, 0x00FFC000);
        r = waitResponse();
    }
    port_->setCardSelectLine(true);
    port_->sendByte(0xFF);
    return true;
}

bool DataCellLink::readBlock(unsigned block, uint8_t* buffer) {
    bool done = false;
    for (int attempt = 0; attempt < 5 && !done; ++attempt) {
        if (attempt > 0) {
            port_->setPower(false);
            port_->setPower(true);
            if (!initCard()) return false;
        }
        port_->setCardSelectLine(false);
        sendCommand(17, block * 512u);
        if (waitResponse() == 0x00) {
            if (waitResponse() == 0xFE) {
                port_->receiveBytes(512, buffer);
                done = true;
            }
        } else if (waitResponse() == 0xFF) {
            say("Wait For response causing error\n");
        }
    }
    static const uint8_t kTrail[3] = {0xFF, 0xFF, 0xFF};
    port_->sendBytes(3, kTrail);
    port_->setCardSelectLine(true);
    if (!done) {
        say("Problem accessing battery check battery is securely in unit and try again\n");
        std::fflush(consoleStream());
    }
    return done;
}

bool DataCellLink::waitWhileBusy(int64_t limitMs) {
    const int64_t start = clock_.nowMs();
    for (long polls = 0; polls < kBusyPollLimit; ++polls) {
        if (port_->receiveByte() != 0x00) return true;
        if (clock_.nowMs() - start > limitMs) break;
    }
    return false;
}

bool DataCellLink::writeBlock(unsigned block, const uint8_t* data) {
    port_->setCardSelectLine(false);
    sendCommand(24, block * 512u);
    const bool accepted = waitResponse() == 0x00;
    uint8_t dataResponse = 0;
    bool idle = true;
    if (accepted) {
        uint8_t frame[516];
        frame[0] = 0xFF;
        frame[1] = 0xFE;
        std::memcpy(frame + 2, data, 512);
        frame[514] = frame[515] = 0xFF;
        port_->sendBytes(516, frame);
        dataResponse = port_->receiveByte() & 0x0F;
        idle = waitWhileBusy(kWriteBusyLimitMs);
    }
    port_->sendByte(0xFF);
    port_->setCardSelectLine(true);
    if (accepted && !idle) {
        say("MMC write busy time out\n");  // the block may or may not hold the data
        std::fflush(consoleStream());
        return false;
    }
    if (accepted && dataResponse == 0x05) return true;
    if (accepted)
        std::fprintf(consoleStream(), "ERROR - MMC returned data response 0x%02x after CRC\n", dataResponse);
    else
        say("Write command failed to MMC!\n");
    std::fflush(consoleStream());
    return false;
}

bool DataCellLink::eraseBlocks(unsigned first, unsigned last) {
    const auto bound = [&](uint8_t command, unsigned block) {
        port_->setCardSelectLine(false);
        sendCommand(command, block * 512u);
        waitResponse();
        port_->setCardSelectLine(true);
        port_->sendByte(0xFF);
    };
    bound(32, first);
    bound(33, last);
    port_->setCardSelectLine(false);
    sendCommand(38, 0xFFFFFFFFu);
    bool idle = true;
    if (waitResponse() == 0x00) idle = waitWhileBusy(kEraseBusyLimitMs);
    port_->setCardSelectLine(true);
    port_->sendByte(0xFF);
    if (!idle) {
        say("MMC erase busy time out\n");
        std::fflush(consoleStream());
    }
    return idle;
}

void DataCellLink::clockRead(uint8_t address, unsigned count, uint8_t* out) {
    port_->setClockEnableLine(true);
    port_->sendByte(address);
    port_->receiveBytes(count, out);
    port_->setClockEnableLine(false);
}

void DataCellLink::clockWrite(uint8_t address, unsigned count, const uint8_t* data) {
    uint8_t frame[32];
    frame[0] = static_cast<uint8_t>(address + 0x80);
    std::memcpy(frame + 1, data, count);
    port_->setClockEnableLine(true);
    port_->sendBytes(count + 1, frame);
    port_->setClockEnableLine(false);
}

bool DataCellLink::isClockReady() {
    uint8_t control = 0;
    clockRead(0x0F, 1, &control);
    if (control & 0x80) return false;
    const uint8_t probe = 0xAA;
    clockWrite(0x7F, 1, &probe);
    uint8_t back = 0;
    clockRead(0x7F, 1, &back);
    return back == 0xAA;
}

wxDateTime DataCellLink::readClock() {
    if (!isClockReady()) {
        wxLogMessage("RTC not ready");
        return wxDateTime();
    }
    uint8_t status[2];
    clockRead(0x0F, 2, status);
    uint8_t r[15];
    clockRead(0x00, 15, r);
    // Every field, the year too, must be BCD within its range: a chip that
    // lost its time holds anything.
    const int year = bcdField(r[6], 0, 99), month = bcdField(r[5], 1, 12), day = bcdField(r[4], 1, 31);
    const int hour = bcdField(r[2], 0, 23), minute = bcdField(r[1], 0, 59), second = bcdField(r[0], 0, 59);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) return wxDateTime();
    zuz::ClockFields utc;
    utc.year = 2000 + year;
    utc.month = month;
    utc.day = day;
    utc.hour = hour;
    utc.minute = minute;
    utc.second = second;
    // Plain calendar arithmetic, no time-zone state: shown later in the local
    // zone with the offset of that moment, daylight saving included.
    return zuz::instantFromUtc(utc);
}

bool DataCellLink::writeClock(const wxDateTime& local) {
    if (!local.IsValid()) return false;  // no time to write; the chip keeps its own
    if (!isClockReady()) {
        wxLogMessage("RTC not ready for writing");
        return false;
    }
    uint8_t r[15];
    clockRead(0x00, 15, r);
    // The instant is absolute: the daylight-saving rule at that date-time was
    // applied when it was made from the local time.
    const zuz::ClockFields utc = zuz::utcFields(local);
    r[0] = toBcd(utc.second);
    r[1] = toBcd(utc.minute);
    r[2] = toBcd(utc.hour);
    r[3] = static_cast<uint8_t>(utc.weekday);  // 1 is Sunday
    r[4] = toBcd(utc.day);
    r[5] = toBcd(utc.month);
    r[6] = toBcd(utc.year % 100);
    if (!isClockReady()) {
        wxLogError("RTC write fialed");
        return false;
    }
    clockWrite(0x00, 15, r);
    return true;
}

int DataCellLink::readUsageCounter() {
    uint8_t marker[2];
    clockRead(0x3E, 2, marker);
    if (marker[0] != 'i' || marker[1] != 't') return -1;
    uint8_t v[4];
    clockRead(0x40, 4, v);
    return static_cast<int>(readBe32(v));
}

void DataCellLink::writeUsageCounter(unsigned value) {
    uint8_t v[4];
    writeBe32(v, value);
    clockWrite(0x40, 4, v);
    const uint8_t marker[2] = {'i', 't'};
    clockWrite(0x3E, 2, marker);
}

int DataCellLink::addUsage(long milliseconds) {
    uint8_t marker[2];
    clockRead(0x3E, 2, marker);
    if (marker[0] != 'i' || marker[1] != 't') return -1;
    const uint64_t units = static_cast<uint64_t>(std::max(0L, milliseconds)) * 64 / 1000;
    const auto added = [&](uint32_t counter) {
        return static_cast<uint32_t>(std::min<uint64_t>(counter + units, kCapacity));
    };
    uint8_t v[4];
    clockRead(0x40, 4, v);
    writeBe32(v, added(readBe32(v)));
    clockWrite(0x40, 4, v);
    if (!initCard()) return -2;
    uint8_t block[512];
    if (!readBlock(0, block)) return -3;
    writeBe32(block, added(readBe32(block)));
    return writeBlock(0, block) ? 1 : -4;
}

bool DataCellLink::hasRechargeableMarker() {
    uint8_t m[2];
    clockRead(0x44, 2, m);
    return m[0] == 'w' && m[1] == 'U';
}

wxString DataCellLink::readClockSerial() {
    uint8_t s[25];
    clockRead(0x20, 25, s);
    const std::size_t n = strnlen(reinterpret_cast<const char*>(s), sizeof s);
    const std::string text(reinterpret_cast<const char*>(s), n);
    if (text.compare(0, 4, "BSN-") != 0) return "Unknown";
    return wxString::FromAscii(text.c_str());
}

} // namespace velyra
