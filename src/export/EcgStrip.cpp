/*
 * Draws one ECG strip onto a ReportCanvas from a StripLayout, which gives the geometry in
 * millimetres, and a StripContent, which holds the samples and markers. It also provides the
 * caliper, heart-rate and time-text helpers. drawEcgStrip paints in a fixed order: blanked
 * shading, grid, calibration pulse, scale texts, trace, compression and beat ticks, event labels,
 * calipers, impedance band, playhead and time texts, so each later layer lies on top. Every layer
 * maps seconds and millivolts to canvas millimetres through the layout's xOf and yOf and batches
 * lines into one canvas call where it can. Sorted time lists are binary-searched so only the
 * strip's window is visited.
 */
#include "export/EcgStrip.h"

#include "export/TextFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <tuple>

namespace velyra {
namespace {

using Colour = ReportCanvas::Colour;
using Align = ReportCanvas::Align;

// Light enough that the trace dominates, on paper and on screen.
const Colour kThinGrid{255, 214, 214};
const Colour kThickGrid{245, 150, 150};
const Colour kZeroLine{0, 200, 0};
const Colour kTrace{0, 0, 0};
const Colour kGrey{90, 90, 90};
const Colour kBlanked{228, 228, 228};
const Colour kCompression{200, 0, 120};
const Colour kBeat{0, 140, 60};
const Colour kCaliper{0, 90, 220};
const Colour kPlayhead{255, 140, 0};
const Colour kImpedance{0, 90, 200};

// Style 10 gives red and style 5 blue. Any other value gives the trace's black.
Colour styleColour(int style) { return style == 10 ? Colour{220, 0, 0} : style == 5 ? Colour{0, 0, 220} : kTrace; }

// Whether moments, asked in increasing order, lie in a blanked span: one
// pass over the spans for a whole strip, however many pads-on an hour has.
class BlankedSpans {
public:
    // The spans are copied and sorted by start, then end, so at() can walk forward through them
    // without touching the caller's order.
    explicit BlankedSpans(const std::vector<std::pair<double, double>>& spans) : spans_(spans) {
        std::sort(spans_.begin(), spans_.end());
    }
    // Callers must ask in non-decreasing t, because next_ only moves forward past spans that ended
    // at or before t. Spans are half-open, from first up to but not including second. For example,
    // with spans (1,2) and (5,6), at(1.5) is true, and at(3) advances next_ to the second span and
    // returns false since 5 > 3.
    bool at(double t) {
        while (next_ < spans_.size() && spans_[next_].second <= t) ++next_;
        for (std::size_t i = next_; i < spans_.size() && spans_[i].first <= t; ++i)
            if (t < spans_[i].second) return true;
        return false;
    }

private:
    std::vector<std::pair<double, double>> spans_;
    std::size_t next_ = 0;
};

// Vertical ticks stroked together while they lie apart. A tick that would
// touch the one before it is stroked after it, as when each had its own
// stroke, so where ticks meet the picture stays the same.
class TickBatch {
public:
    TickBatch(ReportCanvas& canvas, double resolution) : canvas_(canvas), resolution_(resolution) {}
    // Pending ticks are stroked when the batch goes out of scope, so the last ticks of drawTicks
    // and drawEvents are drawn on return.
    ~TickBatch() { flush(); }
    // The batch is stroked first when the colour or width changes, or when the new tick lies
    // within width + resolution of the last one. For example, with width 0.25 and resolution 0.1,
    // a tick at 10.3 after one at 10 is 0.3 < 0.35 away, so the earlier tick is stroked on its own
    // first.
    void add(Colour colour, double width, double x, double y1, double y2) {
        if (!ticks_.empty() && (colour.r != colour_.r || colour.g != colour_.g || colour.b != colour_.b ||
                                width != width_ || x - ticks_.back().x1 < width + resolution_))
            flush();
        colour_ = colour;
        width_ = width;
        ticks_.push_back({x, y1, x, y2});
    }
    void flush() {
        if (ticks_.empty()) return;
        canvas_.setColour(colour_);
        canvas_.setLineWidth(width_);
        // A lone tick is drawn as a single line instead of a one-element list.
        if (ticks_.size() == 1) canvas_.line(ticks_[0].x1, ticks_[0].y1, ticks_[0].x2, ticks_[0].y2);
        else canvas_.lines(ticks_);
        ticks_.clear();
    }

private:
    ReportCanvas& canvas_;
    double resolution_;
    // This is only read after add has set it, since flush returns early while no tick is held.
    Colour colour_;
    double width_ = 0;
    std::vector<ReportCanvas::Segment> ticks_;
};

// Draws vertical lines at whole multiples of step across the strip's window. Lines that fall on
// multiples of skipMultiple are left out so the coarse grid is not drawn twice; a skipMultiple of
// 0 leaves none out.
void drawGridLines(ReportCanvas& canvas, const StripLayout& l, double step, double lineWidth, Colour colour,
                   double skipMultiple) {
    canvas.setColour(colour);
    canvas.setLineWidth(lineWidth);
    const double top = l.y, bottom = l.y + l.gridHeight();
    auto isMultiple = [&](double v) {
        if (skipMultiple <= 0) return false;
        const double q = v / skipMultiple;
        // The tolerance on the quotient absorbs floating error, for example 0.6 / 0.2 not being
        // exactly 3.
        return std::fabs(q - std::round(q)) < 1e-6;
    };
    // A step is dropped entirely when its lines would lie closer than two resolutions. At 25 mm/s,
    // a 0.04 s step is 1 mm and is drawn. At 2.5 mm/s it is 0.1 mm, below 0.2, and is left out.
    if (step * l.mmPerSecond >= 2 * l.resolution) {
        std::vector<ReportCanvas::Segment> segments;
        // The 1e-9 slack keeps a line that lies exactly on firstSecond despite rounding.
        const long from = static_cast<long>(std::ceil(l.firstSecond / step - 1e-9));
        for (long i = from; i * step <= l.lastSecond() + 1e-9; ++i)
            if (!isMultiple(i * step)) segments.push_back({l.xOf(i * step), top, l.xOf(i * step), bottom});
        canvas.lines(segments);
    }
}

void drawGrid(ReportCanvas& canvas, const StripLayout& l) {
    const double top = l.y, bottom = l.y + l.gridHeight(), right = l.x + l.width;
    // Line widths have floors of 0.08 mm and 0.2 mm and grow with the resolution, so they stay
    // visible on coarse devices.
    const double thin = std::max(0.08, l.resolution * 0.5), thick = std::max(0.2, l.resolution);
    drawGridLines(canvas, l, l.fineSeconds, thin, kThinGrid, l.coarseSeconds);
    drawGridLines(canvas, l, l.coarseSeconds, thick, kThickGrid, 0);
    auto horizontal = [&](double step, double width, Colour colour, double skip) {
        if (step * l.mmPerMillivolt < 2 * l.resolution) return;
        canvas.setColour(colour);
        canvas.setLineWidth(width);
        // n levels on each side of zero. With topMillivolts 2 and a 0.5 step, n is 4, giving
        // levels from -2 to 2.
        const int n = static_cast<int>(std::floor(l.topMillivolts / step + 1e-9));
        std::vector<ReportCanvas::Segment> segments;
        for (int i = -n; i <= n; ++i) {
            const double mv = i * step;
            if (skip > 0 && std::fabs(mv / skip - std::round(mv / skip)) < 1e-6) continue;
            segments.push_back({l.x, l.yOf(mv), right, l.yOf(mv)});
        }
        canvas.lines(segments);
    };
    horizontal(l.fineMillivolts, thin, kThinGrid, l.coarseMillivolts);
    horizontal(l.coarseMillivolts, thick, kThickGrid, l.zeroLine ? 1e9 : 0);
    // The frame, so a strip ends where its grid ends.
    canvas.setColour(kThickGrid);
    canvas.setLineWidth(thick);
    canvas.line(l.x, top, right, top);
    canvas.line(l.x, bottom, right, bottom);
    canvas.line(l.x, top, l.x, bottom);
    canvas.line(right, top, right, bottom);
    if (l.zeroLine) {
        canvas.setColour(kZeroLine);
        canvas.setLineWidth(thin);
        canvas.line(l.x, l.yOf(0), right, l.yOf(0));
    }
}

// The trace, one point per sample while samples are sparser than the
// resolution; above that the low and high of each column, so a whole hour
// costs one pass over its samples and a few thousand points.
void drawTrace(ReportCanvas& canvas, const StripLayout& l, const StripContent& c) {
    if (!c.ecg || c.count <= 0) return;
    const double top = l.y, bottom = l.y + l.gridHeight();
    // The window is widened to the samples just outside each edge and clamped to 0..count-1. This
    // lets the trace reach both grid edges, where xOf clamps it.
    const long first = std::max(0L, static_cast<long>(std::floor(l.firstSecond * c.rate)));
    const long last = std::min(c.count - 1, static_cast<long>(std::ceil(l.lastSecond() * c.rate)));
    if (first > last) return;
    // Peaks beyond ±topMillivolts are flattened onto the grid's edge instead of spilling over the
    // labels or time texts.
    auto yOf = [&](double mv) { return std::clamp(l.yOf(mv), top, bottom); };
    auto xOf = [&](long k) { return std::clamp(l.xOf(static_cast<double>(k) / c.rate), l.x, l.x + l.width); };
    // Samples per device column. At 170.66 Hz, 0.1 mm resolution and 25 mm/s this is about 0.68,
    // so every sample becomes a point. At 1 mm/s it is about 17, so the column strokes are used.
    const double samplesPerColumn = c.rate * l.resolution / l.mmPerSecond;
    BlankedSpans blanked(c.blanked);
    canvas.setColour(kTrace);
    // As a paper recorder's stylus: the trace stands out of the grid.
    canvas.setLineWidth(std::max(0.3, l.resolution));
    ReportCanvas::Points points;
    auto flush = [&] {
        if (points.size() >= 2) canvas.polyline(points);
        points.clear();
    };
    if (samplesPerColumn <= 2) {
        points.reserve(static_cast<std::size_t>(last - first + 1));
        for (long k = first; k <= last; ++k) {
            const double t = static_cast<double>(k) / c.rate;
            // A blanked sample ends the current polyline, so the trace leaves a gap instead of
            // bridging the span. Runs of a single point are dropped by flush.
            if (blanked.at(t)) {
                flush();
                continue;
            }
            points.emplace_back(xOf(k), yOf(c.ecg[k]));
        }
        flush();
        return;
    }
    // One vertical stroke a column from its lowest to its highest sample,
    // taken with the last sample of the column before so the trace stays
    // joined: separate segments stroke far faster than a zigzag's joins.
    const long columns = static_cast<long>(std::ceil(l.width / l.resolution));
    std::vector<ReportCanvas::Segment> segments;
    segments.reserve(static_cast<std::size_t>(columns + 1));
    bool joined = false;
    float previous = 0;
    long k = first;
    for (long col = 0; col <= columns && k <= last; ++col) {
        // end is the last sample before the column's right edge. A column that holds no new sample
        // is skipped and k stays where it is.
        const long end = std::min(last, static_cast<long>(std::floor((l.firstSecond + (col + 1) * l.resolution / l.mmPerSecond) * c.rate)));
        if (end < k) continue;
        const double t = static_cast<double>(k) / c.rate;
        // Only the column's first sample is tested. The whole column is skipped and the join is
        // broken, so the next stroke does not reach back to the value before the gap.
        if (blanked.at(t)) {
            joined = false;
            k = end + 1;
            continue;
        }
        float lo = c.ecg[k], hi = c.ecg[k];
        // A non-empty envelope gives the column's range over samples k to end without reading each
        // one. Otherwise the samples are scanned.
        if (c.envelope && !c.envelope->empty()) {
            std::tie(lo, hi) = c.envelope->lowHigh(k, end);
        } else {
            for (long j = k + 1; j <= end; ++j) {
                lo = std::min(lo, c.ecg[j]);
                hi = std::max(hi, c.ecg[j]);
            }
        }
        // Taking in the previous column's last sample makes consecutive strokes overlap, so the
        // trace reads as one line.
        if (joined) {
            lo = std::min(lo, previous);
            hi = std::max(hi, previous);
        }
        const double x = std::min(l.x + l.width, l.x + (col + 0.5) * l.resolution);
        // y grows downward, so hi gives the top. The stroke is kept at least one resolution long
        // so a flat stretch still marks its pixel.
        const double top = yOf(hi), bottom = std::max(yOf(lo), top + l.resolution);
        segments.push_back({x, top, x, bottom});
        previous = c.ecg[end];
        joined = true;
        k = end + 1;
    }
    canvas.lines(segments);
}

void drawBlanked(ReportCanvas& canvas, const StripLayout& l, const StripContent& c) {
    std::vector<ReportCanvas::Rect> rects;
    for (const auto& [from, to] : c.blanked) {
        // Each span is clipped to the window, and spans outside it or empty after clipping are
        // skipped. The width is converted from seconds to millimetres.
        const double a = std::max(from, l.firstSecond), b = std::min(to, l.lastSecond());
        if (a >= b) continue;
        rects.push_back({l.xOf(a), l.y, (b - a) * l.mmPerSecond, l.gridHeight()});
    }
    if (rects.empty()) return;
    canvas.setColour(kBlanked);
    canvas.fillRects(rects);
}

// Needs times sorted ascending. Both ends are inclusive, so a time equal to from or to is kept.
std::pair<std::vector<double>::const_iterator, std::vector<double>::const_iterator> within(
    const std::vector<double>& times, double from, double to) {
    return {std::lower_bound(times.begin(), times.end(), from), std::upper_bound(times.begin(), times.end(), to)};
}

void drawTicks(ReportCanvas& canvas, const StripLayout& l, const std::vector<double>* times, Colour colour,
               double y1, double y2) {
    if (!times) return;
    const auto [from, to] = within(*times, l.firstSecond, l.lastSecond());
    TickBatch ticks(canvas, l.resolution);
    const double width = std::max(0.2, l.resolution);
    double lastX = -1e9;
    for (auto it = from; it != to; ++it) {
        const double x = l.xOf(*it);
        if (x - lastX < l.resolution) continue; // one tick a column when zoomed out
        ticks.add(colour, width, x, y1, y2);
        lastX = x;
    }
}

// Labels on up to three rows above the grid; a tick runs from under its
// label to the grid's bottom, so no label may lie across a tick of another
// event nor a tick across a label. An event whose label finds no room keeps
// its tick alone, within the grid.
void drawEvents(ReportCanvas& canvas, const StripLayout& l, const StripContent& c) {
    if (!c.events) return;
    // Three rows, each a third of the label band. Row r's text top lies (r + 1) row heights above
    // the grid.
    const double rowHeight = l.labelBand / 3;
    struct Placed {
        double x0, x1;
        int row;
    };
    struct Tick {
        double x;
        int row; // -1: no label
    };
    std::vector<Placed> labels;
    std::vector<Tick> ticks;
    std::map<std::string, double> widths; // labels repeat; measuring text is dear
    TickBatch strokes(canvas, l.resolution);
    const double tickWidth = std::max(0.25, l.resolution);
    const double gap = 0.8;
    double rowEnd[3] = {-1e9, -1e9, -1e9};
    // Relies on the events being sorted by seconds, as the header requires.
    const auto first = std::lower_bound(c.events->begin(), c.events->end(), l.firstSecond,
                                        [](const StripEvent& e, double t) { return e.seconds < t; });
    for (auto it = first; it != c.events->end() && it->seconds <= l.lastSecond(); ++it) {
        const StripEvent& e = *it;
        const double x = l.xOf(e.seconds);
        // Every row still taken at x: no label can be placed, only the tick.
        if (rowEnd[0] > x && rowEnd[1] > x && rowEnd[2] > x) {
            strokes.add(styleColour(e.style), tickWidth, x, l.y, l.y + l.gridHeight());
            ticks.push_back({x, -1});
            continue;
        }
        auto known = widths.find(e.label);
        // Widths are cached by label text, so each distinct label is measured once per strip.
        if (known == widths.end()) known = widths.emplace(e.label, canvas.textWidth(e.label, l.labelPoints, false)).first;
        const double w = known->second;
        // The label is centred on its tick but clamped so it sticks out at most 6 mm beyond either
        // end of the grid.
        double x0 = std::clamp(x - w / 2, l.x - 6, l.x + l.width + 6 - w);
        double x1 = x0 + w;
        int chosen = -1;
        // A row is free only when three tests pass. No label in the same row lies within the gap.
        // The new tick would not run down through a label in a lower row. No earlier tick from a
        // higher row passes through the new label. Ticks without a label have row -1 and stay in
        // the grid, so they never block.
        for (int row = 0; row < 3 && chosen < 0; ++row) { // row 0 lies next to the grid
            bool free = true;
            for (const Placed& p : labels) {
                if (p.row == row && x0 < p.x1 + gap && x1 + gap > p.x0) free = false;
                if (p.row < row && x > p.x0 - gap && x < p.x1 + gap) free = false; // the tick would cross it
            }
            for (const Tick& t : ticks)
                if (t.row > row && t.x > x0 - gap && t.x < x1 + gap) free = false;
            if (free) chosen = row;
        }
        ticks.push_back({x, chosen});
        const Colour colour = styleColour(e.style);
        const double labelTop = l.y - (chosen + 1) * rowHeight;
        if (chosen >= 0) {
            labels.push_back({x0, x1, chosen});
            rowEnd[chosen] = std::max(rowEnd[chosen], x1 + gap);
            strokes.flush(); // the ticks before stay under the label, as they were drawn before it
            canvas.setColour(colour);
            canvas.text(x0, labelTop, e.label, l.labelPoints, false, Align::Left);
        }
        // Without a label the tick stays in the grid, clear of every label.
        strokes.add(colour, tickWidth, x, chosen >= 0 ? labelTop + rowHeight : l.y, l.y + l.gridHeight());
    }
}

void drawCalibrationPulse(ReportCanvas& canvas, const StripLayout& l) {
    // The pulse steps from 0 to 1 mV and is 0.2 s wide. Its right lead ends 1.5 mm left of the
    // grid. At 25 mm/s, w is 5 mm and the pulse spans from 9.5 mm to 1.5 mm left of the grid.
    const double mid = l.yOf(0), top = l.yOf(1);
    const double w = 0.2 * l.mmPerSecond; // 200 ms wide, as on an electrocardiograph
    const double cx = l.x - w - 3;
    canvas.setColour(kTrace);
    canvas.setLineWidth(std::max(0.3, l.resolution));
    canvas.polyline({{cx - 1.5, mid}, {cx, mid}, {cx, top}, {cx + w, top}, {cx + w, mid}, {cx + w + 1.5, mid}});
}

void drawScaleTexts(ReportCanvas& canvas, const StripLayout& l) {
    canvas.setColour(kTrace);
    const std::string separator = localeDecimalSeparator();
    // Figures are placed every fifth of topMillivolts when those lie at least 3 mm apart.
    // Otherwise the step is topMillivolts itself, and only -top, 0 and +top survive the range test
    // below. With top 2 and 10 mm/mV the step is 0.4, 4 mm apart.
    const double step = l.topMillivolts / 5 * l.mmPerMillivolt >= 3 ? l.topMillivolts / 5 : l.topMillivolts;
    for (int i = -5; i <= 5; ++i) {
        const double mv = i * step;
        if (std::fabs(mv) > l.topMillivolts + 1e-9) continue;
        // As few decimals as the step needs: 2.5, 0.25, 0.125.
        const std::string shown = shortDecimalText(mv, 3, separator);
        const double y = l.yOf(mv);
        canvas.line(l.x - 1.5, y, l.x, y);
        canvas.text(l.x - 2, y - l.labelPoints * 0.2, shown, l.labelPoints, false, Align::Right);
    }
}

void drawCalipers(ReportCanvas& canvas, const StripLayout& l, const StripContent& c) {
    if (!c.calipers) return;
    const double bottom = l.y + l.gridHeight();
    for (const Caliper& k : *c.calipers) {
        // a and b only decide whether the caliper touches the window. The lines are drawn between
        // t1 and t2 as given.
        const double a = std::min(k.t1, k.t2), b = std::max(k.t1, k.t2);
        if (b < l.firstSecond || a > l.lastSecond()) continue;
        canvas.setColour(kCaliper);
        canvas.setLineWidth(std::max(0.25, l.resolution));
        const double x1 = l.xOf(k.t1), x2 = l.xOf(k.t2);
        const double y1 = std::clamp(l.yOf(k.mv1), l.y, bottom), y2 = std::clamp(l.yOf(k.mv2), l.y, bottom);
        // A vertical line is drawn only for an end that lies within the grid's width.
        for (const double x : {x1, x2})
            if (x >= l.x && x <= l.x + l.width) canvas.line(x, l.y, x, bottom);
        canvas.line(x1, y1, x2, y1);
        canvas.line(x2, y1, x2, y2);
        for (const auto& [x, y] : {std::pair{x1, y1}, std::pair{x2, y2}}) {
            canvas.line(x - 1, y, x + 1, y);
        }
        const std::string text = caliperText(k);
        // The label's centre is kept at least half its width inside each end of the grid.
        const double tx = std::clamp((x1 + x2) / 2, l.x + canvas.textWidth(text, l.labelPoints, true) / 2,
                                     l.x + l.width - canvas.textWidth(text, l.labelPoints, true) / 2);
        // The label sits just above the higher of the two points, but no higher than 0.5 mm below
        // the grid top.
        const double ty = std::max(l.y + 0.5, std::min(y1, y2) - l.labelPoints * 0.45);
        canvas.setColour({255, 255, 255});
        const double tw = canvas.textWidth(text, l.labelPoints, true);
        // A white box behind the text keeps it legible over the grid and trace.
        canvas.fillRect(tx - tw / 2 - 0.5, ty, tw + 1, l.labelPoints * 0.4);
        canvas.setColour(kCaliper);
        canvas.text(tx, ty, text, l.labelPoints, true, Align::Centre);
    }
}

void drawImpedance(ReportCanvas& canvas, const StripLayout& l, const StripContent& c) {
    if (l.impedanceBand <= 0 || !c.impedance || c.impedanceCount <= 0) return;
    const double top = l.impedanceTop(), h = l.impedanceBand;
    canvas.setColour({235, 235, 235});
    canvas.setLineWidth(std::max(0.1, l.resolution * 0.5));
    canvas.line(l.x, top, l.x + l.width, top);
    canvas.line(l.x, top + h, l.x + l.width, top + h);
    const long first = std::max(0L, static_cast<long>(std::floor(l.firstSecond * c.rate)));
    const long last = std::min(c.impedanceCount - 1, static_cast<long>(std::ceil(l.lastSecond() * c.rate)));
    // At least two samples are needed in the window, both to scale and to draw a line.
    if (first >= last) return;
    const auto [lo, hi] = std::minmax_element(c.impedance + first, c.impedance + last + 1);
    // Scaled to this strip's own range. At least 4 units are used so a near-flat signal is not
    // blown up, and a 10% margin is left. For example, 500 to 520 gives a range of 20 and a
    // midpoint of 510; a 10 mm band then gives about 0.45 mm per unit.
    const double range = std::max(4.0, static_cast<double>(*hi - *lo));
    const double mid = (*hi + *lo) / 2.0;
    const double mmPerUnit = h / (range * 1.1);
    const double middle = top + h / 2;
    canvas.setColour(kImpedance);
    ReportCanvas::Points points;
    // Impedance changes slowly: two points a column are enough at any zoom.
    const long step = std::max(1L, static_cast<long>(c.rate * l.resolution / l.mmPerSecond / 2));
    for (long k = first; k <= last; k += step)
        points.emplace_back(std::min(l.x + l.width, l.xOf(static_cast<double>(k) / c.rate)),
                            middle - (c.impedance[k] - mid) * mmPerUnit);
    canvas.setLineWidth(std::max(0.2, l.resolution));
    canvas.polyline(points);
    // Compression ticks run along the bottom 2 mm of the band. Impedance sample times also use
    // c.rate.
    drawTicks(canvas, l, c.compressions, kCompression, top + h - 2, top + h);
}

} // namespace

// The rate is only derived from intervals of at least 1 ms, so coincident points read 0 instead of
// infinity. For example, 820 ms gives about 73 /min.
CaliperReadout readCaliper(const Caliper& k) {
    CaliperReadout r;
    r.milliseconds = std::fabs(k.t2 - k.t1) * 1000;
    r.perMinute = r.milliseconds >= 1 ? 60000 / r.milliseconds : 0;
    r.millivolts = std::fabs(k.mv2 - k.mv1);
    return r;
}

std::string caliperText(const Caliper& caliper) {
    const CaliperReadout r = readCaliper(caliper);
    char text[64];
    std::snprintf(text, sizeof text, "%.0f ms  %.0f /min  %.2f mV", r.milliseconds, r.perMinute, r.millivolts);
    return text;
}

// Both bounds use lower_bound, so a beat exactly at to is excluded. Only intervals between
// neighbouring beats inside the window count. For example, beats at 0, 0.8, 1.6 and 5.0 give
// intervals of 0.8, 0.8 and 3.4; the last is dropped, so the rate is 60 × 2 / 1.6 = 75.
double heartRateBetween(const std::vector<double>& beats, double from, double to) {
    const auto a = std::lower_bound(beats.begin(), beats.end(), from);
    const auto b = std::lower_bound(beats.begin(), beats.end(), to);
    constexpr double kLongestInterval = 3.0;
    double sum = 0;
    int intervals = 0;
    for (auto it = a; it != b && std::next(it) != b; ++it) {
        const double rr = *std::next(it) - *it;
        if (rr > kLongestInterval) continue;
        sum += rr;
        ++intervals;
    }
    return intervals > 0 && sum > 0 ? 60.0 * intervals / sum : 0;
}

std::string stripTimeText(double seconds, bool tenths) {
    const double s = std::max(0.0, seconds);
    // Negative times show as zero. Without tenths the time rounds to the nearest second. With
    // tenths, 0.05 is added so a carry reaches the seconds: 59.96 gives a whole part of 60, and
    // the tenths digit (9.6 + 0.5, floored, modulo 10) is 0, giving "00:01:00.0".
    const long whole = static_cast<long>(std::floor(s + (tenths ? 0.05 : 0.5)));
    char text[32];
    if (tenths)
        std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld.%ld", whole / 3600, whole / 60 % 60, whole % 60,
                      static_cast<long>(std::floor((s - std::floor(s)) * 10 + 0.5)) % 10);
    else
        std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    return text;
}

void drawEcgStrip(ReportCanvas& canvas, const StripLayout& l, const StripContent& c) {
    const double bottom = l.y + l.gridHeight();
    drawBlanked(canvas, l, c);
    if (l.grid) drawGrid(canvas, l);
    if (l.calibrationPulse) drawCalibrationPulse(canvas, l);
    if (l.scaleTexts) drawScaleTexts(canvas, l);
    drawTrace(canvas, l, c);
    drawTicks(canvas, l, c.compressions, kCompression, l.y - 1.5, l.y);
    drawTicks(canvas, l, c.beats, kBeat, l.y, l.y + 2);
    drawEvents(canvas, l, c);
    drawCalipers(canvas, l, c);
    drawImpedance(canvas, l, c);
    // A negative playhead, or one outside the window, draws nothing. The line reaches through the
    // impedance band when there is one.
    if (c.playhead >= l.firstSecond && c.playhead <= l.lastSecond()) {
        canvas.setColour(kPlayhead);
        canvas.setLineWidth(std::max(0.4, 2 * l.resolution));
        canvas.line(l.xOf(c.playhead), l.y - 1, l.xOf(c.playhead), l.impedanceBand > 0 ? l.bottom() : bottom);
    }
    if (l.timeTexts) {
        // Strips shorter than three seconds show tenths, so their three time texts differ.
        const bool tenths = l.seconds() < 3;
        canvas.setColour(kGrey);
        const double ty = bottom + 0.4;
        canvas.text(l.x, ty, stripTimeText(l.firstSecond, tenths), l.labelPoints, false, Align::Left);
        canvas.text(l.x + l.width / 2, ty, stripTimeText(l.firstSecond + l.seconds() / 2, tenths), l.labelPoints, false,
                    Align::Centre);
        canvas.text(l.x + l.width, ty, stripTimeText(l.lastSecond(), tenths), l.labelPoints, false, Align::Right);
    }
}

} // namespace velyra
