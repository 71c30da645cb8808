#include "resources/Pictures.h"

#include "resources/EmbeddedPicture.h"

#include <wx/bmpbndl.h>
#include <wx/log.h>

#include <cstring>
#include <map>
#include <tuple>

namespace velyra {
namespace Pictures {
namespace {

const EmbeddedPicture* find(const wxString& name) {
    for (int i = 0; i < kEmbeddedPictureCount; ++i)
        if (name == kEmbeddedPictures[i].name) return &kEmbeddedPictures[i];
    return nullptr;
}

// The number in name="…" of the opening <svg> tag; 0 when it has none.
long attribute(const char* svg, const char* name) {
    const char* tag = std::strstr(svg, "<svg");
    if (!tag) return 0;
    const char* end = std::strchr(tag, '>');
    if (!end) return 0;
    const std::size_t length = std::strlen(name);
    for (const char* at = tag + 4; at < end; ++at) {
        if (!std::strchr(" \t\r\n", *at) || *at == '\0') continue;
        const char* attr = at + 1;
        if (attr + length + 2 > end || std::strncmp(attr, name, length) != 0 || attr[length] != '=' ||
            attr[length + 1] != '"')
            continue;
        const char* digits = attr + length + 2;
        long value = 0;
        bool any = false;
        for (; digits < end && *digits >= '0' && *digits <= '9'; ++digits, any = true) value = value * 10 + (*digits - '0');
        if (any) return value;
    }
    return 0;
}

// Rendering an SVG is most of what building the main window costs, and many
// buttons share a picture: each picture is rendered once per size. Images are
// kept, not bitmaps, so no two windows share a bitmap one of them may draw on.
const wxImage* cachedRendering(const wxString& name, const wxSize& size) {
    static std::map<std::tuple<wxString, int, int>, wxImage> cache;
    const auto key = std::make_tuple(name, size.x, size.y);
    const auto found = cache.find(key);
    if (found != cache.end()) return &found->second;
    const EmbeddedPicture* picture = find(name);
    if (!picture) return nullptr;
    const wxBitmap rendered = wxBitmapBundle::FromSVG(picture->svg, nativeSize(name)).GetBitmap(size);
    // The bundle stamps its own scale factor on the bitmap, which makes image
    // lists and sizers see another logical size: keep plain pixels.
    return &cache.emplace(key, rendered.IsOk() ? rendered.ConvertToImage() : wxImage()).first->second;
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
    const wxImage* image = cachedRendering(name, size);
    if (!image) {
        wxLogError("Missing built-in picture \"%s\"", name);
        return placeholder(size);
    }
    if (!image->IsOk()) return placeholder(size);
    return wxBitmap(*image);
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
