/*
 * Draws the report's strokes, filled rectangles and text onto a cairo context through the loaded
 * call table, so no cairo or Pango symbol is linked directly. Coordinates arrive in millimetres
 * and go to cairo unchanged, because the caller has already scaled the context. Each text call
 * builds a fresh Pango layout with makeLayout, measures or shows it, and releases it before
 * returning. Because text and textWidth build the same layout, a width measured for fitting
 * matches what is later drawn.
 */
#include "export/CairoReportCanvas.h"

#include "export/CairoOnDemand.h"

namespace velyra {
namespace {

// A point is 1/72 inch, so 25.4 / 72 ≈ 0.3528 mm; a 9-point font becomes about 3.18 mm of user
// space.
constexpr double kMmPerPoint = 25.4 / 72.0;

// The caller owns the returned layout and must release it with g_object_unref, as text and
// textWidth do.
PangoLayout* makeLayout(const CairoCalls& c, cairo_t* cr, const std::string& utf8, double points, bool bold) {
    PangoLayout* layout = c.pango_cairo_create_layout(cr);
    // Hinted metrics and rounded glyph positions are whole user units: at a
    // millimetre scale they would space letters unevenly.
    cairo_font_options_t* options = c.cairo_font_options_create();
    c.cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    c.cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    c.pango_cairo_context_set_font_options(c.pango_layout_get_context(layout), options);
    c.pango_context_set_round_glyph_positions(c.pango_layout_get_context(layout), FALSE);
    c.cairo_font_options_destroy(options);
    // The layout must re-read its context after the font options and rounding change, or it keeps
    // the metrics it had when it was created.
    c.pango_layout_context_changed(layout);
    PangoFontDescription* font = c.pango_font_description_from_string("DejaVu Sans");
    // Absolute size is given in Pango units of user space, not points: 9 points gives 9 × 0.3528 ×
    // PANGO_SCALE, which is 3.175 mm.
    c.pango_font_description_set_absolute_size(font, points * kMmPerPoint * PANGO_SCALE);
    c.pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    c.pango_layout_set_font_description(layout, font);
    // The layout keeps its own copy of the description, so this one can be freed here.
    c.pango_font_description_free(font);
    // The byte length is passed explicitly, so the string is not scanned for its end.
    c.pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
    return layout;
}

} // namespace

// Colour channels run from 0 to 255, and cairo takes 0 to 1: the report's grey value 90 becomes
// 0.353.
void CairoReportCanvas::setColour(Colour c) { c_.cairo_set_source_rgb(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

void CairoReportCanvas::setLineWidth(double mm) { c_.cairo_set_line_width(cr_, mm); }

void CairoReportCanvas::line(double x1, double y1, double x2, double y2) {
    c_.cairo_move_to(cr_, x1, y1);
    c_.cairo_line_to(cr_, x2, y2);
    c_.cairo_stroke(cr_);
}

// A path with fewer than two points has no segment to stroke, so nothing is drawn.
void CairoReportCanvas::polyline(const Points& points) {
    if (points.size() < 2) return;
    c_.cairo_move_to(cr_, points[0].first, points[0].second);
    for (std::size_t i = 1; i < points.size(); ++i) c_.cairo_line_to(cr_, points[i].first, points[i].second);
    // The round join stays set on the context for later strokes until the caller's cairo_restore.
    c_.cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    c_.cairo_stroke(cr_);
}

// All segments go into one path and are stroked once, with a single stroke call for the whole
// list.
void CairoReportCanvas::lines(const std::vector<Segment>& segments) {
    if (segments.empty()) return;
    for (const Segment& s : segments) {
        c_.cairo_move_to(cr_, s.x1, s.y1);
        c_.cairo_line_to(cr_, s.x2, s.y2);
    }
    c_.cairo_stroke(cr_);
}

void CairoReportCanvas::fillRect(double x, double y, double w, double h) {
    c_.cairo_rectangle(cr_, x, y, w, h);
    c_.cairo_fill(cr_);
}

void CairoReportCanvas::text(double x, double y, const std::string& utf8, double points, bool bold, Align align) {
    PangoLayout* layout = makeLayout(c_, cr_, utf8, points, bold);
    int w = 0, h = 0;
    c_.pango_layout_get_size(layout, &w, &h);
    const double width = static_cast<double>(w) / PANGO_SCALE;
    // x is the text's left edge, centre or right edge: text 40 mm wide aligned right at x = 192
    // starts at 152. y is the layout's top.
    c_.cairo_move_to(cr_, align == Align::Left ? x : align == Align::Centre ? x - width / 2 : x - width, y);
    c_.pango_cairo_show_layout(cr_, layout);
    c_.g_object_unref(layout);
}

// Returns the layout's logical width in millimetres, the same measure text uses for alignment.
double CairoReportCanvas::textWidth(const std::string& utf8, double points, bool bold) {
    PangoLayout* layout = makeLayout(c_, cr_, utf8, points, bold);
    int w = 0, h = 0;
    c_.pango_layout_get_size(layout, &w, &h);
    c_.g_object_unref(layout);
    return static_cast<double>(w) / PANGO_SCALE;
}

} // namespace velyra
