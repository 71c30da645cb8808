#pragma once

#include "viewer/EcgDrawing.h"

#include <wx/window.h>

namespace velyra {

// The three screen panels of one 10-second row; each paints itself with the
// drawing routine the printout uses too.
class EcgTracePanel : public wxWindow {
public:
    explicit EcgTracePanel(wxWindow* parent);
    void SetRow(int t, const int32_t* buffer, int count) { row_.SetRow(t, buffer, count); }
    void SetCompressionTicks(std::vector<double> ticks) { row_.compressionTicks = std::move(ticks); }
    const TraceRow& row() const { return row_; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    TraceRow row_;
    wxDECLARE_EVENT_TABLE();
};

class EcgScalePanel : public wxWindow {
public:
    explicit EcgScalePanel(wxWindow* parent);

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    std::vector<wxString> texts_;
    wxDECLARE_EVENT_TABLE();
};

class EventMarkerPanel : public wxWindow {
public:
    explicit EventMarkerPanel(wxWindow* parent);
    void SetEvents(const std::vector<EventItem>& events) { events_ = events; }
    const std::vector<EventItem>& events() const { return events_; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    std::vector<EventItem> events_;
    wxDECLARE_EVENT_TABLE();
};

} // namespace velyra
