#include "management/FSTCanvas.h"

#include "resources/Pictures.h"

#include <wx/dcclient.h>

namespace velyra {

wxIMPLEMENT_DYNAMIC_CLASS(FSTCanvas, wxPanel);

wxBEGIN_EVENT_TABLE(FSTCanvas, wxPanel)
    EVT_PAINT(FSTCanvas::OnPaint)
wxEND_EVENT_TABLE()

namespace {
const char* const kImageNames[FSTCanvas::ImageCount] = {
    "beep", "insert_bat", "led_clear", "led_cpr", "led_none",
    "led_pads", "led_placement", "led_shock", "led_shock_now", "on_off_now",
};
} // namespace

FSTCanvas::FSTCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, id, pos, size), pictureSize_(size) {
    if (size == wxDefaultSize) {
        const wxSize native = Pictures::nativeSize(kImageNames[Beep]);
        SetSize(native);
        SetMinSize(native);
    }
}

// Each picture is rendered when first shown: the canvas is built with the main
// window, and ten renderings would be most of its start-up.
const wxBitmap& FSTCanvas::bitmap(int index) const {
    wxBitmap& picture = bitmaps_[index];
    if (!picture.IsOk())
        picture = pictureSize_ == wxDefaultSize ? Pictures::get(kImageNames[index])
                                                : Pictures::get(kImageNames[index], pictureSize_);
    return picture;
}

const wxBitmap& FSTCanvas::shownBitmap() const {
    if (index_ > OnOffNow) return bitmap(LedNone);
    if (index_ < 0) return bitmap(Beep);
    return bitmap(index_);
}

void FSTCanvas::setImage(int index) {
    index_ = index;
    Refresh();
    Update();
}

void FSTCanvas::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxBitmap& bitmap = shownBitmap();
    if (bitmap.IsOk()) dc.DrawBitmap(bitmap, 0, 0, true);
}

} // namespace velyra
