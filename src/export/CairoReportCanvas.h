#pragma once

#include "export/ReportCanvas.h"

typedef struct _cairo cairo_t;

namespace velyra {

struct CairoCalls;

// The report's canvas on a cairo context whose user space is millimetres;
// text through Pango, so every script of the catalogues finds a font.
class CairoReportCanvas : public ReportCanvas {
public:
    CairoReportCanvas(const CairoCalls& calls, cairo_t* cr) : c_(calls), cr_(cr) {}

    void setColour(Colour colour) override;
    void setLineWidth(double mm) override;
    void line(double x1, double y1, double x2, double y2) override;
    void polyline(const Points& points) override;
    void lines(const std::vector<Segment>& segments) override;
    void fillRect(double x, double y, double w, double h) override;
    void text(double x, double y, const std::string& utf8, double points, bool bold, Align align) override;
    double textWidth(const std::string& utf8, double points, bool bold) override;

private:
    const CairoCalls& c_;
    cairo_t* cr_;
};

} // namespace velyra
