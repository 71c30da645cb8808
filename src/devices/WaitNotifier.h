#pragma once

#include <wx/string.h>

#include <memory>

namespace velyra {

// A notice shown while a device keeps the user waiting; it disappears when
// the object is destroyed.
class BusyNotice {
public:
    virtual ~BusyNotice() = default;
};

// What a device link does while it waits on the GUI thread: let the event
// loop run (the window repaints, timers tick) and, for long waits, show a
// busy notice. The program implements it with wxYield and wxBusyInfo; core
// code and tests use NoWaitNotifier.
class WaitNotifier {
public:
    virtual ~WaitNotifier() = default;
    virtual void yield() = 0;
    // The notice stays until the returned object is destroyed.
    virtual std::unique_ptr<BusyNotice> showBusy(const wxString& message) = 0;
};

class NoWaitNotifier : public WaitNotifier {
public:
    void yield() override {}
    std::unique_ptr<BusyNotice> showBusy(const wxString&) override { return std::make_unique<BusyNotice>(); }
};

NoWaitNotifier& noWaitNotifier();

} // namespace velyra
