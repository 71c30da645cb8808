#include "devices/platform/DeviceChangeMonitor.h"

#include <libudev.h>

#include <poll.h>

#include <string_view>

namespace velyra {

struct DeviceChangeMonitor::Watcher {
    struct udev* udev = nullptr;
    struct udev_monitor* monitor = nullptr;

    Watcher() {
        udev = udev_new();
        if (!udev) return;
        monitor = udev_monitor_new_from_netlink(udev, "udev");
        if (monitor && udev_monitor_filter_add_match_subsystem_devtype(monitor, "usb", "usb_device") >= 0 &&
            udev_monitor_enable_receiving(monitor) >= 0)
            return;
        if (monitor) udev_monitor_unref(monitor);
        monitor = nullptr;
    }
    ~Watcher() {
        if (monitor) udev_monitor_unref(monitor);
        if (udev) udev_unref(udev);
    }
};

DeviceChangeMonitor::DeviceChangeMonitor() : watcher_(std::make_unique<Watcher>()) {}

DeviceChangeMonitor::~DeviceChangeMonitor() = default;

bool DeviceChangeMonitor::isWatching() const { return watcher_->monitor != nullptr; }

std::vector<DeviceChange> DeviceChangeMonitor::takeChanges() {
    std::vector<DeviceChange> changes;
    udev_monitor* monitor = watcher_->monitor;
    if (!monitor) return changes;
    pollfd watch{udev_monitor_get_fd(monitor), POLLIN, 0};
    while (::poll(&watch, 1, 0) > 0 && (watch.revents & POLLIN)) {
        udev_device* device = udev_monitor_receive_device(monitor);
        if (!device) break;
        const char* action = udev_device_get_action(device);
        if (action) {
            const std::string_view what(action);
            if (what == "add") changes.push_back(DeviceChange::Added);
            else if (what == "remove") changes.push_back(DeviceChange::Removed);
        }
        udev_device_unref(device);
    }
    return changes;
}

} // namespace velyra
