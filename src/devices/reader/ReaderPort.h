#pragma once

#include <cstdint>

namespace velyra {

// The RXU reader's lines to the Data-Cell: the memory card's select line, the
// clock chip's enable line, the supply switch and byte transfers.
class ReaderPort {
public:
    virtual ~ReaderPort() = default;
    // Low (false) selects the card.
    virtual void setCardSelectLine(bool high) = 0;
    virtual uint8_t sendByte(uint8_t value) = 0;
    // Clocks out 0xFF meanwhile.
    virtual uint8_t receiveByte() = 0;
    virtual void sendBytes(unsigned count, const uint8_t* data) = 0;
    virtual void receiveBytes(unsigned count, uint8_t* buffer) = 0;
    // High (true) enables the clock chip.
    virtual void setClockEnableLine(bool high) = 0;
    virtual void setPower(bool on) = 0;
    // False when nothing can answer on this transport (no port to drive).
    virtual bool isPresent() { return true; }
};

} // namespace velyra
