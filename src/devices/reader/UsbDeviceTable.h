#pragma once

#include <usb.h>

#include <cstdint>

namespace velyra::usb {

// The RXU on USB.
constexpr int kRxuVendor = 0x15FF;
constexpr int kRxuProduct = 0x0001;
constexpr int kSerialSize = 11;  // 10 characters and the terminator
constexpr int MAX_DEVICES = 127;
constexpr int kScanSlots = 128;

// One process-wide table; entry n is the n-th matching device on the buses.
// Every transfer goes through the first open entry, so it serves one reader
// at a time.
struct UsbDeviceEntry {
    usb_dev_handle* handle = nullptr;
    int open = 0;
    int requestType = 0;
    int request = 0;
    int value = 0;
    int index = 0;
    uint8_t* data = nullptr;
    int length = 0;
    int timeout = 0;
    int vendorId = 0;
    int productId = 0;
    char* serial = nullptr;  // new[kSerialSize], set by openDevice
};

UsbDeviceEntry (&usbDeviceTable())[MAX_DEVICES];

// Number of ZMT readers listed into serials (0: none); -1 when one cannot be
// opened or a matching device's serial does not begin with "ZMT"; -3 when
// more than MAX_DEVICES match.
int scanDevices(int vendorId, int productId, char serials[kScanSlots][kSerialSize]);
// 0: open and interface 0 claimed. -1 open failed or not a ZMT serial, -2
// claim failed, -3 no device with that serial.
int openDevice(int vendorId, int productId, const char* serial);
// 0: closed. -1 usb_close failed, -2 no such device.
int closeDevice(int vendorId, int productId, const char* serial);

// Reader command 1 supply on, 2 off, 3 card select low, 4 high, 5 clock
// enable high, 6 low. The transfer's result; -2 bad value, -3 nothing
// open, -4 retries spent.
int vendorCommand(int value);
// Bytes moved, in 64-byte control transfers.
int vendorWrite(int count, uint8_t* data);
int vendorRead(int count, uint8_t* buffer);

} // namespace velyra::usb
