#pragma once

#include "export/ReportCanvas.h"

#include <wx/colour.h>
#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/gdicmn.h>

#include <map>
#include <string>
#include <unordered_map>
#include <utility>

class wxDC;

namespace velyra {

// Fonts and text widths a canvas has measured. Measuring text is dear, and
// a window's strips ask for the same few texts at every paint: the window
// keeps one of these from paint to paint. Good for one scale and one kind of
// device (the screen).
struct WxTextMeasures {
    double pixelsPerMm = 0;
    double emPerPoint = 0; // logical units of one point's em
    std::map<std::pair<int, bool>, wxFont> fonts; // by tenths of points, bold
    std::unordered_map<std::string, int> widths;  // by font and text
    // Texts drawn once onto transparent bitmaps, by font, colour and text,
    // then laid onto the device. Only for a memory device: those pictures
    // are exactly what it draws itself, which a window's may not be.
    bool keepTexts = false;
    std::unordered_map<std::string, wxBitmap> texts;
};

// The report's canvas on a wx device context: the viewer's strips, the
// printer and the print preview draw through it. Millimetres become logical
// units at pixelsPerMm from the origin; fonts are sized by measuring, so a
// point is a point whatever resolution the device reports.
class WxReportCanvas : public ReportCanvas {
public:
    WxReportCanvas(wxDC& dc, double pixelsPerMm, wxPoint origin = wxPoint(0, 0), WxTextMeasures* measures = nullptr);

    double pixelsPerMm() const { return scale_; }
    void setColour(Colour colour) override;
    void setLineWidth(double mm) override;
    void line(double x1, double y1, double x2, double y2) override;
    void polyline(const Points& points) override;
    void lines(const std::vector<Segment>& segments) override;
    void fillRect(double x, double y, double w, double h) override;
    void fillRects(const std::vector<Rect>& rects) override;
    void text(double x, double y, const std::string& utf8, double points, bool bold, Align align) override;
    double textWidth(const std::string& utf8, double points, bool bold) override;

private:
    int px(double mmX) const;
    int py(double mmY) const;
    void useFont(double points, bool bold);
    int widthOf(const wxString& text, const std::string& utf8);
    const wxBitmap& textBitmap(const wxString& text, const std::string& utf8);
    void applyPen();

    wxDC& dc_;
    double scale_;
    wxPoint origin_;
    wxColour colour_;
    int penWidth_ = 1;
    WxTextMeasures own_;
    WxTextMeasures& measures_;
    std::pair<int, bool> fontInUse_{-1, false};
};

} // namespace velyra
