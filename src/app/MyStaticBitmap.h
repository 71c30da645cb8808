#pragma once

#include <wx/bitmap.h>
#include <wx/window.h>

#include <memory>

namespace velyra {

// A window that draws one picture, scaled when a size is given.
class MyStaticBitmap : public wxWindow {
public:
    MyStaticBitmap() = default;
    MyStaticBitmap(wxWindow* parent, const wxBitmap& bitmap, wxWindowID id = wxID_ANY,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    const wxBitmap& shownBitmap() const { return scaled_ ? *scaled_ : *unscaled_; }

private:
    void OnPaint(wxPaintEvent& event);

    std::unique_ptr<wxBitmap> unscaled_;
    std::unique_ptr<wxBitmap> scaled_;
    int requestedWidth_ = -1;
    int requestedHeight_ = -1;

    wxDECLARE_DYNAMIC_CLASS(MyStaticBitmap);
    wxDECLARE_EVENT_TABLE();
};

} // namespace velyra
