#include "resources/Pictures.h"

#include "resources/EmbeddedPicture.h"

#include <wx/bmpbndl.h>
#include <wx/log.h>
#include <wx/regex.h>

#include <cstring>

namespace velyra {
namespace Pictures {
namespace {

const EmbeddedPicture* find(const wxString& name) {
    for (int i = 0; i < kEmbeddedPictureCount; ++i)
        if (name == kEmbeddedPictures[i].name) return &kEmbeddedPictures[i];
    return nullptr;
}

long attribute(const char* svg, const char* name) {
    wxRegEx re(wxString::Format("<svg[^>]*[ \t\r\n]%s=\"([0-9]+)", name), wxRE_ADVANCED);
    if (!re.Matches(svg)) return 0;
    long value = 0;
    re.GetMatch(svg, 1).ToLong(&value);
    return value;
}

// A missing picture must not leave a hole or crash a window: show a plain square.
wxBitmap placeholder(const wxSize& size) {
    wxImage image(size.x > 0 ? size.x : 32, size.y > 0 ? size.y : 32);
    image.SetRGB(wxRect(0, 0, image.GetWidth(), image.GetHeight()), 200, 200, 200);
    return wxBitmap(image);
}

} // namespace

bool exists(const wxString& name) { return find(name) != nullptr; }

wxSize nativeSize(const wxString& name) {
    const EmbeddedPicture* picture = find(name);
    if (!picture) return wxSize(32, 32);
    return wxSize(attribute(picture->svg, "width"), attribute(picture->svg, "height"));
}

wxBitmap get(const wxString& name) { return get(name, nativeSize(name)); }

wxBitmap get(const wxString& name, const wxSize& size) {
    const EmbeddedPicture* picture = find(name);
    if (!picture) {
        wxLogError("Missing built-in picture \"%s\"", name);
        return placeholder(size);
    }
    const wxBitmapBundle bundle =
        wxBitmapBundle::FromSVG(picture->svg, nativeSize(name));
    const wxBitmap rendered = bundle.GetBitmap(size);
    if (!rendered.IsOk()) return placeholder(size);
    // The bundle stamps its own scale factor on the bitmap, which makes image
    // lists and sizers see another logical size: keep plain pixels.
    return wxBitmap(rendered.ConvertToImage());
}

wxIconBundle windowIcons() {
    wxIconBundle icons;
    for (int side : {16, 32, 48}) {
        wxIcon icon;
        icon.CopyFromBitmap(get("sample", wxSize(side, side)));
        icons.AddIcon(icon);
    }
    return icons;
}

} // namespace Pictures
} // namespace velyra
