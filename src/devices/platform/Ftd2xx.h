#pragma once

#include <cstdint>

namespace velyra::ftdi {

// The FTDI D2XX calls the ZUZ link uses, with D2XX's types, constants and
// status codes, behind one backend interface. The default backend runs on
// libftdi1; the ZUZ emulator is another backend. Keeping D2XX's own names and
// semantics lets a backend on the real D2XX library be a plain forwarder.

using DWORD = uint32_t;
using FT_STATUS = uint32_t;
using FT_HANDLE = void*;

enum : FT_STATUS {
    FT_OK = 0,
    FT_INVALID_HANDLE = 1,
    FT_DEVICE_NOT_FOUND = 2,
    FT_DEVICE_NOT_OPENED = 3,
    FT_IO_ERROR = 4,
    FT_INSUFFICIENT_RESOURCES = 5,
    FT_INVALID_PARAMETER = 6,
    FT_INVALID_BAUD_RATE = 7,
    FT_DEVICE_NOT_OPENED_FOR_ERASE = 8,
    FT_DEVICE_NOT_OPENED_FOR_WRITE = 9,
    FT_FAILED_TO_WRITE_DEVICE = 10,
    FT_EEPROM_READ_FAILED = 11,
    FT_EEPROM_WRITE_FAILED = 12,
    FT_EEPROM_ERASE_FAILED = 13,
    FT_EEPROM_NOT_PRESENT = 14,
    FT_EEPROM_NOT_PROGRAMMED = 15,
    FT_INVALID_ARGS = 16,
    FT_NOT_SUPPORTED = 17,
    FT_OTHER_ERROR = 18,
};

constexpr DWORD FT_OPEN_BY_SERIAL_NUMBER = 1;
constexpr DWORD FT_OPEN_BY_DESCRIPTION = 2;
constexpr DWORD FT_OPEN_BY_LOCATION = 4;

constexpr DWORD FT_PURGE_RX = 1;
constexpr DWORD FT_PURGE_TX = 2;

class Ftd2xx {
public:
    virtual ~Ftd2xx() = default;

    // Opens the first adapter whose USB description string equals `arg`
    // (flags FT_OPEN_BY_DESCRIPTION; other flags give FT_INVALID_PARAMETER).
    // FT_OK with *handle set; FT_DEVICE_NOT_FOUND when no adapter carries that
    // description; FT_DEVICE_NOT_OPENED when one does but cannot be opened
    // (in use, or no permission); FT_INSUFFICIENT_RESOURCES or FT_OTHER_ERROR
    // when the USB layer itself fails. *handle is null unless FT_OK.
    virtual FT_STATUS FT_OpenEx(const char* arg, DWORD flags, FT_HANDLE* handle) = 0;

    // Discards what the receive (FT_PURGE_RX) and/or transmit (FT_PURGE_TX)
    // buffers hold. FT_INVALID_HANDLE, FT_INVALID_PARAMETER for other mask
    // bits, FT_IO_ERROR when the adapter has gone.
    virtual FT_STATUS FT_Purge(FT_HANDLE handle, DWORD mask) = 0;

    // Read and write timeouts in ms for later FT_Read and FT_Write calls;
    // 0 means that a call waits for nothing beyond what is already there.
    virtual FT_STATUS FT_SetTimeouts(FT_HANDLE handle, DWORD readTimeoutMs, DWORD writeTimeoutMs) = 0;

    // Writes `size` bytes. A write that times out is FT_OK with
    // *written < size; FT_IO_ERROR when the adapter has gone.
    virtual FT_STATUS FT_Write(FT_HANDLE handle, const void* buffer, DWORD size, DWORD* written) = 0;

    // Waits until `size` bytes have arrived or the read timeout has passed.
    // A read that times out is FT_OK with *returned < size (possibly 0);
    // FT_IO_ERROR when the adapter has gone.
    virtual FT_STATUS FT_Read(FT_HANDLE handle, void* buffer, DWORD size, DWORD* returned) = 0;

    // Bytes waiting in the receive queue and the transmit queue, and the
    // event status (always 0 here). Does not wait. FT_IO_ERROR when the
    // adapter has gone: this is how an unplugged adapter is noticed.
    virtual FT_STATUS FT_GetStatus(FT_HANDLE handle, DWORD* rxBytes, DWORD* txBytes, DWORD* eventStatus) = 0;

    // Releases the handle, also of an adapter that has gone (the status then
    // says so, but the handle is released all the same).
    virtual FT_STATUS FT_Close(FT_HANDLE handle) = 0;
};

// The process's real backend: libftdi1 on Linux, FTD2XX.dll on Windows.
Ftd2xx& defaultFtd2xx();

} // namespace velyra::ftdi
