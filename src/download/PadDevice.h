#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace velyra {

class ProgressReporter;

// What the ZUZ incident source needs from the ZUZ link. Declared here so that
// the core does not depend on the device library: PadLink implements it, and
// tests can stand in for it.
class PadDevice {
public:
    static constexpr std::size_t kMemorySize = 1048576;
    using ClockMemory = std::array<uint8_t, 6>;

    virtual ~PadDevice() = default;

    // Copies the ZUZ's whole memory into `image` (kMemorySize bytes),
    // advancing `progress` from 0: to 106 in the ZUZ's current dump form, to
    // 99 in the earlier one. On failure `image` may hold part of the dump.
    virtual bool downloadMemory(uint8_t* image, ProgressReporter& progress) = 0;
    // The six bytes of clock-chip memory; 100 on success.
    virtual int readClockMemory(ClockMemory& record) = 0;
};

} // namespace velyra
