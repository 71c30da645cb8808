#pragma once

#include <usb.h>

#include <cstddef>

namespace velyra::usb {

// The libusb 0.1 calls the reader's USB layer makes, with libusb's own names,
// types and results, so that the default table is a plain forwarder and an
// emulated RXU can stand in for the whole bus.
class Libusb01 {
public:
    virtual ~Libusb01() = default;
    virtual void usb_init() = 0;
    virtual int usb_find_busses() = 0;
    virtual int usb_find_devices() = 0;
    virtual struct usb_bus* usb_get_busses() = 0;
    virtual usb_dev_handle* usb_open(struct usb_device* dev) = 0;
    virtual int usb_get_string_simple(usb_dev_handle* dev, int index, char* buf, size_t buflen) = 0;
    virtual int usb_claim_interface(usb_dev_handle* dev, int interface) = 0;
    virtual int usb_control_msg(usb_dev_handle* dev, int requesttype, int request, int value, int index, char* bytes,
                                int size, int timeout) = 0;
    virtual int usb_release_interface(usb_dev_handle* dev, int interface) = 0;
    virtual int usb_close(usb_dev_handle* dev) = 0;
};

// libusb itself: the system's libusb on Linux, libusb-win32's libusb0.dll,
// loaded at run time, on Windows.
Libusb01& libusbTable();
// The table the USB layer uses; libusb unless replaced.
Libusb01& currentUsb();
// Replaces it (null: back to libusb); returns the previous one.
Libusb01* setUsb(Libusb01* table);

} // namespace velyra::usb
