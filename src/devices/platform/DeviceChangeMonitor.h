#pragma once

#include "devices/DeviceChangeSource.h"

#include <memory>

namespace velyra {

// The USB devices attached or removed since the last question: from the
// kernel's device events (udev) on Linux, from WM_DEVICECHANGE on Windows
// (a message-only window of the creating thread, whose messages the main
// loop dispatches). Without that source it never tells.
class DeviceChangeMonitor : public DeviceChangeSource {
public:
    DeviceChangeMonitor();
    ~DeviceChangeMonitor() override;
    DeviceChangeMonitor(const DeviceChangeMonitor&) = delete;
    DeviceChangeMonitor& operator=(const DeviceChangeMonitor&) = delete;

    bool isWatching() const override;
    std::vector<DeviceChange> takeChanges() override;

    struct Watcher; // the platform's own
private:
    std::unique_ptr<Watcher> watcher_;
};

} // namespace velyra
