// Port access through inpout32.dll (its 64-bit build keeps the name and the
// Inp32/Out32 exports), loaded on first use: without the driver the program
// still runs, and only the parallel reader is missing.
#include "devices/platform/PortIo.h"

#include <windows.h>

namespace velyra::portio {
namespace {

using Inp32Call = short(__stdcall*)(short);
using Out32Call = void(__stdcall*)(short, short);
using IsDriverOpenCall = BOOL(__stdcall*)();

class InpOutPortIo : public PortIo {
public:
    ~InpOutPortIo() override {
        if (library_) FreeLibrary(library_);
    }

    short Inp32(short port) override { return ready() ? inp_(port) : 0; }

    void Out32(short port, short value) override {
        if (ready()) out_(port, value);
    }

    bool isPresent() override { return ready(); }

private:
    // Loaded once: a missing driver must not cost a search per line change.
    bool ready() {
        if (!tried_) {
            tried_ = true;
            library_ = LoadLibraryW(L"inpout32.dll");
            if (library_) {
                inp_ = reinterpret_cast<Inp32Call>(reinterpret_cast<void*>(GetProcAddress(library_, "Inp32")));
                out_ = reinterpret_cast<Out32Call>(reinterpret_cast<void*>(GetProcAddress(library_, "Out32")));
                // The library loads without its kernel driver too; then every access would be lost.
                auto isOpen = reinterpret_cast<IsDriverOpenCall>(
                    reinterpret_cast<void*>(GetProcAddress(library_, "IsInpOutDriverOpen")));
                if (!inp_ || !out_ || (isOpen && !isOpen())) {
                    inp_ = nullptr;
                    out_ = nullptr;
                }
            }
        }
        return inp_ && out_;
    }

    bool tried_ = false;
    HMODULE library_ = nullptr;
    Inp32Call inp_ = nullptr;
    Out32Call out_ = nullptr;
};

} // namespace

PortIo& systemPortIo() {
    static InpOutPortIo io;
    return io;
}

} // namespace velyra::portio
