#pragma once

#include <cstdint>

namespace velyra::portio {

// Byte access to I/O port registers, in the shape of the Inp32/Out32 pair the
// parallel-port reader transport is written against. The default runs on
// Linux ppdev or inpout32.dll on Windows; the Data-Cell emulator is another implementation.
class PortIo {
public:
    virtual ~PortIo() = default;
    // The register's value; only the low byte counts.
    virtual short Inp32(short port) = 0;
    // Writes the low byte of `value`.
    virtual void Out32(short port, short value) = 0;
    // False when no port is there to drive: accesses would be dropped.
    virtual bool isPresent() { return true; }
};

// The platform's port access: ppdev on /dev/parport0 on Linux (register
// base+0 is the data register, base+1 the status register, whatever the
// base), inpout32.dll on Windows. Without the device or the driver, writes
// are dropped and status reads 0 (the inverted data-in line idles at 1, so
// no chip seems to answer).
PortIo& systemPortIo();

// The port I/O the parallel transport uses; the platform's unless replaced.
PortIo& currentPortIo();
// Replaces it (null: back to the platform's); returns the previous one.
PortIo* setPortIo(PortIo* io);

} // namespace velyra::portio
