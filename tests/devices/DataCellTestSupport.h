#pragma once

// A Data-Cell emulator behind either emulated transport, and a link on it.

#include "devices/Clock.h"
#include "devices/datacell/DataCellLink.h"
#include "simulation/DataCellEmulator.h"

#include <memory>
#include <string>

namespace velyra::celltest {

enum class Transport { Usb, Parallel };

inline const char* nameOf(Transport t) { return t == Transport::Usb ? "usb" : "parallel"; }

// Time that moves a little whenever it is read, so bounded waits end.
class TickingClock : public Clock {
public:
    int64_t nowMs() override { return now_ += tick; }
    void sleepMs(int64_t ms) override { now_ += ms > 0 ? ms : 0; }
    int64_t tick = 0;

private:
    int64_t now_ = 0;
};

struct EmulatedCell {
    explicit EmulatedCell(Transport t)
        : rxu(&cell, t == Transport::Usb ? std::vector<std::string>{"ZMT0000001"} : std::vector<std::string>{}),
          parallel(cell) {}
    std::unique_ptr<DataCellLink> link() { return std::make_unique<DataCellLink>(clock); }

    sim::DataCellEmulator cell;
    sim::EmulatedRxu rxu;
    sim::EmulatedParallelPort parallel;
    TickingClock clock;
};

} // namespace velyra::celltest
