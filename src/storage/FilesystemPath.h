#pragma once

#include <wx/buffer.h>
#include <wx/string.h>

#include <filesystem>

namespace velyra {
namespace detail {
// fn_str() gives the bytes of the file system's encoding on Linux and the
// UTF-16 name itself on Windows.
inline const char* nativeName(const wxCharBuffer& bytes) { return bytes.data(); }
inline const wchar_t* nativeName(const wchar_t* name) { return name; }
} // namespace detail

// A wx file name as a std::filesystem path, spelt as the file system spells it.
inline std::filesystem::path toFilesystemPath(const wxString& name) {
    return std::filesystem::path(detail::nativeName(name.fn_str()));
}

} // namespace velyra
