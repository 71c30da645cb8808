#include "export/CairoOnDemand.h"

#include <wx/dynlib.h>
#include <wx/log.h>

#include <memory>

namespace velyra {
namespace {

enum Library { kCairo, kPango, kPangoCairo, kGObject, kLibraryCount };

#ifdef __WINDOWS__
const char* const kSonames[kLibraryCount] = {"libcairo-2.dll", "libpango-1.0-0.dll", "libpangocairo-1.0-0.dll",
                                             "libgobject-2.0-0.dll"};
#else
const char* const kSonames[kLibraryCount] = {"libcairo.so.2", "libpango-1.0.so.0", "libpangocairo-1.0.so.0",
                                             "libgobject-2.0.so.0"};
#endif

std::unique_ptr<CairoCalls> load() {
    // Kept loaded until the process ends.
    static wxDynamicLibrary libraries[kLibraryCount];
    for (int i = 0; i < kLibraryCount; ++i) {
        {
            wxLogNull quiet; // the reason is logged below, once
            libraries[i].Load(kSonames[i], wxDL_NOW | wxDL_VERBATIM | wxDL_QUIET);
        }
        if (!libraries[i].IsLoaded()) {
            wxLogError("The library %s could not be loaded: PDF reports are unavailable", kSonames[i]);
            return nullptr;
        }
    }
    auto calls = std::make_unique<CairoCalls>();
    const char* missing = nullptr;
    {
        wxLogNull quiet;
#define VELYRA_CAIRO_RESOLVE(library, name)                                                                            \
    calls->name = reinterpret_cast<decltype(calls->name)>(libraries[library].GetSymbol(#name));                        \
    if (!calls->name && !missing) missing = #name;
        VELYRA_CAIRO_CALLS(VELYRA_CAIRO_RESOLVE)
#undef VELYRA_CAIRO_RESOLVE
    }
    if (missing) {
        wxLogError("The installed cairo or Pango library has no %s: PDF reports are unavailable", missing);
        return nullptr;
    }
    return calls;
}

} // namespace

const CairoCalls* cairoCalls() {
    static const std::unique_ptr<CairoCalls> calls = load();
    return calls.get();
}

} // namespace velyra
