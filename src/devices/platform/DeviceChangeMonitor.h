#pragma once

#include "devices/DeviceChangeSource.h"

struct udev;
struct udev_monitor;

namespace velyra {

// The USB devices attached or removed since the last question, from the
// kernel's device events (udev). Without udev it never tells.
class DeviceChangeMonitor : public DeviceChangeSource {
public:
    DeviceChangeMonitor();
    ~DeviceChangeMonitor() override;
    DeviceChangeMonitor(const DeviceChangeMonitor&) = delete;
    DeviceChangeMonitor& operator=(const DeviceChangeMonitor&) = delete;

    bool isWatching() const override { return monitor_ != nullptr; }
    std::vector<DeviceChange> takeChanges() override;

private:
    struct udev* udev_ = nullptr;
    struct udev_monitor* monitor_ = nullptr;
};

} // namespace velyra
