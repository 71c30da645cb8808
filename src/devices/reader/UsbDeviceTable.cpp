#include "devices/reader/UsbDeviceTable.h"

#include "devices/ConsoleLines.h"
#include "devices/platform/Libusb01.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace velyra::usb {
namespace {

constexpr int kRetries = 10;
constexpr int kChunk = 64;

UsbDeviceEntry gTable[MAX_DEVICES];

void say(const char* line) {
    std::fputs(line, consoleStream());
    std::fflush(consoleStream());
}

template <typename Call>
int retried(Call call) {
    int r = -1;
    for (int i = 0; i < kRetries && r < 0; ++i) r = call();
    return r;
}

usb_dev_handle* openRetried(struct usb_device* dev) {
    usb_dev_handle* h = nullptr;
    for (int i = 0; i < kRetries && !h; ++i) h = currentUsb().usb_open(dev);
    return h;
}

// Always terminated: a full 11-byte answer must not run into what follows.
void readSerial(usb_dev_handle* h, struct usb_device* dev, char* buffer) {
    std::memset(buffer, 0, kSerialSize);
    const int r = retried(
        [&] { return currentUsb().usb_get_string_simple(h, dev->descriptor.iSerialNumber, buffer, kSerialSize); });
    if (r < 0) say("\t\tSerial String Error\n");
    buffer[kSerialSize - 1] = 0;
}

bool isZmt(const char* serial) { return std::strncmp(serial, "ZMT", 3) == 0; }

void findAll() {
    Libusb01& u = currentUsb();
    u.usb_init();
    retried([&] { return u.usb_find_busses(); });
    retried([&] { return u.usb_find_devices(); });
}

template <typename Visit>
int forEachMatch(int vendorId, int productId, Visit visit) {
    for (struct usb_bus* bus = currentUsb().usb_get_busses(); bus; bus = bus->next)
        for (struct usb_device* dev = bus->devices; dev; dev = dev->next)
            if (dev->descriptor.idVendor == vendorId && dev->descriptor.idProduct == productId) {
                int r = 0;
                if (visit(dev, r)) return r;
            }
    return 0x7FFFFFFF;
}

UsbDeviceEntry* openEntry() {
    for (UsbDeviceEntry& e : gTable)
        if (e.open) return &e;
    return nullptr;
}

int runPending(UsbDeviceEntry& e) {
    int r = -1;
    for (int i = 0; i < kRetries && r < 0; ++i)
        r = currentUsb().usb_control_msg(e.handle, e.requestType, e.request, e.value, e.index,
                                         reinterpret_cast<char*>(e.data), e.length, e.timeout);
    if (r < 0) {
        std::fputs("LIB ERR: usb_control_msg retry count exceeded\n", stderr);
        return -4;
    }
    return r;
}

int chunked(int requestType, int request, int count, uint8_t* data) {
    UsbDeviceEntry* e = openEntry();
    if (!e || count <= 0) return 0;
    int moved = 0;
    for (int offset = 0; offset < count; offset += kChunk) {
        const int length = count - offset < kChunk ? count - offset : kChunk;
        e->requestType = requestType;
        e->request = request;
        e->value = 0;
        e->index = 0;
        e->data = data + offset;
        e->length = length;
        e->timeout = 1000;
        const int r = runPending(*e);
        if (r > 0) moved += r;
    }
    return moved;
}

} // namespace

UsbDeviceEntry (&usbDeviceTable())[MAX_DEVICES] { return gTable; }

int scanDevices(int vendorId, int productId, char serials[kScanSlots][kSerialSize]) {
    findAll();
    int n = 0, result = 0;
    const int early = forEachMatch(vendorId, productId, [&](struct usb_device* dev, int& r) {
        usb_dev_handle* h = openRetried(dev);
        if (!h) {
            r = -1;
            return true;
        }
        char serial[kSerialSize];
        readSerial(h, dev, serial);
        if (!isZmt(serial)) {
            say("ERROR: Serial String Error!\n");
            retried([&] { return currentUsb().usb_close(h); });  // not left open behind the scan
            r = -1;
            return true;
        }
        if (retried([&] { return currentUsb().usb_close(h); }) < 0) say("\t\tClose Device Failed!!\n");
        // Checked before the entry is written: the table has no 128th entry.
        if (n >= MAX_DEVICES) {
            say("MAX_DEVICES exceeded\n");
            result = -3;
            return false;
        }
        gTable[n].vendorId = dev->descriptor.idVendor;
        gTable[n].productId = dev->descriptor.idProduct;
        std::memcpy(serials[n], serial, kSerialSize);
        result = ++n;
        return false;
    });
    return early != 0x7FFFFFFF ? early : result;
}

int openDevice(int vendorId, int productId, const char* serial) {
    findAll();
    int n = 0;
    const int r = forEachMatch(vendorId, productId, [&](struct usb_device* dev, int& r) {
        if (n >= MAX_DEVICES) {
            r = -3;
            return true;
        }
        UsbDeviceEntry& e = gTable[n];
        e.handle = openRetried(dev);
        if (!e.handle) {
            r = -1;
            return true;
        }
        e.open = 1;
        e.vendorId = dev->descriptor.idVendor;
        e.productId = dev->descriptor.idProduct;
        delete[] e.serial;
        e.serial = new char[kSerialSize];
        readSerial(e.handle, dev, e.serial);
        // A device that is not ours, or not claimed, must not take the
        // transfers meant for the reader: its entry is closed again.
        const auto drop = [&] {
            currentUsb().usb_close(e.handle);
            e.open = 0;
            e.handle = nullptr;
            delete[] e.serial;
            e.serial = nullptr;
        };
        if (!isZmt(e.serial)) {
            say("ERROR: Serial String Error!\n");
            drop();
            r = -1;
            return true;
        }
        if (std::strcmp(e.serial, serial) == 0) {
            if (currentUsb().usb_claim_interface(e.handle, 0) != 0) {
                std::fprintf(consoleStream(), "Warning: Claim device failed for device %d\n", n);
                std::fflush(consoleStream());
                drop();
                r = -2;
                return true;
            }
            r = 0;
            return true;
        }
        std::fprintf(consoleStream(), "ERROR: Closing device %d\n", n);
        std::fflush(consoleStream());
        if (currentUsb().usb_close(e.handle) >= 0) {
            e.open = 0;
            e.handle = nullptr;
        }
        ++n;
        return false;
    });
    return r != 0x7FFFFFFF ? r : -3;
}

int closeDevice(int vendorId, int productId, const char* serial) {
    UsbDeviceEntry* found = nullptr;
    for (UsbDeviceEntry& e : gTable)
        if (e.vendorId == vendorId && e.productId == productId && e.serial && std::strcmp(e.serial, serial) == 0) {
            found = &e;
            break;
        }
    if (!found) {
        std::fprintf(consoleStream(), "ERROR: Device %7s not found!\n", serial);
        std::fflush(consoleStream());
        return -2;
    }
    if (retried([&] { return currentUsb().usb_release_interface(found->handle, 0); }) < 0)
        say("Warning: Release Interface Failed\n");
    if (retried([&] { return currentUsb().usb_close(found->handle); }) < 0) return -1;
    delete[] found->serial;
    found->serial = nullptr;
    found->open = 0;
    found->handle = nullptr;
    return 0;
}

int vendorCommand(int value) {
    if (value < 1 || value > 6) {
        say("Select Dev Default: Ooops, i should not be in here!\n");
        return -2;
    }
    UsbDeviceEntry* e = openEntry();
    if (!e) return -3;
    e->requestType = 0x40;
    e->request = 0x0E;
    e->value = value;
    e->index = 0;
    e->data = nullptr;
    e->length = 0;
    e->timeout = 5000;
    return runPending(*e);
}

int vendorWrite(int count, uint8_t* data) { return chunked(0x40, 0x10, count, data); }
int vendorRead(int count, uint8_t* buffer) { return chunked(0xC0, 0x0F, count, buffer); }

} // namespace velyra::usb
