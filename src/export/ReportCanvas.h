#pragma once

#include <string>
#include <utility>
#include <vector>

namespace velyra {

// What the case report draws on: a PDF page through cairo for files, a wx
// device context for the screen, the printer and the preview. Lengths are
// millimetres from the page's top left corner, font sizes points.
class ReportCanvas {
public:
    struct Colour {
        unsigned char r = 0, g = 0, b = 0;
    };
    enum class Align { Left, Centre, Right };
    using Points = std::vector<std::pair<double, double>>;

    virtual ~ReportCanvas() = default;

    virtual void setColour(Colour colour) = 0;
    virtual void setLineWidth(double mm) = 0;
    virtual void line(double x1, double y1, double x2, double y2) = 0;
    virtual void polyline(const Points& points) = 0;
    // Separate segments x1, y1, x2, y2 in one stroke (a grid's lines).
    struct Segment {
        double x1, y1, x2, y2;
    };
    virtual void lines(const std::vector<Segment>& segments) {
        for (const Segment& s : segments) line(s.x1, s.y1, s.x2, s.y2);
    }
    // A filled rectangle in the current colour, without outline.
    virtual void fillRect(double x, double y, double w, double h) = 0;
    struct Rect {
        double x, y, w, h;
    };
    // Many at once, as fillRect would draw them one by one.
    virtual void fillRects(const std::vector<Rect>& rects) {
        for (const Rect& r : rects) fillRect(r.x, r.y, r.w, r.h);
    }
    // y is the top of the text; x its left edge, centre or right edge.
    virtual void text(double x, double y, const std::string& utf8, double points, bool bold, Align align) = 0;
    virtual double textWidth(const std::string& utf8, double points, bool bold) = 0;
};

} // namespace velyra
