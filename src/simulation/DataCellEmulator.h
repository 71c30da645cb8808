#pragma once

#include "devices/platform/Libusb01.h"
#include "devices/platform/PortIo.h"
#include "simulation/SyntheticIncident.h"

#include <wx/datetime.h>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace velyra {
class Clock;
class EventCatalogue;
}

namespace velyra::sim {

// A Data-Cell: an MMC card in SPI mode and the clock chip, behind three lines
// (supply, card select low-active, clock enable high-active) and a full-duplex
// byte exchange. The byte a chip sends is fixed before the byte it receives,
// as on the wire, so one emulator serves the bit-level parallel port and the
// byte-level USB reader alike. Strict: a card that was not reset ignores
// commands, a wrong reset checksum gets the CRC error, a block out of range
// the parameter error.
class DataCellEmulator {
public:
    static constexpr uint32_t kBlocks = 62720;
    static constexpr int kBlockSize = 512;
    using Block = std::array<uint8_t, kBlockSize>;

    // The clock chip starts at `utcNow` (UTC), its RAM blank but for the
    // serial, the usage marker and counter given.
    explicit DataCellEmulator(const wxDateTime& utcNow = wxDateTime(1, wxDateTime::Jun, 2026, 12, 0, 0),
                              const std::string& serial = "BSN-0001234", uint32_t usage = 6400);

    // Lines.
    void setPower(bool on);
    void setCardSelect(bool high);
    void setClockEnable(bool high);
    bool powered() const { return powered_; }

    // The byte the selected chip will send in the next exchange.
    uint8_t peekOutput() const;
    // One exchange: returns peekOutput() and takes `in`.
    uint8_t exchange(uint8_t in);

    // Card content; unwritten blocks read 0xFF, erased ones 0x00 (this card's
    // erased state, which the erase verify of the program relies on).
    Block block(uint32_t n) const;
    void setBlock(uint32_t n, const Block& data);
    uint8_t* blockBytes(uint32_t n);  // created on demand
    std::array<uint8_t, 128>& clockRam() { return ram_; }
    // The chip's UTC time, from its registers.
    wxDateTime clockUtc() const;
    // From now on the time registers count the seconds of `clock`, as a
    // running chip does (while its oscillator runs); else they stay as set.
    void runClockOn(Clock& clock);

    // Faults.
    void setCardPresent(bool present) { cardPresent_ = present; }
    // The next `times` reads of block n answer 0x00 and then no data token.
    void failBlock(uint32_t n, int times) { failing_[n] = times; }
    void setOscillatorStopped(bool stopped);
    // The card leaves the reader after `bytes` data bytes of the next read.
    void removeDuringRead(int bytes) { removeAfter_ = bytes; }
    // Polls of 0xFF before each command response, and busy bytes after a
    // write and during an erase.
    void setResponseDelay(int polls) { responseDelay_ = polls; }
    void setBusyBytes(int bytes) { busyBytes_ = bytes; }
    // Start-up: the number of command-1 polls answered 0x01 before 0x00.
    void setInitPolls(int polls) { initPolls_ = polls; }

    // What the host did.
    int powerUps = 0;
    std::vector<uint32_t> blockReads;
    std::vector<uint32_t> blockWrites;
    long exchanges = 0;

private:
    enum class Mode { Command, WaitToken, Data };
    void card(uint8_t in);
    void command();
    void clockChip(uint8_t in);
    void respond(uint8_t r1);
    void resetCard();

    bool powered_ = false;
    bool cardSelectHigh_ = true;
    bool clockEnabled_ = false;
    bool cardPresent_ = true;

    // card
    std::map<uint32_t, Block> blocks_;
    std::vector<std::pair<uint32_t, uint32_t>> erased_; // ranges; written blocks take precedence
    std::deque<uint8_t> out_;
    std::vector<uint8_t> cmd_;
    Mode mode_ = Mode::Command;
    std::vector<uint8_t> incoming_;
    uint32_t writeBlock_ = 0;
    bool reset_ = false;
    bool ready_ = false;
    int initCount_ = 0;
    int initPolls_ = 3;
    int responseDelay_ = 1;
    int busyBytes_ = 4;
    uint32_t eraseFirst_ = 0, eraseLast_ = 0;
    std::map<uint32_t, int> failing_;
    int removeAfter_ = -1;
    int removeCountdown_ = -1;

    // Brings the time registers up to the running clock's present second.
    void tickClock();

    // clock chip
    std::array<uint8_t, 128> ram_{};
    Clock* clock_ = nullptr;
    int64_t tickedAtMs_ = 0;  // the clock's time of the registers' last whole second
    bool expectAddress_ = true;
    bool clockWrite_ = false;
    uint8_t address_ = 0;
};

// The parallel port with the reader on it: register writes drive the
// emulator's lines, status reads show its data-out line inverted. Installs
// itself as the process's port I/O while it lives.
class EmulatedParallelPort : public portio::PortIo {
public:
    explicit EmulatedParallelPort(DataCellEmulator& cell);
    ~EmulatedParallelPort() override;
    short Inp32(short port) override;
    void Out32(short port, short value) override;

    long reads = 0;
    long writes = 0;
    std::vector<uint8_t> dataWrites;  // recorded only while `record` is set
    bool record = false;

private:
    DataCellEmulator& cell_;
    portio::PortIo* previous_;
    uint8_t data_ = 0;
    int bit_ = 0;
    uint8_t in_ = 0;
    uint8_t out_ = 0xFF;
    bool dataIn_ = true;
};

// The RXU on USB (vendor 0x15FF, product 0x0001) answering the reader's
// vendor requests into the emulator. Installs itself as the process's libusb
// table while it lives. `serials` lists the matching devices on the bus (none:
// no reader attached); the first with a "ZMT" serial is the one wired to the
// Data-Cell.
class EmulatedRxu : public usb::Libusb01 {
public:
    explicit EmulatedRxu(DataCellEmulator* cell, std::vector<std::string> serials = {"ZMT0000001"});
    ~EmulatedRxu() override;

    void usb_init() override {}
    int usb_find_busses() override { return 1; }
    int usb_find_devices() override { return static_cast<int>(devices_.size()); }
    struct usb_bus* usb_get_busses() override;
    usb_dev_handle* usb_open(struct usb_device* dev) override;
    int usb_get_string_simple(usb_dev_handle* dev, int index, char* buf, size_t buflen) override;
    int usb_claim_interface(usb_dev_handle* dev, int interface) override;
    int usb_control_msg(usb_dev_handle* dev, int requesttype, int request, int value, int index, char* bytes,
                        int size, int timeout) override;
    int usb_release_interface(usb_dev_handle* dev, int interface) override;
    int usb_close(usb_dev_handle* dev) override;

    struct Transfer {
        int requestType, request, value, length;
    };
    std::vector<Transfer> transfers;
    // The next n control transfers fail; reads deliver one byte short.
    int failTransfers = 0;
    bool shortReads = false;
    int openHandles = 0;

private:
    DataCellEmulator* cell_;
    std::vector<std::string> serials_;
    std::vector<struct usb_device> devices_;
    struct usb_bus bus_ {};
    usb::Libusb01* previous_;
};

// Packs synthetic AED incidents onto the emulator's card as the AED writes
// them: event sectors from block 8, ECG from 2000, voice from 20000; one
// table entry each from block 62719 down (84 a block); the fill marks in
// block 0. Settings blocks 1 and 3 get the AED's defaults.
class DataCellPacker {
public:
    static constexpr uint32_t kFirstEvent = 8, kFirstEcg = 2000, kFirstVoice = 20000, kTableTop = 62719;
    explicit DataCellPacker(DataCellEmulator& cell, const std::string& serial = "BSN-0001234");
    bool add(SyntheticIncident incident, std::string* error = nullptr);
    int count() const { return count_; }

private:
    void writeFillMarks();
    DataCellEmulator& cell_;
    uint32_t nextEvent_ = kFirstEvent, nextEcg_ = kFirstEcg, nextVoice_ = kFirstVoice;
    int count_ = 0;
};

// The Data-Cell of the demo mode and of `velyra-cli datacell --emulate`: a
// rescue with two shocks, a self-test start that passed and a rescue without
// shock, a day apart, the last starting at `last`.
bool buildDemoDataCell(const EventCatalogue& catalogue, const std::string& serial, const wxDateTime& last,
                       DataCellEmulator& cell, std::string* error = nullptr);

} // namespace velyra::sim
