#pragma once

#include "download/DataCellDevice.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>

namespace velyra {

class Clock;
class ReaderPort;

// Where the link shows the "Communications Error" box: the program answers
// with a message box with the error icon, parented to its window.
class ErrorPresenter {
public:
    virtual ~ErrorPresenter() = default;
    virtual void showError(const wxString& message, const wxString& caption) = 0;
};

// The Data-Cell in the RXU reader: its MMC card (SPI mode, 512-byte blocks)
// and its clock chip, over USB when a reader is there, else over the parallel
// port at 0x378. One link per piece of work: open powers the Data-Cell,
// close removes power and, on the parallel port, books the powered time
// against the battery. Card and console diagnostics go to the console stream (ConsoleLines.h).
class DataCellLink : public DataCellDevice {
public:
    static constexpr uint32_t kCapacity = 10856000;  // 1/64 s units
    static constexpr int kResponsePolls = 1001;
    // Bounds of the waits that have none of their own: what real MMC cards
    // need at most, with room to spare; polls bound them when no time passes.
    static constexpr int64_t kStartUpLimitMs = 2000;
    static constexpr int64_t kWriteBusyLimitMs = 1000;
    static constexpr int64_t kEraseBusyLimitMs = 60000;
    static constexpr long kBusyPollLimit = 2000000;

    // Chooses the transport on the process's USB and port I/O seams.
    DataCellLink();
    explicit DataCellLink(Clock& clock);
    // A given transport (tests).
    DataCellLink(std::unique_ptr<ReaderPort> port, bool parallel, Clock& clock);
    ~DataCellLink() override;

    bool open(ErrorPresenter* parent, bool quiet);
    void close();
    bool isOpen() const { return isOpen_; }
    bool isParallel() const { return isParallel_; }
    // Whether a reader can be there at all: false without a USB reader and
    // without a parallel port, where open() would only wait and fail.
    bool readerMayBePresent() const;

    bool initCard();
    bool readBlock(unsigned block, uint8_t* buffer) override;
    bool writeBlock(unsigned block, const uint8_t* data);
    // False when the card stayed busy beyond kEraseBusyLimitMs.
    bool eraseBlocks(unsigned first, unsigned last);

    bool isClockReady();
    wxDateTime readClock();
    // False when nothing was written (no time given, or the chip not ready).
    bool writeClock(const wxDateTime& local);
    int readUsageCounter();
    void writeUsageCounter(unsigned value);
    // 1 booked; -1 no usage marker, -2 card start-up failed, -3 block 0
    // unreadable, -4 block 0 not written.
    int addUsage(long milliseconds);
    bool hasRechargeableMarker();
    wxString readClockSerial();

    // The waits' result: 0x00, 0x01, 0xFE, or 0xFF after 1001 polls.
    uint8_t waitResponse();

private:
    void sendCommand(uint8_t command, uint32_t argument, uint8_t checksum = 0xFF);
    void clockRead(uint8_t address, unsigned count, uint8_t* out);
    void clockWrite(uint8_t address, unsigned count, const uint8_t* data);
    // Polls until a non-zero byte; false when the card stays busy too long.
    bool waitWhileBusy(int64_t limitMs);

    bool isOpen_ = false;
    int64_t openedAtMs_ = 0;
    bool isParallel_ = false;
    std::unique_ptr<ReaderPort> port_;
    Clock& clock_;
};

} // namespace velyra
