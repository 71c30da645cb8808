// The D2XX calls on FTDI's own FTD2XX.dll, loaded on first use. The calls
// and types are those of FTDI's D2XX programmer's guide: every function is
// WINAPI, FT_STATUS and FT_HANDLE are ULONG and PVOID, sizes are DWORD.
// Handles the library did not give out are refused here, before they reach
// the driver, as the libftdi backend refuses them.
#include "devices/platform/Ftd2xx.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <windows.h>

#include <mutex>
#include <set>

namespace velyra::ftdi {
namespace {

static_assert(sizeof(FT_STATUS) == sizeof(ULONG) && sizeof(DWORD) == sizeof(::DWORD),
              "D2XX's ULONG and DWORD are 32 bits on Windows");

using FtOpenEx = ULONG(WINAPI*)(PVOID arg, ::DWORD flags, PVOID* handle);
using FtPurge = ULONG(WINAPI*)(PVOID handle, ULONG mask);
using FtSetTimeouts = ULONG(WINAPI*)(PVOID handle, ULONG readTimeout, ULONG writeTimeout);
using FtWrite = ULONG(WINAPI*)(PVOID handle, LPVOID buffer, ::DWORD size, LPDWORD written);
using FtRead = ULONG(WINAPI*)(PVOID handle, LPVOID buffer, ::DWORD size, LPDWORD returned);
using FtGetStatus = ULONG(WINAPI*)(PVOID handle, LPDWORD rxBytes, LPDWORD txBytes, LPDWORD eventStatus);
using FtClose = ULONG(WINAPI*)(PVOID handle);

template <typename Call>
Call entry(HMODULE library, const char* name) {
    return reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

class D2xxBackend : public Ftd2xx {
public:
    ~D2xxBackend() override {
        if (library_) FreeLibrary(library_);
    }

    FT_STATUS FT_OpenEx(const char* arg, DWORD flags, FT_HANDLE* handle) override {
        if (!handle) return FT_INVALID_PARAMETER;
        *handle = nullptr;
        if (flags != FT_OPEN_BY_DESCRIPTION || !arg) return FT_INVALID_PARAMETER;
        if (!loaded()) return FT_OTHER_ERROR;
        PVOID opened = nullptr;
        const FT_STATUS status = openEx_(const_cast<char*>(arg), flags, &opened);
        if (status != FT_OK) return status;
        std::lock_guard<std::mutex> hold(lock_);
        open_.insert(opened);
        *handle = opened;
        return FT_OK;
    }

    FT_STATUS FT_Purge(FT_HANDLE handle, DWORD mask) override {
        if (!known(handle)) return FT_INVALID_HANDLE;
        if (mask & ~(FT_PURGE_RX | FT_PURGE_TX)) return FT_INVALID_PARAMETER;
        return purge_(handle, mask);
    }

    FT_STATUS FT_SetTimeouts(FT_HANDLE handle, DWORD readTimeoutMs, DWORD writeTimeoutMs) override {
        if (!known(handle)) return FT_INVALID_HANDLE;
        return setTimeouts_(handle, readTimeoutMs, writeTimeoutMs);
    }

    FT_STATUS FT_Write(FT_HANDLE handle, const void* buffer, DWORD size, DWORD* written) override {
        if (!known(handle)) return FT_INVALID_HANDLE;
        if (!written || (!buffer && size)) return FT_INVALID_PARAMETER;
        ::DWORD n = 0;
        const FT_STATUS status = write_(handle, const_cast<void*>(buffer), size, &n);
        *written = n;
        return status;
    }

    FT_STATUS FT_Read(FT_HANDLE handle, void* buffer, DWORD size, DWORD* returned) override {
        if (!known(handle)) return FT_INVALID_HANDLE;
        if (!returned || (!buffer && size)) return FT_INVALID_PARAMETER;
        ::DWORD n = 0;
        const FT_STATUS status = read_(handle, buffer, size, &n);
        *returned = n;
        return status;
    }

    FT_STATUS FT_GetStatus(FT_HANDLE handle, DWORD* rxBytes, DWORD* txBytes, DWORD* eventStatus) override {
        if (!known(handle)) return FT_INVALID_HANDLE;
        ::DWORD rx = 0, tx = 0, events = 0;
        const FT_STATUS status = getStatus_(handle, &rx, &tx, &events);
        if (rxBytes) *rxBytes = rx;
        if (txBytes) *txBytes = tx;
        if (eventStatus) *eventStatus = events;
        return status;
    }

    FT_STATUS FT_Close(FT_HANDLE handle) override {
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (!handle || open_.erase(handle) == 0) return FT_INVALID_HANDLE;
        }
        return close_(handle);
    }

private:
    bool known(FT_HANDLE handle) {
        std::lock_guard<std::mutex> hold(lock_);
        return handle && open_.count(handle) != 0;
    }

    // Loaded once; the missing driver is told once, the statuses say it on every try.
    bool loaded() {
        std::lock_guard<std::mutex> hold(lock_);
        if (tried_) return openEx_ != nullptr;
        tried_ = true;
        library_ = LoadLibraryW(L"FTD2XX.dll");
        if (library_) {
            openEx_ = entry<FtOpenEx>(library_, "FT_OpenEx");
            purge_ = entry<FtPurge>(library_, "FT_Purge");
            setTimeouts_ = entry<FtSetTimeouts>(library_, "FT_SetTimeouts");
            write_ = entry<FtWrite>(library_, "FT_Write");
            read_ = entry<FtRead>(library_, "FT_Read");
            getStatus_ = entry<FtGetStatus>(library_, "FT_GetStatus");
            close_ = entry<FtClose>(library_, "FT_Close");
            if (openEx_ && purge_ && setTimeouts_ && write_ && read_ && getStatus_ && close_) return true;
            openEx_ = nullptr;
        }
        wxLogWarning(_("The FTDI driver (FTD2XX.dll) is not installed, so the AED cannot be reached over its USB "
                       "adapter. Install the drivers from the Drivers folder of the program (the driver "
                       "installer in the Start menu) and try again."));
        return false;
    }

    std::mutex lock_;
    bool tried_ = false;
    HMODULE library_ = nullptr;
    std::set<PVOID> open_;
    FtOpenEx openEx_ = nullptr;
    FtPurge purge_ = nullptr;
    FtSetTimeouts setTimeouts_ = nullptr;
    FtWrite write_ = nullptr;
    FtRead read_ = nullptr;
    FtGetStatus getStatus_ = nullptr;
    FtClose close_ = nullptr;
};

} // namespace

Ftd2xx& defaultFtd2xx() {
    static D2xxBackend backend;
    return backend;
}

} // namespace velyra::ftdi
