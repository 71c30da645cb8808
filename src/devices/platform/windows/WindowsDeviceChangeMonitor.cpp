// WM_DEVICECHANGE arrives at top-level windows and at windows registered for
// device interface notifications. A message-only window of the creating
// thread (the GUI thread) is registered for every USB device interface; the
// main loop's message pump dispatches to it, and takeChanges() hands on what
// it queued. The window is owned here, so the monitor needs no wx window.
#include "devices/platform/DeviceChangeMonitor.h"

#include <windows.h>
#include <dbt.h>

#include <mutex>

namespace velyra {
namespace {

// GUID_DEVINTERFACE_USB_DEVICE, {A5DCBF10-6530-11D2-901F-00C04FB951ED}.
constexpr GUID kUsbDeviceInterface = {0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
constexpr wchar_t kWindowClass[] = L"VelyraDeviceChangeMonitor";

} // namespace

struct DeviceChangeMonitor::Watcher {
    HWND window = nullptr;
    HDEVNOTIFY notification = nullptr;
    std::mutex lock;
    std::vector<DeviceChange> pending;

    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_DEVICECHANGE) {
            auto* self = reinterpret_cast<Watcher*>(GetWindowLongPtrW(window, GWLP_USERDATA));
            const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
            if (self && header && header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE) {
                std::lock_guard<std::mutex> hold(self->lock);
                if (wParam == DBT_DEVICEARRIVAL) self->pending.push_back(DeviceChange::Added);
                else if (wParam == DBT_DEVICEREMOVECOMPLETE) self->pending.push_back(DeviceChange::Removed);
            }
            return TRUE;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    Watcher() {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &Watcher::windowProc;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = kWindowClass;
        RegisterClassExW(&windowClass); // fails harmlessly when a second monitor registers it again
        window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
        if (!window) return;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        DEV_BROADCAST_DEVICEINTERFACE_W filter{};
        filter.dbcc_size = sizeof filter;
        filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        filter.dbcc_classguid = kUsbDeviceInterface;
        notification = RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
        if (!notification) {
            DestroyWindow(window);
            window = nullptr;
        }
    }

    ~Watcher() {
        if (notification) UnregisterDeviceNotification(notification);
        if (window) {
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            DestroyWindow(window);
        }
    }
};

DeviceChangeMonitor::DeviceChangeMonitor() : watcher_(std::make_unique<Watcher>()) {}

DeviceChangeMonitor::~DeviceChangeMonitor() = default;

bool DeviceChangeMonitor::isWatching() const { return watcher_->window != nullptr; }

std::vector<DeviceChange> DeviceChangeMonitor::takeChanges() {
    std::lock_guard<std::mutex> hold(watcher_->lock);
    std::vector<DeviceChange> changes;
    changes.swap(watcher_->pending);
    return changes;
}

} // namespace velyra
