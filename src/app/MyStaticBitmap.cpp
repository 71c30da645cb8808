#include "app/MyStaticBitmap.h"

#include "resources/Pictures.h"

#include <wx/dcclient.h>
#include <wx/image.h>

namespace velyra {

wxIMPLEMENT_DYNAMIC_CLASS(MyStaticBitmap, wxWindow);

wxBEGIN_EVENT_TABLE(MyStaticBitmap, wxWindow)
    EVT_PAINT(MyStaticBitmap::OnPaint)
wxEND_EVENT_TABLE()

MyStaticBitmap::MyStaticBitmap(wxWindow* parent, const wxBitmap& bitmap, wxWindowID id,
                               const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, id, pos, size, 0, "panel"),
      unscaled_(std::make_unique<wxBitmap>(bitmap)),
      requestedWidth_(size.GetWidth()),
      requestedHeight_(size.GetHeight()) {
    if (size != wxDefaultSize && bitmap.IsOk()) {
        const wxImage image = bitmap.ConvertToImage().Scale(size.GetWidth(), size.GetHeight(),
                                                            wxIMAGE_QUALITY_NORMAL);
        scaled_ = std::make_unique<wxBitmap>(image);
    }
    const wxBitmap& shown = shownBitmap();
    const wxSize own = shown.IsOk() ? shown.GetSize() : wxSize(0, 0);
    SetSize(own);
    SetMinSize(own);
}

MyStaticBitmap::MyStaticBitmap(wxWindow* parent, const wxString& picture)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "panel"), picture_(picture) {
    const wxSize own = Pictures::nativeSize(picture);
    SetSize(own);
    SetMinSize(own);
}

const wxBitmap& MyStaticBitmap::shownBitmap() const {
    if (!unscaled_) unscaled_ = std::make_unique<wxBitmap>(Pictures::get(picture_));
    return scaled_ ? *scaled_ : *unscaled_;
}

void MyStaticBitmap::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if ((unscaled_ || !picture_.empty()) && shownBitmap().IsOk()) dc.DrawBitmap(shownBitmap(), 0, 0, true);
}

} // namespace velyra
