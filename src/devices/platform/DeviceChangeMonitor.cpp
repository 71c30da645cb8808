#include "devices/platform/DeviceChangeMonitor.h"

#include <libudev.h>

#include <poll.h>

#include <string_view>

namespace velyra {

DeviceChangeMonitor::DeviceChangeMonitor() {
    udev_ = udev_new();
    if (!udev_) return;
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (monitor_ && udev_monitor_filter_add_match_subsystem_devtype(monitor_, "usb", "usb_device") >= 0 &&
        udev_monitor_enable_receiving(monitor_) >= 0)
        return;
    if (monitor_) udev_monitor_unref(monitor_);
    monitor_ = nullptr;
}

DeviceChangeMonitor::~DeviceChangeMonitor() {
    if (monitor_) udev_monitor_unref(monitor_);
    if (udev_) udev_unref(udev_);
}

std::vector<DeviceChange> DeviceChangeMonitor::takeChanges() {
    std::vector<DeviceChange> changes;
    if (!monitor_) return changes;
    pollfd watch{udev_monitor_get_fd(monitor_), POLLIN, 0};
    while (::poll(&watch, 1, 0) > 0 && (watch.revents & POLLIN)) {
        udev_device* device = udev_monitor_receive_device(monitor_);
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
