#include "devices/reader/ParallelReaderPort.h"

#include "devices/Clock.h"
#include "devices/platform/PortIo.h"

namespace velyra {
namespace {

uint16_t gBase = 0x378;

short dataRegister() { return static_cast<short>(gBase); }
short statusRegister() { return static_cast<short>(gBase + 1); }

uint8_t readData() { return static_cast<uint8_t>(portio::currentPortIo().Inp32(dataRegister())); }
void writeData(uint8_t v) { portio::currentPortIo().Out32(dataRegister(), v); }

} // namespace

ParallelReaderPort::ParallelReaderPort(uint16_t base) : ParallelReaderPort(base, systemClock()) {}

ParallelReaderPort::ParallelReaderPort(uint16_t base, Clock& clock) : clock_(clock) { gBase = base; }

uint16_t ParallelReaderPort::baseAddress() { return gBase; }

bool ParallelReaderPort::isPresent() { return portio::currentPortIo().isPresent(); }

void ParallelReaderPort::setDataBits(uint8_t mask, bool on) {
    const uint8_t d = readData();
    writeData(on ? uint8_t(d | mask) : uint8_t(d & ~mask));
}

// Three writes and a read per bit: the register accesses are the only pacing.
uint8_t ParallelReaderPort::exchange(uint8_t out) {
    uint8_t d = readData();
    uint8_t in = 0;
    for (int bit = 7; bit >= 0; --bit) {
        d &= ~kSerialClock;
        writeData(d);
        if ((out >> bit) & 1)
            d |= kDataOut;
        else
            d &= ~kDataOut;
        writeData(d);
        d |= kSerialClock;
        writeData(d);
        const uint8_t status = static_cast<uint8_t>(portio::currentPortIo().Inp32(statusRegister()));
        in = static_cast<uint8_t>((in << 1) | ((status & kDataIn) ? 0 : 1));
    }
    d |= kDataOut;
    writeData(d);
    return in;
}

void ParallelReaderPort::setCardSelectLine(bool high) { setDataBits(kCardSelect, high); }
uint8_t ParallelReaderPort::sendByte(uint8_t value) { return exchange(value); }
uint8_t ParallelReaderPort::receiveByte() { return exchange(0xFF); }

void ParallelReaderPort::sendBytes(unsigned count, const uint8_t* data) {
    for (unsigned i = 0; i < count; ++i) exchange(data[i]);
}

void ParallelReaderPort::receiveBytes(unsigned count, uint8_t* buffer) {
    for (unsigned i = 0; i < count; ++i) buffer[i] = exchange(0xFF);
}

void ParallelReaderPort::setClockEnableLine(bool high) { setDataBits(kClockEnable, high); }

void ParallelReaderPort::setPower(bool on) {
    if (!isPresent()) return; // no supply to switch, nothing to settle
    const uint8_t d = readData();
    writeData(on ? uint8_t(d | kPower) : uint8_t(d & 0x1E));
    clock_.sleepMs(kSettleMs);
}

} // namespace velyra
