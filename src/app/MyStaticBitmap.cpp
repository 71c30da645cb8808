#include "app/MyStaticBitmap.h"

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

void MyStaticBitmap::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (unscaled_ && shownBitmap().IsOk()) dc.DrawBitmap(shownBitmap(), 0, 0, true);
}

} // namespace velyra
