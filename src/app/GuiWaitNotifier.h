#pragma once

#include "devices/WaitNotifier.h"

namespace velyra {

// Device waits on the GUI thread: the event loop keeps running (repaints,
// timers) and long waits show the toolkit's busy notice.
class GuiWaitNotifier : public WaitNotifier {
public:
    void yield() override;
    std::unique_ptr<BusyNotice> showBusy(const wxString& message) override;
};

} // namespace velyra
