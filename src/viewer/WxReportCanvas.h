#pragma once

#include "export/ReportCanvas.h"

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/gdicmn.h>

#include <map>
#include <utility>

class wxDC;

namespace velyra {

// The report's canvas on a wx device context: the viewer's strips, the
// printer and the print preview draw through it. Millimetres become logical
// units at pixelsPerMm from the origin; fonts are sized by measuring, so a
// point is a point whatever resolution the device reports.
class WxReportCanvas : public ReportCanvas {
public:
    WxReportCanvas(wxDC& dc, double pixelsPerMm, wxPoint origin = wxPoint(0, 0));

    double pixelsPerMm() const { return scale_; }
    void setColour(Colour colour) override;
    void setLineWidth(double mm) override;
    void line(double x1, double y1, double x2, double y2) override;
    void polyline(const Points& points) override;
    void lines(const std::vector<Segment>& segments) override;
    void fillRect(double x, double y, double w, double h) override;
    void text(double x, double y, const std::string& utf8, double points, bool bold, Align align) override;
    double textWidth(const std::string& utf8, double points, bool bold) override;

private:
    int px(double mmX) const;
    int py(double mmY) const;
    void useFont(double points, bool bold);
    void applyPen();

    wxDC& dc_;
    double scale_;
    wxPoint origin_;
    wxColour colour_;
    int penWidth_ = 1;
    double emPerPoint_ = 0; // logical units of one point's em, measured once
    // Fonts made once per size and weight: a strip asks for a few, often.
    std::map<std::pair<int, bool>, wxFont> fonts_;
    std::pair<int, bool> fontInUse_{-1, false};
};

} // namespace velyra
