#include "viewer/WxReportCanvas.h"

#include <wx/dc.h>
#include <wx/pen.h>
#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace velyra {
namespace {
constexpr double kMmPerPoint = 25.4 / 72.0;
constexpr double kMeasuredPoints = 20;
// Time texts change as the strips move: the widths kept stay few.
constexpr std::size_t kMostWidthsKept = 4096;
// Text pictures: a margin for what antialiasing draws outside the measured box.
constexpr int kTextMargin = 2;
constexpr std::size_t kMostTextsKept = 512; // about 2 MB at most
} // namespace

WxReportCanvas::WxReportCanvas(wxDC& dc, double pixelsPerMm, wxPoint origin, WxTextMeasures* measures)
    : dc_(dc), scale_(pixelsPerMm), origin_(origin), colour_(*wxBLACK), measures_(measures ? *measures : own_) {
    if (measures_.pixelsPerMm != scale_) {
        measures_ = WxTextMeasures();
        measures_.pixelsPerMm = scale_;
    }
    applyPen();
    dc_.SetTextForeground(colour_);
}

int WxReportCanvas::px(double mmX) const { return origin_.x + static_cast<int>(std::lround(mmX * scale_)); }
int WxReportCanvas::py(double mmY) const { return origin_.y + static_cast<int>(std::lround(mmY * scale_)); }

void WxReportCanvas::applyPen() { dc_.SetPen(wxPen(colour_, penWidth_, wxPENSTYLE_SOLID)); }

void WxReportCanvas::setColour(Colour c) {
    const wxColour colour(c.r, c.g, c.b);
    if (colour == colour_) return;
    colour_ = colour;
    applyPen();
    dc_.SetTextForeground(colour_);
}

void WxReportCanvas::setLineWidth(double mm) {
    const int width = std::max(1, static_cast<int>(std::lround(mm * scale_)));
    if (width == penWidth_) return;
    penWidth_ = width;
    applyPen();
}

void WxReportCanvas::line(double x1, double y1, double x2, double y2) { dc_.DrawLine(px(x1), py(y1), px(x2), py(y2)); }

void WxReportCanvas::polyline(const Points& points) {
    if (points.size() < 2) return;
    std::vector<wxPoint> at;
    at.reserve(points.size());
    for (const auto& [x, y] : points) {
        const wxPoint p(px(x), py(y));
        if (at.size() >= 2 && at.back() == p) continue;
        at.push_back(p);
    }
    if (at.size() == 1) at.push_back(at.back());
    dc_.DrawLines(static_cast<int>(at.size()), at.data());
}

void WxReportCanvas::lines(const std::vector<Segment>& segments) {
    if (segments.empty()) return;
    // One stroke for all where the device draws through a graphics context
    // (it holds the DC's origin and scale, and the pen set last).
    if (wxGraphicsContext* gc = dc_.GetGraphicsContext()) {
        std::vector<wxPoint2DDouble> from, to;
        from.reserve(segments.size());
        to.reserve(segments.size());
        for (const Segment& s : segments) {
            from.emplace_back(px(s.x1), py(s.y1));
            to.emplace_back(px(s.x2), py(s.y2));
        }
        // Square ends and mitred joins: cairo strokes upright and level
        // segments as boxes then, three times faster than with the pen's
        // round ends, which cover the same pixels but for the corners.
        wxPen square(colour_, penWidth_, wxPENSTYLE_SOLID);
        square.SetCap(wxCAP_PROJECTING);
        square.SetJoin(wxJOIN_MITER);
        gc->SetPen(square);
        gc->StrokeLines(from.size(), from.data(), to.data());
        gc->SetPen(dc_.GetPen());
        return;
    }
    ReportCanvas::lines(segments);
}

void WxReportCanvas::fillRect(double x, double y, double w, double h) {
    dc_.SetBrush(wxBrush(colour_));
    dc_.SetPen(*wxTRANSPARENT_PEN);
    dc_.DrawRectangle(px(x), py(y), std::max(1, px(x + w) - px(x)), std::max(1, py(y + h) - py(y)));
    applyPen();
}

void WxReportCanvas::fillRects(const std::vector<Rect>& rects) {
    wxGraphicsContext* gc = dc_.GetGraphicsContext();
    if (!gc || rects.size() < 2) {
        ReportCanvas::fillRects(rects);
        return;
    }
    // One fill of whole-pixel rectangles covers what their fills one by one
    // cover: the colour is opaque, the union the same.
    dc_.SetBrush(wxBrush(colour_));
    dc_.SetPen(*wxTRANSPARENT_PEN);
    wxGraphicsPath path = gc->CreatePath();
    for (const Rect& r : rects)
        path.AddRectangle(px(r.x), py(r.y), std::max(1, px(r.x + r.w) - px(r.x)), std::max(1, py(r.y + r.h) - py(r.y)));
    gc->FillPath(path, wxWINDING_RULE);
    applyPen();
}

void WxReportCanvas::useFont(double points, bool bold) {
    const std::pair<int, bool> key(static_cast<int>(std::lround(points * 10)), bold);
    if (key == fontInUse_) return;
    auto found = measures_.fonts.find(key);
    if (found == measures_.fonts.end()) {
        wxFont font(wxFontInfo(kMeasuredPoints).Family(wxFONTFAMILY_SWISS).Bold(bold));
        if (measures_.emPerPoint <= 0) {
            dc_.SetFont(font);
            // A line's height is about 1.16 em in the fonts we ship with.
            measures_.emPerPoint = std::max(0.01, dc_.GetCharHeight() / 1.164 / kMeasuredPoints);
        }
        const double wantedEm = points * kMmPerPoint * scale_;
        font.SetFractionalPointSize(std::max(1.0, wantedEm / measures_.emPerPoint));
        found = measures_.fonts.emplace(key, font).first;
    }
    dc_.SetFont(found->second);
    fontInUse_ = key;
}

int WxReportCanvas::widthOf(const wxString& text, const std::string& utf8) {
    std::string key(1, static_cast<char>(fontInUse_.second));
    key += std::to_string(fontInUse_.first);
    key += '/';
    key += utf8;
    auto found = measures_.widths.find(key);
    if (found != measures_.widths.end()) return found->second;
    if (measures_.widths.size() >= kMostWidthsKept) measures_.widths.clear();
    const int w = dc_.GetTextExtent(text.empty() ? wxString::FromUTF8(utf8) : text).GetWidth();
    measures_.widths.emplace(std::move(key), w);
    return w;
}

const wxBitmap& WxReportCanvas::textBitmap(const wxString& text, const std::string& utf8) {
    std::string key(1, static_cast<char>(fontInUse_.second));
    key += std::to_string(fontInUse_.first);
    key += '/';
    key += std::to_string(colour_.GetRGB());
    key += '/';
    key += utf8;
    auto found = measures_.texts.find(key);
    if (found != measures_.texts.end()) return found->second;
    if (measures_.texts.size() >= kMostTextsKept) measures_.texts.clear();
    const wxSize extent = dc_.GetTextExtent(text);
    wxImage image(extent.x + 2 * kTextMargin, extent.y + 2 * kTextMargin);
    image.InitAlpha();
    std::fill(image.GetAlpha(), image.GetAlpha() + image.GetWidth() * image.GetHeight(), 0);
    wxBitmap bitmap(image, 32);
    {
        wxMemoryDC memory(bitmap);
        memory.SetFont(measures_.fonts.at(fontInUse_));
        memory.SetTextForeground(colour_);
        memory.DrawText(text, kTextMargin, kTextMargin);
    }
    return measures_.texts.emplace(std::move(key), bitmap).first->second;
}

void WxReportCanvas::text(double x, double y, const std::string& utf8, double points, bool bold, Align align) {
    useFont(points, bold);
    const wxString s = wxString::FromUTF8(utf8);
    int left = px(x);
    if (align == Align::Centre) left -= widthOf(s, utf8) / 2;
    else if (align == Align::Right) left -= widthOf(s, utf8);
    if (measures_.keepTexts && dc_.GetContentScaleFactor() == 1) {
        dc_.DrawBitmap(textBitmap(s, utf8), left - kTextMargin, py(y) - kTextMargin, true);
        return;
    }
    dc_.DrawText(s, left, py(y));
}

double WxReportCanvas::textWidth(const std::string& utf8, double points, bool bold) {
    useFont(points, bold);
    return widthOf(wxString(), utf8) / scale_;
}

} // namespace velyra
