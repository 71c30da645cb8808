#include "viewer/EcgPanels.h"

#include <wx/dcclient.h>

namespace velyra {

constexpr int kScaleWidth = 40;

wxBEGIN_EVENT_TABLE(EcgTracePanel, wxWindow)
    EVT_PAINT(EcgTracePanel::OnPaint)
    EVT_SIZE(EcgTracePanel::OnSize)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(EcgScalePanel, wxWindow)
    EVT_PAINT(EcgScalePanel::OnPaint)
    EVT_SIZE(EcgScalePanel::OnSize)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(EventMarkerPanel, wxWindow)
    EVT_PAINT(EventMarkerPanel::OnPaint)
    EVT_SIZE(EventMarkerPanel::OnSize)
wxEND_EVENT_TABLE()

EcgTracePanel::EcgTracePanel(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(580, 190), wxSIMPLE_BORDER, "panel") {
    SetBackgroundColour(*wxWHITE);
}

void EcgTracePanel::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    DrawTrace(dc, size.x, size.y, false, 1.0f, row_);
}

void EcgTracePanel::OnSize(wxSizeEvent& event) {
    Refresh();
    event.Skip();
}

EcgScalePanel::EcgScalePanel(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(kScaleWidth, 180), wxSIMPLE_BORDER, "panel"),
      texts_(MakeScaleTexts()) {
    SetMinSize(wxSize(kScaleWidth, 40));
    SetBackgroundColour(wxColour(192, 192, 192));
}

void EcgScalePanel::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    DrawScale(dc, size.x, size.y, false, 1.0f, texts_);
}

void EcgScalePanel::OnSize(wxSizeEvent& event) {
    Refresh();
    event.Skip();
}

EventMarkerPanel::EventMarkerPanel(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(580, 35), wxSIMPLE_BORDER, "panel") {
    SetBackgroundColour(*wxWHITE);
}

void EventMarkerPanel::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    DrawMarkers(dc, size.x, size.y, kScaleWidth, 1.0f, events_);
}

void EventMarkerPanel::OnSize(wxSizeEvent& event) {
    Refresh();
    event.Skip();
}

} // namespace velyra
