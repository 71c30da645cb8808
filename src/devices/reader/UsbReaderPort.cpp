#include "devices/reader/UsbReaderPort.h"

#include "devices/Clock.h"
#include "devices/reader/UsbDeviceTable.h"

#include <wx/log.h>

#include <cstring>
#include <memory>
#include <vector>

namespace velyra {

UsbReaderPort::UsbReaderPort() : UsbReaderPort(systemClock()) {}

UsbReaderPort::UsbReaderPort(Clock& clock) : clock_(clock) {
    auto list = std::make_unique<char[][usb::kSerialSize]>(usb::kScanSlots);
    std::memset(list.get(), 0, usb::kScanSlots * usb::kSerialSize);
    const int found = usb::scanDevices(usb::kRxuVendor, usb::kRxuProduct, list.get());
    if (found < 0) {
        wxLogMessage("Scanbus cannot find bus. Check permissions and drivers.");
        return;
    }
    if (found > 0) {
        serial_.assign(list[0], strnlen(list[0], usb::kSerialSize));
        if (!serial_.empty()) {
            usb::openDevice(usb::kRxuVendor, usb::kRxuProduct, serial_.c_str());
            isOpen_ = true;
        }
    }
}

UsbReaderPort::~UsbReaderPort() {
    if (!serial_.empty() && usb::closeDevice(usb::kRxuVendor, usb::kRxuProduct, serial_.c_str()) == -2)
        wxLogMessage("Couldn't close device!! Couldn't find it!!");
}

void UsbReaderPort::setCardSelectLine(bool high) { usb::vendorCommand(high ? 4 : 3); }

uint8_t UsbReaderPort::sendByte(uint8_t value) {
    usb::vendorWrite(1, &value);
    return 0xFF;
}

uint8_t UsbReaderPort::receiveByte() {
    uint8_t b = 0xFF;
    return usb::vendorRead(1, &b) > 0 ? b : 0xFF;
}

void UsbReaderPort::sendBytes(unsigned count, const uint8_t* data) {
    std::vector<uint8_t> copy(data, data + count);  // the transfer buffer is not const in libusb 0.1
    usb::vendorWrite(static_cast<int>(count), copy.data());
}

// A short read leaves no stale bytes: the protocol sees "no response".
void UsbReaderPort::receiveBytes(unsigned count, uint8_t* buffer) {
    if (usb::vendorRead(static_cast<int>(count), buffer) < static_cast<int>(count)) std::memset(buffer, 0xFF, count);
}

void UsbReaderPort::setClockEnableLine(bool high) { usb::vendorCommand(high ? 5 : 6); }

void UsbReaderPort::setPower(bool on) {
    usb::vendorCommand(on ? 1 : 2);
    clock_.sleepMs(100);
}

} // namespace velyra
