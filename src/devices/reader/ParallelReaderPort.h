#pragma once

#include "devices/reader/ReaderPort.h"

namespace velyra {

class Clock;

// The reader on the PC parallel port: the program drives the lines itself.
// Data register: bit 1 data out, bit 2 serial clock, bit 3 card select
// (high = deselected), bit 4 clock-chip enable, bits 0 and 5 to 7 the
// supply; status bit 7 is data in, inverted by the port.
class ParallelReaderPort : public ReaderPort {
public:
    static constexpr uint8_t kDataOut = 0x02;
    static constexpr uint8_t kSerialClock = 0x04;
    static constexpr uint8_t kCardSelect = 0x08;
    static constexpr uint8_t kClockEnable = 0x10;
    static constexpr uint8_t kPower = 0xE1;
    static constexpr uint8_t kDataIn = 0x80;
    // Replaces the processor-dependent count of empty loop iterations.
    static constexpr int kSettleMs = 10;

    // Sets the process-wide base address: the last port created decides it.
    explicit ParallelReaderPort(uint16_t base);
    // The settle wait after a supply change sleeps on `clock`.
    ParallelReaderPort(uint16_t base, Clock& clock);

    static uint16_t baseAddress();

    void setCardSelectLine(bool high) override;
    uint8_t sendByte(uint8_t value) override;
    uint8_t receiveByte() override;
    void sendBytes(unsigned count, const uint8_t* data) override;
    void receiveBytes(unsigned count, uint8_t* buffer) override;
    void setClockEnableLine(bool high) override;
    void setPower(bool on) override;
    bool isPresent() override;

private:
    uint8_t exchange(uint8_t out);
    void setDataBits(uint8_t mask, bool on);

    Clock& clock_;
};

} // namespace velyra
