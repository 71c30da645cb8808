#pragma once

struct udev;
struct udev_monitor;

namespace velyra {

// Tells that USB devices were attached or removed since the last question,
// from the kernel's device events (udev). Without udev it never tells.
class DeviceChangeMonitor {
public:
    DeviceChangeMonitor();
    ~DeviceChangeMonitor();
    DeviceChangeMonitor(const DeviceChangeMonitor&) = delete;
    DeviceChangeMonitor& operator=(const DeviceChangeMonitor&) = delete;

    bool isWatching() const { return monitor_ != nullptr; }
    // Takes every pending event without waiting; true when there was any.
    bool takeChanges();

private:
    struct udev* udev_ = nullptr;
    struct udev_monitor* monitor_ = nullptr;
};

} // namespace velyra
