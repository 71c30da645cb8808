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
    // A built-in picture at its own size, rendered when first shown.
    MyStaticBitmap(wxWindow* parent, const wxString& picture);

    const wxBitmap& shownBitmap() const;

private:
    void OnPaint(wxPaintEvent& event);

    mutable std::unique_ptr<wxBitmap> unscaled_;
    wxString picture_; // rendered into unscaled_ on first use
    std::unique_ptr<wxBitmap> scaled_;
    int requestedWidth_ = -1;
    int requestedHeight_ = -1;

    wxDECLARE_DYNAMIC_CLASS(MyStaticBitmap);
    wxDECLARE_EVENT_TABLE();
};

} // namespace velyra
