// The libusb 0.1 table on the system's libusb (libusb-compat on Linux).
#include "devices/platform/Libusb01.h"

namespace velyra::usb {
namespace {

class RealLibusb : public Libusb01 {
public:
    void usb_init() override { ::usb_init(); }
    int usb_find_busses() override { return ::usb_find_busses(); }
    int usb_find_devices() override { return ::usb_find_devices(); }
    struct usb_bus* usb_get_busses() override { return ::usb_get_busses(); }
    usb_dev_handle* usb_open(struct usb_device* dev) override { return ::usb_open(dev); }
    int usb_get_string_simple(usb_dev_handle* dev, int index, char* buf, size_t buflen) override {
        return ::usb_get_string_simple(dev, index, buf, buflen);
    }
    int usb_claim_interface(usb_dev_handle* dev, int interface) override {
        return ::usb_claim_interface(dev, interface);
    }
    int usb_control_msg(usb_dev_handle* dev, int requesttype, int request, int value, int index, char* bytes, int size,
                        int timeout) override {
        return ::usb_control_msg(dev, requesttype, request, value, index, bytes, size, timeout);
    }
    int usb_release_interface(usb_dev_handle* dev, int interface) override {
        return ::usb_release_interface(dev, interface);
    }
    int usb_close(usb_dev_handle* dev) override { return ::usb_close(dev); }
};

} // namespace

Libusb01& libusbTable() {
    static RealLibusb table;
    return table;
}

} // namespace velyra::usb
