/*
 * Checks drawEcgStrip and its helpers by drawing onto RecordingCanvas and measuring what it
 * recorded. Each drawing test builds a StripContent with samples, blanked spans or events, and a
 * StripLayout from tenSeconds. It then reads back positions, counts and label boxes in
 * millimetres. The canvas is the only state, and each test gets a fresh one. The later tests call
 * the caliper, heart-rate, time-text and axis-number functions directly, without a canvas.
 */
#include "export/EcgStrip.h"

#include "analysis/QrsDetector.h"
#include "export/TextFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <fstream>
#include <iterator>

namespace velyra {
namespace {

// Keeps what is drawn: lines, polylines and texts with their boxes, the
// colour each was drawn in. Text is 0.4 mm per character and 1 mm high.
class RecordingCanvas : public ReportCanvas {
public:
    // A stroke keeps the colour that was current when it was drawn, so a later setColour does not
    // change it; the tick test picks event ticks by that colour.
    struct Line {
        double x1, y1, x2, y2;
        Colour colour;
    };
    struct Text {
        double x0, x1, y0, y1;
        std::string text;
    };
    // Filled by line() and by every segment passed to lines(), so a search for ticks sees strokes
    // drawn either way.
    std::vector<Line> strokes;
    std::vector<Points> polylines;
    // Only lines() adds here; the dense-strip tests count and compare these segments alone.
    std::vector<Segment> segments; // of lines(), the trace of a dense strip among them
    std::vector<Text> texts;
    Colour colour;

    void setColour(Colour c) override { colour = c; }
    void setLineWidth(double) override {}
    void line(double x1, double y1, double x2, double y2) override { strokes.push_back({x1, y1, x2, y2, colour}); }
    void polyline(const Points& points) override { polylines.push_back(points); }
    void lines(const std::vector<Segment>& s) override {
        segments.insert(segments.end(), s.begin(), s.end());
        for (const Segment& g : s) strokes.push_back({g.x1, g.y1, g.x2, g.y2, colour});
    }
    void fillRect(double, double, double, double) override {}
    // The box comes from the alignment: Left starts at x, Centre starts half a width left, Right
    // ends at x. For example, "abc" centred at 10 is 1.2 mm wide and spans 9.4 to 10.6. The given
    // y is taken as the box's top.
    void text(double x, double y, const std::string& s, double, bool, Align align) override {
        const double w = textWidth(s, 0, false);
        const double x0 = align == Align::Left ? x : align == Align::Centre ? x - w / 2 : x - w;
        texts.push_back({x0, x0 + w, y, y + 1, s});
    }
    // Ignores size and boldness, so every string measures 0.4 mm per byte.
    double textWidth(const std::string& s, double, bool) override { return 0.4 * static_cast<double>(s.size()); }
};

// Samples per second of every signal built here, the same rate the EDF and WFDB tests expect.
constexpr double kRate = 170.66;

// A strip 10 s at 25 mm/s from x = 10, y = 20, ±2 mV at 10 mm/mV.
StripLayout tenSeconds(double first) {
    // Only position, first second and the pulse are set here; the scale in the comment above is
    // the layout's default, which the tests below rely on (x up to 260, middle at y 40).
    StripLayout l;
    l.x = 10;
    l.y = 20;
    l.firstSecond = first;
    // With no pulse, every polyline is trace, so tests can scan them all as signal.
    l.calibrationPulse = false;
    return l;
}

TEST(EcgStrip, TracePlacesSecondsAndMillivoltsAtTheirScale) {
    // Thirty seconds at 1 mV, and from 15 s on at -3 mV; the strip shows seconds 10 to 20, so the
    // step falls at its centre (x 135).
    std::vector<float> ecg(static_cast<std::size_t>(30 * kRate), 1.0f);
    for (std::size_t k = static_cast<std::size_t>(15 * kRate); k < ecg.size(); ++k) ecg[k] = -3.0f; // beyond the grid
    StripContent c;
    c.ecg = ecg.data();
    c.count = static_cast<long>(ecg.size());
    RecordingCanvas canvas;
    drawEcgStrip(canvas, tenSeconds(10), c);
    ASSERT_FALSE(canvas.polylines.empty());
    for (const auto& points : canvas.polylines)
        for (const auto& [x, y] : points) {
            EXPECT_GE(x, 10 - 1e-9);
            EXPECT_LE(x, 260 + 1e-9);
            // This inverts x = 10 + 25·(t − first). For example, x 135 gives t = 10 + 125/25 = 15.
            const double t = 10 + (x - 10) / 25;
            // +1 mV lies 10 mm above the middle (y 40); -3 mV is held at the grid's bottom (y 60).
            if (t < 14.99) {
                // y = 40 − 1 mV × 10 mm/mV = 30.
                EXPECT_NEAR(30, y, 1e-6) << x;
            }
            if (t > 15.01) {
                // -3 mV would lie at 40 + 30 = 70, below the grid, so it is held at the bottom
                // edge, 60.
                EXPECT_NEAR(60, y, 1e-6) << x;
            }
        }
}

TEST(EcgStrip, AWholeHourOnOneRowCostsAFewPointsAColumn) {
    // 3600 s × 170.66 = 614376 samples, a whole hour.
    std::vector<float> ecg(614376);
    // The period is about 21 samples, so every column of about 614 samples spans many full cycles
    // and reaches both +1 and -1.
    for (std::size_t k = 0; k < ecg.size(); ++k) ecg[k] = static_cast<float>(std::sin(k * 0.3));
    StripContent c;
    c.ecg = ecg.data();
    c.count = static_cast<long>(ecg.size());
    StripLayout l = tenSeconds(0);
    // 250 mm for 3600 s, so one column of 0.25 mm covers 3.6 s.
    l.mmPerSecond = 250.0 / 3600;
    l.resolution = 0.25; // 1000 columns
    l.grid = false;
    RecordingCanvas canvas;
    drawEcgStrip(canvas, l, c);
    // One vertical stroke a column, each reaching the extremes (±1 mV at 30 and 50).
    EXPECT_LE(canvas.segments.size(), 1001u);
    EXPECT_GE(canvas.segments.size(), 999u);
    for (const auto& s : canvas.segments) {
        // Each segment is vertical; y1 is the top (+1 mV, y 30) and y2 the bottom (-1 mV, y 50).
        EXPECT_EQ(s.x1, s.x2);
        EXPECT_NEAR(30, s.y1, 0.01);
        EXPECT_NEAR(50, s.y2, 0.01);
    }
}

// The low and high a column reads from the envelope are those of its samples:
// the strip is the same, whatever the row's length and where it starts.
TEST(EcgStrip, LongStripsFromTheEnvelopeAreTheStripsFromEverySample) {
    // 200000 samples, just under 20 minutes at 170.66 Hz.
    std::vector<float> ecg(200000);
    unsigned seed = 7;
    for (float& v : ecg) {
        // A fixed-seed linear congruential step, so every run draws the same signal.
        seed = seed * 1103515245u + 12345u;
        // 2001 levels from -1.000 to +1.000 in steps of 0.001.
        v = static_cast<float>((seed >> 16) % 2001) / 1000.0f - 1.0f;
    }
    const SampleEnvelope envelope(ecg.data(), static_cast<long>(ecg.size()));
    // 20 s gives 0.08 s a column (about 14 samples); 1171.9 s × 170.66 ≈ 199996 samples, nearly
    // the whole recording.
    for (const double seconds : {20.0, 333.3, 1171.9}) {
        // The offsets move where the column edges fall against the samples.
        for (const double first : {0.0, 1.234, 17.0}) {
            StripContent c;
            c.ecg = ecg.data();
            c.count = static_cast<long>(ecg.size());
            // A blanked second inside every row, so both paths must also break the trace the same
            // way.
            c.blanked = {{first + 2, first + 3}};
            StripLayout l = tenSeconds(first);
            l.mmPerSecond = 250.0 / seconds;
            l.resolution = 0.25;
            l.grid = false;
            RecordingCanvas everySample, fromEnvelope;
            drawEcgStrip(everySample, l, c);
            // The same content once more, now with the envelope, so the two canvases differ only
            // in where the lows and highs come from.
            c.envelope = &envelope;
            drawEcgStrip(fromEnvelope, l, c);
            ASSERT_EQ(everySample.segments.size(), fromEnvelope.segments.size()) << seconds;
            for (std::size_t i = 0; i < everySample.segments.size(); ++i) {
                // Exact equality: both paths must give the very same floats, not merely close
                // ones.
                EXPECT_EQ(everySample.segments[i].y1, fromEnvelope.segments[i].y1) << seconds << " " << first << " " << i;
                EXPECT_EQ(everySample.segments[i].y2, fromEnvelope.segments[i].y2) << seconds << " " << first << " " << i;
            }
        }
    }
}

TEST(EcgStrip, StartUpTransientIsNotDrawnAsSignal) {
    // Ten seconds held at 0.5 mV.
    std::vector<float> ecg(static_cast<std::size_t>(10 * kRate), 0.5f);
    StripContent c;
    c.ecg = ecg.data();
    c.count = static_cast<long>(ecg.size());
    // Blanked spans in seconds; the trace splits around them.
    c.blanked = {{0, 1}, {4, 5}};
    RecordingCanvas canvas;
    drawEcgStrip(canvas, tenSeconds(0), c);
    // One polyline for each unblanked run.
    EXPECT_EQ(2u, canvas.polylines.size()); // 1-4 s and 5-10 s
    for (const auto& p : canvas.polylines)
        for (const auto& pt : p) {
            const double t = (pt.first - 10) / 25;
            // The tolerance lets a point sit exactly on the end of a blank.
            EXPECT_FALSE(t < 1 - 1e-9 || (t >= 4 && t < 5 - 1e-9)) << t;
        }
}

// Close events: every label is drawn or left out, but no tick of one event
// crosses the label of another and labels do not overlap.
TEST(EcgStrip, EventTicksDoNotRunThroughLabels) {
    // The label is 15 characters, 6 mm, which is 0.24 s at 25 mm/s; events 0.1 to 0.2 s apart (2.5
    // to 5 mm) cannot all carry their labels on one line.
    std::vector<StripEvent> events;
    for (double t : {1.0, 1.2, 1.4, 1.5, 3.0, 3.05, 7.0})
        events.push_back({t, "SHOCK #1 (150J)", 10});
    StripContent c;
    c.events = &events;
    RecordingCanvas canvas;
    drawEcgStrip(canvas, tenSeconds(0), c);
    std::vector<RecordingCanvas::Text> labels;
    for (const auto& t : canvas.texts)
        if (t.text == "SHOCK #1 (150J)") labels.push_back(t);
    std::vector<RecordingCanvas::Line> ticks;
    for (const auto& l : canvas.strokes)
        if (l.colour.r == 220 && l.x1 == l.x2) ticks.push_back(l);
    // Every event keeps its tick, even when its label is left out.
    ASSERT_EQ(events.size(), ticks.size());
    EXPECT_GE(labels.size(), 4u);
    for (const auto& tick : ticks)
        for (const auto& label : labels) {
            // A tick crosses a label when its x lies strictly inside the box and their heights
            // overlap; touching an edge does not count.
            const bool across = tick.x1 > label.x0 && tick.x1 < label.x1;
            const bool overlapsHeight = std::min(tick.y1, tick.y2) < label.y1 && std::max(tick.y1, tick.y2) > label.y0;
            EXPECT_FALSE(across && overlapsHeight) << tick.x1 << " through " << label.x0;
        }
    for (std::size_t i = 0; i < labels.size(); ++i)
        for (std::size_t j = i + 1; j < labels.size(); ++j)
            EXPECT_FALSE(labels[i].y0 == labels[j].y0 && labels[i].x0 < labels[j].x1 && labels[j].x0 < labels[i].x1);
}

TEST(EcgStrip, CalibrationPulseIsOneMillivoltHigh) {
    RecordingCanvas canvas;
    StripLayout l = tenSeconds(0);
    l.calibrationPulse = true;
    // At 20 mm/mV, a 1 mV pulse is 20 mm tall.
    l.mmPerMillivolt = 20;
    l.topMillivolts = 2;
    // With no content there is no trace, so the pulse is expected as the first polyline.
    drawEcgStrip(canvas, l, StripContent{});
    ASSERT_FALSE(canvas.polylines.empty());
    const auto& pulse = canvas.polylines.front();
    double lo = 1e9, hi = -1e9;
    for (const auto& pt : pulse) lo = std::min(lo, pt.second), hi = std::max(hi, pt.second);
    EXPECT_NEAR(20, hi - lo, 1e-9);
    // y grows downwards, so the largest y is the pulse's foot, which must lie on the 0 mV line.
    EXPECT_NEAR(l.yOf(0), hi, 1e-9);
}

TEST(EcgStrip, CaliperReadouts) {
    struct Case {
        Caliper caliper;
        double ms, perMinute, mv;
        const char* text;
    };
    // Caliper values read as two times and two millivolt values. For example, 10.0 to 10.8 s is
    // 800 ms and 60/0.8 = 75/min, with 1.2 − 0 = 1.2 mV. Dragging backwards gives 0.4 s, 150/min
    // and |−0.5 − 1.0| = 1.5 mV. A zero interval gives a rate of 0, not a division by zero.
    const Case cases[] = {
        {{10.0, 0.0, 10.8, 1.2}, 800, 75, 1.2, "800 ms  75 /min  1.20 mV"},
        {{5.4, 1.0, 5.0, -0.5}, 400, 150, 1.5, "400 ms  150 /min  1.50 mV"},  // dragged leftwards and down
        {{3.0, 0.2, 3.0, 0.2}, 0, 0, 0, "0 ms  0 /min  0.00 mV"},            // no interval, no rate
    };
    for (const Case& c : cases) {
        const CaliperReadout r = readCaliper(c.caliper);
        EXPECT_NEAR(c.ms, r.milliseconds, 1e-6);
        EXPECT_NEAR(c.perMinute, r.perMinute, 1e-6);
        EXPECT_NEAR(c.mv, r.millivolts, 1e-9);
        // Two spaces between the parts, and millivolts to two decimals.
        EXPECT_EQ(c.text, caliperText(c.caliper));
    }
}

// Synthetic beats of known rate: narrow 1.5 mV R waves with a T wave, a
// little noise; the readout of the detector's beats over 10 s windows.
std::vector<double> syntheticEcg(double perMinute, double seconds) {
    // Raw units with 128 as 0 mV, as the exports read them back.
    std::vector<double> ecg(static_cast<std::size_t>(seconds * kRate), 128);
    // Seconds between beats: at 75/min, 0.8 s.
    const double rr = 60 / perMinute;
    unsigned seed = 7;
    for (std::size_t k = 0; k < ecg.size(); ++k) {
        const double t = k / kRate;
        const double phase = std::fmod(t, rr);
        // R peak 0.1 s into each beat, about 12 ms wide. The T wave comes 0.3·√rr s later, so a
        // slower rhythm puts it later.
        double mv = 1.5 * std::exp(-std::pow((phase - 0.1) / 0.012, 2)) +
                    0.3 * std::exp(-std::pow((phase - 0.1 - 0.3 * std::sqrt(rr)) / 0.05, 2));
        seed = seed * 1103515245 + 12345;
        // Noise of up to ±0.02 mV.
        mv += 0.02 * (((seed >> 16) % 1000) / 500.0 - 1);
        // 43 raw units per millivolt, so 1.5 mV is 64.5 above 128.
        ecg[k] = 128 + 43 * mv;
    }
    return ecg;
}

TEST(EcgStrip, HeartRateOfAWindowFromDetectedBeats) {
    for (double rate : {40.0, 60.0, 75.0, 120.0, 180.0}) {
        const std::vector<double> beats = analysis::detectQrs(syntheticEcg(rate, 120), kRate);
        double worst = 0;
        // Eleven windows: 5–15, 15–25, up to 105–115.
        for (double from = 5; from + 10 <= 115; from += 10)
            worst = std::max(worst, std::fabs(heartRateBetween(beats, from, from + 10) - rate));
        // The worst error goes into the test report's properties, so it is recorded even when the
        // test passes.
        RecordProperty("hr_error_at_" + std::to_string(static_cast<int>(rate)), std::to_string(worst));
        EXPECT_LT(worst, 1.0) << rate;
    }
    // One beat gives no interval, so the rate is 0; no beats at all also gives 0.
    EXPECT_EQ(0, heartRateBetween({1.0}, 0, 10));
    EXPECT_EQ(0, heartRateBetween({}, 0, 10));
    // Beats at 60/min, a minute of fibrillation without marks, beats at 60/min: still 60, not 12.
    std::vector<double> withGap;
    for (int i = 0; i < 10; ++i) withGap.push_back(i);
    for (int i = 0; i < 10; ++i) withGap.push_back(70 + i);
    // Nine 1 s intervals on each side and one of 61 s between them; only the 1 s intervals count,
    // giving 60.
    EXPECT_NEAR(60, heartRateBetween(withGap, 0, 100), 1e-9);
    // A lone 9 s interval is treated like the gap above, which leaves no interval to average, so
    // the rate is 0.
    EXPECT_EQ(0, heartRateBetween({1.0, 10.0}, 0, 20));
}

// MIT-BIH record 100: 385 annotated beats in 300 s, about 77/min.
TEST(EcgStrip, HeartRateOfRecord100MatchesItsAnnotations) {
    // One unsigned byte per sample, read whole.
    std::ifstream in(VELYRA_TEST_DATA_DIR "/ecg/100_MLII.u8", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 300 s × 170.66 = 51198 samples.
    ASSERT_EQ(51198u, bytes.size());
    const std::vector<double> beats = analysis::detectQrs(bytes, kRate);
    // 385 beats give 384 intervals over the span from the first to the last.
    const double rate = heartRateBetween(beats, 0, 300);
    RecordProperty("record100_rate", std::to_string(rate));
    RecordProperty("record100_beats", std::to_string(beats.size()));
    EXPECT_EQ(385u, beats.size());
    // The rate is intervals × 60 over the span from the first beat to the last.
    EXPECT_NEAR(384 * 60 / (beats.back() - beats.front()), rate, 1e-9);
    EXPECT_NEAR(77, rate, 1.5);
}

TEST(EcgStrip, TimeTexts) {
    EXPECT_EQ("00:00:00", stripTimeText(0, false));
    // 3665.2 s is 1 h 1 min 5 s; without tenths the fraction is dropped.
    EXPECT_EQ("01:01:05", stripTimeText(3665.2, false));
    EXPECT_EQ("00:00:12.3", stripTimeText(12.3, true));
    // With tenths, 12.99 rounds up to 13.0.
    EXPECT_EQ("00:00:13.0", stripTimeText(12.99, true));
}

TEST(EcgStrip, AxisNumbersDropTrailingZerosAndTheirSeparator) {
    const struct { double value; const char* separator; const char* text; } kCases[] = {
        {2.5, ".", "2.5"}, {2.5, ",", "2,5"}, {2.0, ",", "2"}, {1.0, ".", "1"}, {0.0, ",", "0"},
        {-1e-12, ",", "0"}, {-1.5, ",", "-1,5"}, {-2.0, ",", "-2"}, {0.25, ",", "0,25"},
        {0.125, ".", "0.125"}, {10.0, ",", "10"}, {0.1000001, "\xd9\xab", "0\xd9\xab" "1"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.text, shortDecimalText(c.value, 3, c.separator)) << c.value << " " << c.separator;
}

// The labels of the millivolt axis in the interface's language: a German or
// Russian reader sees "2,5" and "2", never "2,".
TEST(EcgStrip, AxisLabelsUseTheLocalesSeparator) {
    // Copied at once, since a later setlocale call may overwrite the text it returned; it is
    // restored at the end so later tests do not run in another locale.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    const struct { const char* locale; const char* separator; } kLocales[] = {
        {"C", "."}, {"de_DE.UTF-8", ","}, {"ru_RU.UTF-8", ","},
    };
    for (const auto& loc : kLocales) {
        if (!std::setlocale(LC_NUMERIC, loc.locale)) {
#ifndef _WIN32 // Windows names its locales otherwise ("German_Germany"); the C case still runs
            // Off Windows, a missing locale fails the test instead of silently passing.
            ADD_FAILURE() << loc.locale << " is not installed";
#endif
            continue;
        }
        StripLayout l = tenSeconds(0);
        l.zeroLine = true;
        l.scaleTexts = true;
        l.topMillivolts = 2.5;
        StripContent c;
        RecordingCanvas canvas;
        drawEcgStrip(canvas, l, c);
        std::vector<std::string> labels;
        for (const auto& t : canvas.texts)
            if (t.x1 <= l.x) labels.push_back(t.text);
        const std::string half = std::string("2") + loc.separator + "5";
        EXPECT_NE(labels.end(), std::find(labels.begin(), labels.end(), half)) << loc.locale;
        EXPECT_NE(labels.end(), std::find(labels.begin(), labels.end(), "2")) << loc.locale;
        EXPECT_NE(labels.end(), std::find(labels.begin(), labels.end(), "0")) << loc.locale;
        for (const std::string& label : labels) {
            // No label may end in its separator, as "2," would.
            EXPECT_NE(loc.separator, label.substr(label.size() - 1)) << loc.locale << ": " << label;
            // The separator of the other convention must not appear either.
            EXPECT_EQ(std::string::npos, label.find(loc.separator[0] == ',' ? '.' : ',')) << loc.locale;
        }
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}

} // namespace
} // namespace velyra
