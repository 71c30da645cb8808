#include "devices/platform/Libusb01.h"

namespace velyra::usb {
namespace {

Libusb01* current = nullptr;

} // namespace

Libusb01& currentUsb() { return current ? *current : libusbTable(); }

Libusb01* setUsb(Libusb01* table) {
    Libusb01* previous = current;
    current = table;
    return previous;
}

} // namespace velyra::usb
