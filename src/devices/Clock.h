#pragma once

#include <cstdint>

namespace velyra {

// Monotonic time for device waits. Links and emulators take it as a seam so
// that tests of waits of minutes run in no time on a ManualClock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t nowMs() = 0;
    virtual void sleepMs(int64_t ms) = 0;
};

// The system's steady clock; sleeping really sleeps.
Clock& systemClock();

// Time that moves only when someone sleeps or advances it.
class ManualClock : public Clock {
public:
    int64_t nowMs() override { return now_; }
    void sleepMs(int64_t ms) override {
        if (ms > 0) now_ += ms;
    }

private:
    int64_t now_ = 0;
};

} // namespace velyra
