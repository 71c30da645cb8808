#include "viewer/EcgStripView.h"

#include "analysis/CaseAnalysis.h"
#include "events/EcgDisplayCache.h"
#include "events/Incident.h"
#include "export/StripSources.h"
#include "viewer/EcgRowSource.h"
#include "viewer/WxReportCanvas.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/intl.h>

#include <algorithm>
#include <cmath>

namespace velyra {
namespace {

// Bands of a row in pixels, as the viewer's strips have always had them.
constexpr int kScalePx = 40, kRightPx = 15, kLeftPx = 15;
constexpr int kLabelPx = 35, kTimesPx = 15, kImpedancePx = 50, kGapPx = 8;
constexpr int kFittedRows = 3;
constexpr int kDragPx = 4;

// A round step giving about `count` lines over `span`.
double roundStep(double span, double count) {
    const double raw = span / count;
    const double decade = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * decade >= raw * 0.999) return m * decade;
    return 10 * decade;
}

} // namespace

wxBEGIN_EVENT_TABLE(EcgStripView, wxWindow)
    EVT_PAINT(EcgStripView::OnPaint)
    EVT_SIZE(EcgStripView::OnSize)
    EVT_LEFT_DOWN(EcgStripView::OnMouseDown)
    EVT_MOTION(EcgStripView::OnMouseMove)
    EVT_LEFT_UP(EcgStripView::OnMouseUp)
    EVT_RIGHT_DOWN(EcgStripView::OnOtherDown)
    EVT_MIDDLE_DOWN(EcgStripView::OnOtherDown)
    EVT_RIGHT_UP(EcgStripView::OnOtherUp)
    EVT_MIDDLE_UP(EcgStripView::OnOtherUp)
    EVT_MOUSEWHEEL(EcgStripView::OnWheel)
    EVT_KEY_DOWN(EcgStripView::OnKey)
wxEND_EVENT_TABLE()

EcgStripView::EcgStripView(wxWindow* parent, const Incident& incident)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(620, 690), wxSIMPLE_BORDER | wxWANTS_CHARS, "strips") {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(wxSize(620, 640));
    EcgRowSource source(incident);
    ecg_ = source.ReadMillivolts();
    Incident& mutableIncident = const_cast<Incident&>(incident);
    if (incident.hasIcg()) impedance_ = rawUnits(mutableIncident.icg());
    events_ = stripEvents(incident);
    for (const analysis::LoggedEvent& e : analysis::loggedEvents(incident))
        if (e.mnemonic == "EV_SYS_SHOCK") shocks_.push_back(e.seconds);
    content_.ecg = ecg_.data();
    content_.count = static_cast<long>(ecg_.size());
    envelope_ = SampleEnvelope(ecg_.data(), content_.count);
    textMeasures_.keepTexts = true;
    content_.envelope = &envelope_;
    content_.rate = kEcgSampleRate;
    content_.events = &events_;
    content_.calipers = &calipers_;
    content_.blanked = startupTransients(incident);
    viewport_.setDuration(static_cast<double>(ecg_.size()) / kEcgSampleRate);
    SetToolTip(_("Drag to measure; click to choose a moment. Wheel: scroll; Ctrl+wheel: time zoom; Shift+wheel: "
                 "amplitude. Drag with the right button to pan. Keys: arrows, Page Up/Down, Home/End, +/-, N/P "
                 "events, S shocks, Delete removes the last caliper."));
}

void EcgStripView::SetPlayhead(double seconds) {
    content_.playhead = seconds < 0 ? -1 : seconds;
    if (seconds >= 0) {
        const double before = viewport_.first();
        viewport_.keepVisible(seconds);
        if (viewport_.first() != before) {
            Changed();
            return;
        }
    }
    Refresh();
}

void EcgStripView::ShowFrom(double first) {
    viewport_.showFrom(first);
    Changed();
}

void EcgStripView::ShowAround(double t) {
    viewport_.showAround(t);
    Changed();
}

void EcgStripView::Changed() {
    Refresh();
    if (viewChanged_) viewChanged_();
}

void EcgStripView::SetScale(const StripScreenScale& scale) {
    const bool leavingPaper = scale_.paper && !scale.paper;
    scale_ = scale;
    if (leavingPaper) viewport_.setSecondsPerRow(10, viewport_.first());
    UpdateRows();
    Changed();
}

EcgStripView::RowGeometry EcgStripView::Geometry(wxSize size) const {
    RowGeometry g;
    const double ppm = scale_.pixelsPerMm;
    g.leftMm = (kScalePx + kLeftPx) / ppm;
    g.widthMm = std::max(10.0, (size.x - kScalePx - kLeftPx - kRightPx) / ppm);
    g.labelMm = kLabelPx / ppm;
    g.timesMm = kTimesPx / ppm;
    g.impedanceMm = impedanceShown_ ? kImpedancePx / ppm : 0;
    const double fixedMm = g.labelMm + g.timesMm + g.impedanceMm + kGapPx / ppm;
    if (scale_.paper) {
        g.topMillivolts = 2;
        g.mmPerMillivolt = scale_.mmPerMillivolt;
        g.gridMm = 2 * g.topMillivolts * g.mmPerMillivolt;
        g.rowMm = g.gridMm + fixedMm;
        g.rows = std::max(1, static_cast<int>(std::floor(size.y / ppm / g.rowMm)));
        g.mmPerSecond = scale_.mmPerSecond;
    } else {
        g.rows = kFittedRows;
        g.rowMm = size.y / ppm / g.rows;
        g.gridMm = std::max(5.0, g.rowMm - fixedMm);
        g.topMillivolts = viewport_.topMillivolts();
        g.mmPerMillivolt = g.gridMm / (2 * g.topMillivolts);
        g.mmPerSecond = g.widthMm / viewport_.secondsPerRow();
    }
    return g;
}

void EcgStripView::UpdateRows() {
    const RowGeometry g = Geometry(GetClientSize());
    viewport_.setRows(g.rows);
    if (scale_.paper) viewport_.setSecondsPerRow(g.widthMm / scale_.mmPerSecond, viewport_.first());
}

StripLayout EcgStripView::LayoutOfRow(const RowGeometry& g, int row) const {
    StripLayout l;
    l.x = g.leftMm;
    l.y = row * g.rowMm + g.labelMm;
    l.width = g.widthMm;
    l.firstSecond = viewport_.first() + row * viewport_.secondsPerRow();
    l.mmPerSecond = g.mmPerSecond;
    l.mmPerMillivolt = g.mmPerMillivolt;
    l.topMillivolts = g.topMillivolts;
    l.grid = scale_.grid;
    if (scale_.paper) {
        l.fineSeconds = 1 / g.mmPerSecond;
        l.coarseSeconds = 5 / g.mmPerSecond;
        l.fineMillivolts = 1 / g.mmPerMillivolt;
        l.coarseMillivolts = 5 / g.mmPerMillivolt;
        l.calibrationPulse = true;
        l.scaleTexts = false;
    } else {
        l.coarseSeconds = roundStep(viewport_.secondsPerRow(), 10);
        l.fineSeconds = l.coarseSeconds / 10;
        l.coarseMillivolts = g.topMillivolts / 5;
        l.fineMillivolts = l.coarseMillivolts / 5;
        l.zeroLine = true;
        l.calibrationPulse = false;
        l.scaleTexts = true;
    }
    l.labelBand = g.labelMm;
    l.labelPoints = 7;
    l.resolution = 1 / scale_.pixelsPerMm;
    l.impedanceBand = g.impedanceMm;
    return l;
}

void EcgStripView::Render(wxDC& dc, wxSize size) {
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    const RowGeometry g = Geometry(size);
    WxReportCanvas canvas(dc, scale_.pixelsPerMm, wxPoint(0, 0), &textMeasures_);
    StripContent content = content_;
    std::vector<Caliper> withDrawing;
    if (dragging_) {
        withDrawing = calipers_;
        withDrawing.push_back(drawing_);
        content.calipers = &withDrawing;
    }
    if (impedanceShown_) {
        content.impedance = impedance_.data();
        content.impedanceCount = static_cast<long>(impedance_.size());
    }
    for (int row = 0; row < g.rows; ++row) {
        const StripLayout l = LayoutOfRow(g, row);
        // No empty strips after the end of the recording.
        if (l.firstSecond >= viewport_.duration() && row > 0) break;
        drawEcgStrip(canvas, l, content);
        if (impedanceShown_) {
            canvas.setColour({110, 110, 110});
            canvas.text(1, l.impedanceTop(), std::string(_("Impedance").utf8_str()), 6.5, false,
                        ReportCanvas::Align::Left);
        }
    }
}

void EcgStripView::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0) return;
    if (!picture_.IsOk() || picture_.GetLogicalSize() != size) picture_.CreateWithDIPSize(size, GetDPIScaleFactor());
    {
        wxMemoryDC memory(picture_);
        Render(memory, size);
    }
    dc.DrawBitmap(picture_, 0, 0);
}

void EcgStripView::OnSize(wxSizeEvent& event) {
    UpdateRows();
    if (viewChanged_) viewChanged_();
    Refresh();
    event.Skip();
}

bool EcgStripView::TimeAt(wxPoint point, double& seconds, double& millivolts) const {
    const RowGeometry g = Geometry(GetClientSize());
    const double xmm = point.x / scale_.pixelsPerMm, ymm = point.y / scale_.pixelsPerMm;
    const int row = static_cast<int>(std::floor(ymm / g.rowMm));
    if (row < 0 || row >= g.rows) return false;
    const StripLayout l = LayoutOfRow(g, row);
    if (xmm < l.x || xmm > l.x + l.width || ymm < l.y || ymm > l.y + l.gridHeight()) return false;
    seconds = l.secondsAt(xmm);
    millivolts = l.millivoltsAt(ymm);
    return seconds <= viewport_.duration();
}

bool EcgStripView::PointOf(double seconds, double millivolts, wxPoint& point) const {
    const RowGeometry g = Geometry(GetClientSize());
    const int row = static_cast<int>(std::floor((seconds - viewport_.first()) / viewport_.secondsPerRow()));
    if (row < 0 || row >= g.rows) return false;
    const StripLayout l = LayoutOfRow(g, row);
    point = wxPoint(static_cast<int>(std::lround(l.xOf(seconds) * scale_.pixelsPerMm)),
                    static_cast<int>(std::lround(l.yOf(millivolts) * scale_.pixelsPerMm)));
    return true;
}

void EcgStripView::OnMouseDown(wxMouseEvent& event) {
    SetFocus();
    double t = 0, mv = 0;
    if (!TimeAt(event.GetPosition(), t, mv)) return;
    pressed_ = true;
    dragging_ = false;
    pressAt_ = event.GetPosition();
    drawing_ = {t, mv, t, mv};
    CaptureMouse();
}

void EcgStripView::OnMouseMove(wxMouseEvent& event) {
    if (panning_) {
        const RowGeometry g = Geometry(GetClientSize());
        const double dxMm = (event.GetX() - panFrom_.x) / scale_.pixelsPerMm;
        const double dyRows = (event.GetY() - panFrom_.y) / scale_.pixelsPerMm / g.rowMm;
        viewport_.showFrom(panFirst_ - dxMm / g.mmPerSecond - std::round(dyRows) * viewport_.secondsPerRow());
        Changed();
        return;
    }
    if (!pressed_) return;
    const wxPoint p = event.GetPosition();
    if (!dragging_ && std::abs(p.x - pressAt_.x) + std::abs(p.y - pressAt_.y) < kDragPx) return;
    dragging_ = true;
    // The second point on the row of the first.
    const RowGeometry g = Geometry(GetClientSize());
    const int row = static_cast<int>(std::floor(pressAt_.y / scale_.pixelsPerMm / g.rowMm));
    const StripLayout l = LayoutOfRow(g, std::clamp(row, 0, g.rows - 1));
    const double xmm = std::clamp(p.x / scale_.pixelsPerMm, l.x, l.x + l.width);
    const double ymm = std::clamp(p.y / scale_.pixelsPerMm, l.y, l.y + l.gridHeight());
    drawing_.t2 = l.secondsAt(xmm);
    drawing_.mv2 = l.millivoltsAt(ymm);
    Refresh();
}

void EcgStripView::OnMouseUp(wxMouseEvent&) {
    if (HasCapture()) ReleaseMouse();
    if (!pressed_) return;
    pressed_ = false;
    if (dragging_) {
        dragging_ = false;
        AddCaliper(drawing_);
    } else if (timeClicked_) {
        timeClicked_(drawing_.t1);
    }
}

void EcgStripView::OnOtherDown(wxMouseEvent& event) {
    SetFocus();
    panning_ = true;
    panFrom_ = event.GetPosition();
    panFirst_ = viewport_.first();
    CaptureMouse();
}

void EcgStripView::OnOtherUp(wxMouseEvent&) {
    if (HasCapture()) ReleaseMouse();
    panning_ = false;
}

void EcgStripView::OnWheel(wxMouseEvent& event) {
    const int notches = event.GetWheelRotation() / std::max(1, event.GetWheelDelta());
    if (notches == 0) return;
    if (event.ControlDown()) {
        double t = 0, mv = 0;
        if (!TimeAt(event.GetPosition(), t, mv)) t = viewport_.first() + viewport_.shownSeconds() / 2;
        ZoomTime(notches, t);
    } else if (event.ShiftDown()) {
        ZoomAmplitude(notches);
    } else {
        viewport_.panBy(-notches * viewport_.secondsPerRow());
        Changed();
    }
}

bool EcgStripView::ZoomTime(int steps, double anchor) {
    if (scale_.paper) {
        const double speeds[] = {12.5, 25, 50};
        int at = scale_.mmPerSecond <= 12.5 ? 0 : scale_.mmPerSecond <= 25 ? 1 : 2;
        at = std::clamp(at + steps, 0, 2);
        if (speeds[at] == scale_.mmPerSecond) return false;
        scale_.mmPerSecond = speeds[at];
        const RowGeometry g = Geometry(GetClientSize());
        viewport_.setSecondsPerRow(g.widthMm / scale_.mmPerSecond, anchor);
        Changed();
        return true;
    }
    if (!viewport_.zoomTime(steps, anchor)) return false;
    Changed();
    return true;
}

bool EcgStripView::ZoomAmplitude(int steps) {
    if (scale_.paper) {
        const double gains[] = {5, 10, 20};
        int at = scale_.mmPerMillivolt <= 5 ? 0 : scale_.mmPerMillivolt <= 10 ? 1 : 2;
        at = std::clamp(at + steps, 0, 2);
        if (gains[at] == scale_.mmPerMillivolt) return false;
        scale_.mmPerMillivolt = gains[at];
        UpdateRows();
        Changed();
        return true;
    }
    if (!viewport_.zoomAmplitude(steps)) return false;
    Changed();
    return true;
}

void EcgStripView::SetReview(const std::vector<double>* compressions, const std::vector<double>* beats) {
    content_.compressions = compressions;
    content_.beats = beats;
    Refresh();
}

void EcgStripView::ShowImpedance(bool on) {
    impedanceShown_ = on && !impedance_.empty();
    UpdateRows();
    Changed();
}

double EcgStripView::VisibleHeartRate() const {
    if (!content_.beats) return 0;
    const double to = std::min(viewport_.duration(), viewport_.first() + viewport_.shownSeconds());
    return heartRateBetween(*content_.beats, viewport_.first(), to);
}

void EcgStripView::AddCaliper(const Caliper& caliper) {
    calipers_.push_back(caliper);
    Refresh();
    if (viewChanged_) viewChanged_();
}

void EcgStripView::RemoveLastCaliper() {
    if (calipers_.empty()) return;
    calipers_.pop_back();
    Refresh();
    if (viewChanged_) viewChanged_();
}

void EcgStripView::ClearCalipers() {
    calipers_.clear();
    Refresh();
    if (viewChanged_) viewChanged_();
}

bool EcgStripView::HandleKey(int key) {
    const double row = viewport_.secondsPerRow();
    const double middle = viewport_.first() + viewport_.shownSeconds() / 2;
    auto jumpTo = [&](double t) {
        lastJump_ = t;
        ShowAround(t);
    };
    // Events after (or before) the last one jumped to while it is shown, else after the first shown second.
    const bool jumpShown = lastJump_ >= viewport_.first() && lastJump_ < viewport_.first() + viewport_.shownSeconds();
    const double from = jumpShown ? lastJump_ : viewport_.first();
    switch (key) {
    case WXK_LEFT: case WXK_UP: ShowFrom(viewport_.first() - 1); return true;
    case WXK_RIGHT: case WXK_DOWN: ShowFrom(viewport_.first() + 1); return true;
    case WXK_PAGEUP: ShowFrom(viewport_.first() - row); return true;
    case WXK_PAGEDOWN: ShowFrom(viewport_.first() + row); return true;
    case WXK_HOME: ShowFrom(0); return true;
    case WXK_END: viewport_.end(); Changed(); return true;
    case '+': case '=': case WXK_NUMPAD_ADD: ZoomTime(1, middle); return true;
    case '-': case WXK_NUMPAD_SUBTRACT: ZoomTime(-1, middle); return true;
    case WXK_DELETE: case WXK_BACK: RemoveLastCaliper(); return true;
    case 'N': {
        for (const StripEvent& e : events_)
            if (e.seconds > from + 1e-6) {
                jumpTo(e.seconds);
                return true;
            }
        return true;
    }
    case 'P': {
        const double before = jumpShown ? lastJump_ : viewport_.first();
        for (auto it = events_.rbegin(); it != events_.rend(); ++it)
            if (it->seconds < before - 1e-6) {
                jumpTo(it->seconds);
                return true;
            }
        return true;
    }
    case 'S': {
        for (double t : shocks_)
            if (t > from + 1e-6) {
                jumpTo(t);
                return true;
            }
        return true;
    }
    default: return false;
    }
}

void EcgStripView::OnKey(wxKeyEvent& event) {
    if (event.ControlDown() || event.AltDown() || !HandleKey(event.GetKeyCode())) event.Skip();
}

} // namespace velyra
