#pragma once

#include "devices/zuz/DiagnosticPicture.h"

#include <wx/bitmap.h>
#include <wx/panel.h>

#include <array>

namespace velyra {

// The ZUZ's front panel, showing what the user should see on the device or do
// with it during a diagnostic test.
class FSTCanvas : public wxPanel, public DiagnosticPicture {
public:

    FSTCanvas() = default;
    FSTCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize);

    // Above 9 shows "led_none", below 0 "beep"; repaints at once.
    void setImage(int index);
    int image() const { return index_; }
    const wxBitmap& shownBitmap() const;

private:
    void OnPaint(wxPaintEvent& event);
    const wxBitmap& bitmap(int index) const;

    wxSize pictureSize_ = wxDefaultSize;
    mutable std::array<wxBitmap, ImageCount> bitmaps_;
    int index_ = LedNone;

    wxDECLARE_DYNAMIC_CLASS(FSTCanvas);
    wxDECLARE_EVENT_TABLE();
};

} // namespace velyra
