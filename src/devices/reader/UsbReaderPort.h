#pragma once

#include "devices/reader/ReaderPort.h"

#include <string>

namespace velyra {

class Clock;

// The reader on USB: its own controller moves the lines on vendor requests.
// Construction finds and opens the first ZMT reader; destruction closes it.
class UsbReaderPort : public ReaderPort {
public:
    UsbReaderPort();
    // The 100 ms settle wait after a supply change sleeps on `clock`.
    explicit UsbReaderPort(Clock& clock);
    ~UsbReaderPort() override;

    // A reader was found (even if opening or claiming it then failed).
    bool isOpen() const { return isOpen_; }
    const std::string& serial() const { return serial_; }

    void setCardSelectLine(bool high) override;
    uint8_t sendByte(uint8_t value) override;
    uint8_t receiveByte() override;
    void sendBytes(unsigned count, const uint8_t* data) override;
    void receiveBytes(unsigned count, uint8_t* buffer) override;
    void setClockEnableLine(bool high) override;
    void setPower(bool on) override;

private:
    Clock& clock_;
    std::string serial_;
    bool isOpen_ = false;
};

} // namespace velyra
