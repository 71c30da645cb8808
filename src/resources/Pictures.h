#pragma once

#include <wx/bitmap.h>
#include <wx/iconbndl.h>
#include <wx/string.h>

namespace velyra {

// The program's built-in pictures, drawn as SVG and rendered on demand.
namespace Pictures {

bool exists(const wxString& name);
// The picture at its own size.
wxBitmap get(const wxString& name);
// The picture rendered at another size.
wxBitmap get(const wxString& name, const wxSize& size);
wxSize nativeSize(const wxString& name);
// The window icon "sample" at the usual icon sizes.
wxIconBundle windowIcons();

} // namespace Pictures
} // namespace velyra
