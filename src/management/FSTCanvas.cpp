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
    : wxPanel(parent, id, pos, size) {
    for (int i = 0; i < ImageCount; ++i)
        bitmaps_[i] = size == wxDefaultSize ? Pictures::get(kImageNames[i])
                                            : Pictures::get(kImageNames[i], size);
    if (size == wxDefaultSize) {
        SetSize(bitmaps_[Beep].GetSize());
        SetMinSize(bitmaps_[Beep].GetSize());
    }
}

const wxBitmap& FSTCanvas::shownBitmap() const {
    if (index_ > OnOffNow) return bitmaps_[LedNone];
    if (index_ < 0) return bitmaps_[Beep];
    return bitmaps_[index_];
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
