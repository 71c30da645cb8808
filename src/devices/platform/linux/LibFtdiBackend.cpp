// The D2XX calls on libftdi1. libftdi has no receive queue to ask about and
// its reads never wait, so each handle keeps the bytes libftdi has delivered
// but nobody has read yet; FT_GetStatus counts them, FT_Read waits for them.
#include "devices/platform/Ftd2xx.h"

#include <ftdi.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace velyra::ftdi {
namespace {

using SteadyClock = std::chrono::steady_clock;

// libftdi reads in chunks of this size; one call never returns more.
constexpr int kChunk = 4096;
// Safety net for a single bulk transfer: an FTDI chip answers every poll
// within its latency timer (16 ms), so this is only reached when it is gone.
constexpr int kUsbTimeoutMs = 1000;

struct Adapter {
    ftdi_context* context = nullptr;
    std::vector<uint8_t> pending;  // delivered by libftdi, not yet read
    DWORD readTimeoutMs = 0;
    DWORD writeTimeoutMs = 0;
    bool gone = false;
};

class LibFtdiBackend : public Ftd2xx {
public:
    ~LibFtdiBackend() override {
        for (Adapter* a : open_) release(a);
    }

    FT_STATUS FT_OpenEx(const char* arg, DWORD flags, FT_HANDLE* handle) override {
        if (!handle) return FT_INVALID_PARAMETER;
        *handle = nullptr;
        if (flags != FT_OPEN_BY_DESCRIPTION || !arg) return FT_INVALID_PARAMETER;

        ftdi_context* context = ftdi_new();
        if (!context) return FT_INSUFFICIENT_RESOURCES;
        context->usb_read_timeout = kUsbTimeoutMs;

        // Vendor and product 0: every VID:PID libftdi knows as FTDI's.
        ftdi_device_list* list = nullptr;
        const int found = ftdi_usb_find_all(context, &list, 0, 0);
        if (found < 0) {
            ftdi_free(context);
            return FT_OTHER_ERROR;
        }
        FT_STATUS status = FT_DEVICE_NOT_FOUND;
        for (ftdi_device_list* d = list; d; d = d->next) {
            char description[128] = {};
            if (ftdi_usb_get_strings(context, d->dev, nullptr, 0, description, sizeof description, nullptr, 0) < 0) {
                // Unreadable strings are mostly a missing permission: say so
                // rather than "not found" when nothing else matches.
                status = FT_DEVICE_NOT_OPENED;
                continue;
            }
            if (std::strcmp(description, arg) != 0) continue;
            status = ftdi_usb_open_dev(context, d->dev) == 0 ? FT_OK : FT_DEVICE_NOT_OPENED;
            break;
        }
        ftdi_list_free(&list);
        if (status != FT_OK) {
            ftdi_free(context);
            return status;
        }
        auto* adapter = new Adapter;
        adapter->context = context;
        open_.insert(adapter);
        *handle = adapter;
        return FT_OK;
    }

    FT_STATUS FT_Purge(FT_HANDLE handle, DWORD mask) override {
        Adapter* a = find(handle);
        if (!a) return FT_INVALID_HANDLE;
        if (mask & ~(FT_PURGE_RX | FT_PURGE_TX)) return FT_INVALID_PARAMETER;
        if (a->gone) return FT_IO_ERROR;
        if (mask & FT_PURGE_RX) {
            a->pending.clear();
            if (ftdi_tciflush(a->context) < 0) return lost(a);
        }
        if ((mask & FT_PURGE_TX) && ftdi_tcoflush(a->context) < 0) return lost(a);
        return FT_OK;
    }

    FT_STATUS FT_SetTimeouts(FT_HANDLE handle, DWORD readTimeoutMs, DWORD writeTimeoutMs) override {
        Adapter* a = find(handle);
        if (!a) return FT_INVALID_HANDLE;
        a->readTimeoutMs = readTimeoutMs;
        a->writeTimeoutMs = writeTimeoutMs;
        return FT_OK;
    }

    FT_STATUS FT_Write(FT_HANDLE handle, const void* buffer, DWORD size, DWORD* written) override {
        Adapter* a = find(handle);
        if (!a) return FT_INVALID_HANDLE;
        if (!written || (!buffer && size)) return FT_INVALID_PARAMETER;
        *written = 0;
        if (a->gone) return FT_IO_ERROR;
        a->context->usb_write_timeout = a->writeTimeoutMs ? static_cast<int>(a->writeTimeoutMs) : kUsbTimeoutMs;
        const int n = ftdi_write_data(a->context, static_cast<const unsigned char*>(buffer), static_cast<int>(size));
        if (n >= 0) {
            *written = static_cast<DWORD>(n);
            return FT_OK;
        }
        // D2XX: a write that times out is short, not failed; only a gone adapter fails.
        return alive(a) ? FT_OK : lost(a);
    }

    FT_STATUS FT_Read(FT_HANDLE handle, void* buffer, DWORD size, DWORD* returned) override {
        Adapter* a = find(handle);
        if (!a) return FT_INVALID_HANDLE;
        if (!returned || (!buffer && size)) return FT_INVALID_PARAMETER;
        *returned = 0;
        if (a->gone) return FT_IO_ERROR;
        const auto deadline = SteadyClock::now() + std::chrono::milliseconds(a->readTimeoutMs);
        while (a->pending.size() < size) {
            const int n = pump(a);
            if (n < 0) return lost(a);
            if (n > 0) continue;
            if (SteadyClock::now() >= deadline) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const std::size_t take = std::min<std::size_t>(size, a->pending.size());
        std::copy_n(a->pending.begin(), take, static_cast<uint8_t*>(buffer));
        a->pending.erase(a->pending.begin(), a->pending.begin() + static_cast<std::ptrdiff_t>(take));
        *returned = static_cast<DWORD>(take);
        return FT_OK;
    }

    FT_STATUS FT_GetStatus(FT_HANDLE handle, DWORD* rxBytes, DWORD* txBytes, DWORD* eventStatus) override {
        Adapter* a = find(handle);
        if (!a) return FT_INVALID_HANDLE;
        if (a->gone) return FT_IO_ERROR;
        if (pump(a) < 0) return lost(a);
        if (rxBytes) *rxBytes = static_cast<DWORD>(a->pending.size());
        if (txBytes) *txBytes = 0;  // libftdi's writes complete before they return
        if (eventStatus) *eventStatus = 0;
        return FT_OK;
    }

    FT_STATUS FT_Close(FT_HANDLE handle) override {
        Adapter* a = find(handle);
        if (!a) return FT_INVALID_HANDLE;
        const bool wasGone = a->gone;
        open_.erase(a);
        const bool closed = release(a);
        return wasGone || !closed ? FT_IO_ERROR : FT_OK;
    }

private:
    Adapter* find(FT_HANDLE handle) const {
        auto* a = static_cast<Adapter*>(handle);
        return open_.count(a) ? a : nullptr;
    }

    // One libftdi read into the pending bytes: their number, 0 when nothing
    // came, negative when the adapter no longer answers.
    static int pump(Adapter* a) {
        unsigned char chunk[kChunk];
        const int n = ftdi_read_data(a->context, chunk, kChunk);
        if (n > 0) a->pending.insert(a->pending.end(), chunk, chunk + n);
        if (n < 0 && alive(a)) return 0;  // a transfer that timed out
        return n;
    }

    // libftdi reports a timed-out transfer and a vanished adapter alike; a
    // control request tells them apart.
    static bool alive(Adapter* a) {
        unsigned short modemStatus = 0;
        return ftdi_poll_modem_status(a->context, &modemStatus) == 0;
    }

    static FT_STATUS lost(Adapter* a) {
        a->gone = true;
        return FT_IO_ERROR;
    }

    static bool release(Adapter* a) {
        const bool closed = ftdi_usb_close(a->context) == 0;
        ftdi_free(a->context);
        delete a;
        return closed;
    }

    std::set<Adapter*> open_;
};

} // namespace

Ftd2xx& defaultFtd2xx() {
    static LibFtdiBackend backend;
    return backend;
}

} // namespace velyra::ftdi
