#pragma once
// The part of the libusb 0.1 interface the RXU reader uses, as libusb-win32's
// libusb0.dll exports it: its structures (paths of LIBUSB_PATH_MAX bytes,
// descriptors laid out as on the wire) and the calls, which are loaded at run
// time by Libusb0DllTable.cpp. Only the Windows build sees this header.

#include <cstddef>

#define LIBUSB_PATH_MAX 512

#pragma pack(push, 1)
struct usb_device_descriptor {
    unsigned char bLength;
    unsigned char bDescriptorType;
    unsigned short bcdUSB;
    unsigned char bDeviceClass;
    unsigned char bDeviceSubClass;
    unsigned char bDeviceProtocol;
    unsigned char bMaxPacketSize0;
    unsigned short idVendor;
    unsigned short idProduct;
    unsigned short bcdDevice;
    unsigned char iManufacturer;
    unsigned char iProduct;
    unsigned char iSerialNumber;
    unsigned char bNumConfigurations;
};
#pragma pack(pop)

struct usb_config_descriptor; // never looked into
struct usb_bus;

struct usb_device {
    struct usb_device *next, *prev;
    char filename[LIBUSB_PATH_MAX];
    struct usb_bus* bus;
    struct usb_device_descriptor descriptor;
    struct usb_config_descriptor* config;
    void* dev;
    unsigned char devnum;
    unsigned char num_children;
    struct usb_device** children;
};

struct usb_bus {
    struct usb_bus *next, *prev;
    char dirname[LIBUSB_PATH_MAX];
    struct usb_device* devices;
    unsigned long location;
    struct usb_device* root_dev;
};

struct usb_dev_handle;
typedef struct usb_dev_handle usb_dev_handle;
