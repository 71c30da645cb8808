// The libusb 0.1 table on libusb-win32's libusb0.dll, loaded on first use
// (the DLL comes with the RXU's driver, which may not be installed). Without
// it the bus is empty: no busses, no devices, every open fails.
#include "devices/platform/Libusb01.h"

#include <windows.h>

namespace velyra::usb {
namespace {

template <typename Call>
Call entry(HMODULE library, const char* name) {
    return reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

class Libusb0Dll : public Libusb01 {
public:
    ~Libusb0Dll() override {
        if (library_) FreeLibrary(library_);
    }

    void usb_init() override {
        if (load()) init_();
    }
    int usb_find_busses() override { return load() ? findBusses_() : 0; }
    int usb_find_devices() override { return load() ? findDevices_() : 0; }
    struct usb_bus* usb_get_busses() override { return load() ? getBusses_() : nullptr; }
    usb_dev_handle* usb_open(struct usb_device* dev) override { return load() && dev ? open_(dev) : nullptr; }
    int usb_get_string_simple(usb_dev_handle* dev, int index, char* buf, size_t buflen) override {
        return load() && dev ? getStringSimple_(dev, index, buf, buflen) : -1;
    }
    int usb_claim_interface(usb_dev_handle* dev, int number) override {
        return load() && dev ? claimInterface_(dev, number) : -1;
    }
    int usb_control_msg(usb_dev_handle* dev, int requesttype, int request, int value, int index, char* bytes, int size,
                        int timeout) override {
        return load() && dev ? controlMsg_(dev, requesttype, request, value, index, bytes, size, timeout) : -1;
    }
    int usb_release_interface(usb_dev_handle* dev, int number) override {
        return load() && dev ? releaseInterface_(dev, number) : -1;
    }
    int usb_close(usb_dev_handle* dev) override { return load() && dev ? close_(dev) : -1; }

private:
    bool load() {
        if (tried_) return ready_;
        tried_ = true;
        library_ = LoadLibraryW(L"libusb0.dll");
        if (!library_) return false;
        init_ = entry<void (*)()>(library_, "usb_init");
        findBusses_ = entry<int (*)()>(library_, "usb_find_busses");
        findDevices_ = entry<int (*)()>(library_, "usb_find_devices");
        getBusses_ = entry<usb_bus* (*)()>(library_, "usb_get_busses");
        open_ = entry<usb_dev_handle* (*)(usb_device*)>(library_, "usb_open");
        getStringSimple_ = entry<int (*)(usb_dev_handle*, int, char*, size_t)>(library_, "usb_get_string_simple");
        claimInterface_ = entry<int (*)(usb_dev_handle*, int)>(library_, "usb_claim_interface");
        controlMsg_ = entry<int (*)(usb_dev_handle*, int, int, int, int, char*, int, int)>(library_, "usb_control_msg");
        releaseInterface_ = entry<int (*)(usb_dev_handle*, int)>(library_, "usb_release_interface");
        close_ = entry<int (*)(usb_dev_handle*)>(library_, "usb_close");
        ready_ = init_ && findBusses_ && findDevices_ && getBusses_ && open_ && getStringSimple_ && claimInterface_ &&
                 controlMsg_ && releaseInterface_ && close_;
        return ready_;
    }

    bool tried_ = false;
    bool ready_ = false;
    HMODULE library_ = nullptr;
    void (*init_)() = nullptr;
    int (*findBusses_)() = nullptr;
    int (*findDevices_)() = nullptr;
    usb_bus* (*getBusses_)() = nullptr;
    usb_dev_handle* (*open_)(usb_device*) = nullptr;
    int (*getStringSimple_)(usb_dev_handle*, int, char*, size_t) = nullptr;
    int (*claimInterface_)(usb_dev_handle*, int) = nullptr;
    int (*controlMsg_)(usb_dev_handle*, int, int, int, int, char*, int, int) = nullptr;
    int (*releaseInterface_)(usb_dev_handle*, int) = nullptr;
    int (*close_)(usb_dev_handle*) = nullptr;
};

} // namespace

Libusb01& libusbTable() {
    static Libusb0Dll table;
    return table;
}

} // namespace velyra::usb
