#pragma once

#include "export/EcgStrip.h"
#include "export/SampleEnvelope.h"
#include "viewer/StripViewport.h"
#include "viewer/WxReportCanvas.h"

#include <wx/bitmap.h>
#include <wx/window.h>

#include <functional>
#include <vector>

namespace velyra {

class Incident;

// How the strips are scaled on the screen. The fitted scale fills the rows
// (the viewer's default: 10 s rows, ±2.5 mV); the paper scale is true size.
struct StripScreenScale {
    bool paper = false;
    double mmPerSecond = 25;    // 12.5, 25 or 50
    double mmPerMillivolt = 10; // 5, 10 or 20
    bool grid = true;
    double pixelsPerMm = 96 / 25.4;
};

// The event viewer's ECG: rows of strips drawn by the shared strip routine,
// with zoom, pan, calipers, beat marks, the impedance under each strip and a
// playhead. Keys and the mouse work on it directly.
class EcgStripView : public wxWindow {
public:
    EcgStripView(wxWindow* parent, const Incident& incident);

    // -- For the voice player: a playhead at that second from the incident's
    // start, kept in view; a negative time hides it.
    void SetPlayhead(double secondsFromIncidentStart);
    double playhead() const { return content_.playhead; }
    // A plain click on a strip (not the drag that makes a caliper) tells
    // the second clicked.
    void OnTimeClicked(std::function<void(double)> handler) { timeClicked_ = std::move(handler); }

    // Called after every change of what is shown (scroll, zoom, keys).
    void OnViewChanged(std::function<void()> handler) { viewChanged_ = std::move(handler); }

    StripViewport& viewport() { return viewport_; }
    const StripViewport& viewport() const { return viewport_; }
    void ShowFrom(double first);
    void ShowAround(double t);

    void SetScale(const StripScreenScale& scale);
    const StripScreenScale& scale() const { return scale_; }
    bool ZoomTime(int steps, double anchor);
    bool ZoomAmplitude(int steps);

    void SetReview(const std::vector<double>* compressions, const std::vector<double>* beats);
    void ShowImpedance(bool on);
    bool impedanceShown() const { return impedanceShown_; }
    // Beats per minute over what is shown; 0 when fewer than two beats.
    double VisibleHeartRate() const;

    const std::vector<Caliper>& calipers() const { return calipers_; }
    void AddCaliper(const Caliper& caliper);
    void RemoveLastCaliper();
    void ClearCalipers();

    // Arrows, Page Up/Down, Home/End, +/-, N/P, S; true when the key was one of them.
    bool HandleKey(int keyCode);

    // Where a point of the window lies on the recording; false outside the grids.
    bool TimeAt(wxPoint point, double& seconds, double& millivolts) const;
    // The window point of a moment on the row that shows it.
    bool PointOf(double seconds, double millivolts, wxPoint& point) const;

    // Draws as a paint does, onto any device context (the benchmarks and tests).
    void Render(wxDC& dc, wxSize size);

private:
    struct RowGeometry {
        double leftMm = 0, widthMm = 0;   // the grid
        double labelMm = 0, gridMm = 0, timesMm = 0, impedanceMm = 0, rowMm = 0;
        double mmPerSecond = 0, mmPerMillivolt = 0, topMillivolts = 0;
        int rows = 1;
    };
    RowGeometry Geometry(wxSize size) const;
    StripLayout LayoutOfRow(const RowGeometry& g, int row) const;
    void Changed();
    void UpdateRows();

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouseDown(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnMouseUp(wxMouseEvent& event);
    void OnOtherDown(wxMouseEvent& event);
    void OnOtherUp(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnKey(wxKeyEvent& event);

    StripViewport viewport_;
    StripScreenScale scale_;
    std::vector<float> ecg_;
    SampleEnvelope envelope_; // of ecg_
    WxTextMeasures textMeasures_;
    // The strips are drawn here, then shown: texts are kept as the pictures
    // a memory device draws, and the screen shows the same.
    wxBitmap picture_;
    std::vector<float> impedance_;
    std::vector<StripEvent> events_;
    std::vector<double> shocks_;
    std::vector<Caliper> calipers_;
    StripContent content_;
    bool impedanceShown_ = false;
    double lastJump_ = -1;

    // A press of the left button: a click, or the first point of a caliper.
    bool pressed_ = false;
    bool dragging_ = false;
    wxPoint pressAt_;
    Caliper drawing_;
    // A drag with the other buttons pans.
    bool panning_ = false;
    wxPoint panFrom_;
    double panFirst_ = 0;

    std::function<void(double)> timeClicked_;
    std::function<void()> viewChanged_;
    wxDECLARE_EVENT_TABLE();
};

} // namespace velyra
