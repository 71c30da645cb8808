/*
 * Checks the strip viewer's arithmetic and behaviour: paper-scale conversions from screen density,
 * density in window units, the StripViewport's zoom and clamping, and an EcgStripView driven by
 * keys, mouse and wheel. The fixture writes a synthetic big-endian display cache of regular 2 mV
 * pulses, with events at chosen seconds, and then opens the view in a shown frame. Positions from
 * PointOf and caliper readings can then be checked against known rates and amplitudes. Each
 * fixture test must call open before it touches view_.
 */
#include "viewer/EcgStripView.h"

#include "events/Incident.h"
#include "events/TestCatalogue.h"
#include "viewer/ScreenCalibrationDialog.h"
#include "viewer/StripScaleSettings.h"
#include "viewer/StripViewport.h"
#include "wxUtility/BigEndian.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/frame.h>

#include <cmath>

namespace velyra {
namespace {

using namespace test;

TEST(StripCalibration, PaperScaleInPixels) {
    struct Case {
        double ppi, mmPerSecond, mmPerMillivolt;
        double pxPerSecond, pxPerMillivolt;
    };
    // 96 ppi is 96 / 25.4 = 3.7795 px/mm, so 25 mm/s gives 94.488 px/s and 10 mm/mV gives 37.795
    // px/mV; 254 ppi makes exactly 10 px/mm.
    const Case cases[] = {
        {96, 25, 10, 94.488, 37.795},   {96, 12.5, 5, 47.244, 18.898}, {96, 50, 20, 188.976, 75.591},
        {254, 25, 10, 250.0, 100.0},    {141, 25, 10, 138.780, 55.512}, {72, 25, 20, 70.866, 56.693},
    };
    for (const Case& c : cases) {
        const double ppm = pixelsPerMmFromPpi(c.ppi);
        EXPECT_NEAR(c.pxPerSecond, pixelsPerSecond(ppm, c.mmPerSecond), 1e-3) << c.ppi << " " << c.mmPerSecond;
        EXPECT_NEAR(c.pxPerMillivolt, pixelsPerMillivolt(ppm, c.mmPerMillivolt), 1e-3) << c.ppi;
    }
    // A ruler that finds the 378-pixel line 95 mm long: the screen has 3.98 pixels a millimetre.
    EXPECT_NEAR(3.979, PixelsPerMmFromRuler(378, 95), 1e-3);
    // A ruler length of zero gives 0 pixels a millimetre.
    EXPECT_EQ(0, PixelsPerMmFromRuler(378, 0));
}

// At twice the display scale (GDK_SCALE=2) the strips were drawn as if each
// window unit were a display pixel: every text and line twice too large.
// The process tests run this at both scales.
TEST(StripScreenDensity, TheDisplaysDensityInTheWindowsUnits) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "density");
    frame->Show();
    wxTheApp->ProcessIdle();
    const int index = wxDisplay::GetFromWindow(frame);
    // When the frame is on no known display, the first display is used.
    const wxSize ppi = wxDisplay(static_cast<unsigned>(index == wxNOT_FOUND ? 0 : index)).GetPPI();
    ASSERT_GT(ppi.x, 0);
    const double scale = frame->GetContentScaleFactor();
    // The display's pixels per millimetre equal DisplayPixelsPerMm times the content scale, so
    // DisplayPixelsPerMm counts window units: at scale 2 it is half the physical density.
    EXPECT_NEAR(ppi.x / 25.4, DisplayPixelsPerMm(frame) * scale, 1e-6) << "scale " << scale;
    // Xvfb's screen has 96 dots an inch in its own pixels at any scale.
    EXPECT_NEAR(96 / 25.4, DisplayPixelsPerMm(frame), 0.2) << "scale " << scale << ", display " << ppi.x << " dpi";
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

TEST(StripViewport, TimeZoomKeepsTheMomentUnderTheCursorInPlace) {
    StripViewport v(3600);
    v.showFrom(600);
    struct Case {
        int steps;
        double anchor;
    };
    for (const Case c : {Case{1, 615.5}, Case{1, 612.25}, Case{-1, 611}, Case{-2, 620}, Case{3, 629.9}}) {
        // The anchor's place measured in rows from the first shown second; zooming must leave it
        // unchanged, which keeps that moment at the same spot on screen.
        const double place = (c.anchor - v.first()) / v.secondsPerRow();
        ASSERT_TRUE(v.zoomTime(c.steps, c.anchor)) << c.steps;
        EXPECT_NEAR(place, (c.anchor - v.first()) / v.secondsPerRow(), 1e-9) << c.anchor;
    }
    // Zooming out near the start stops at the start.
    v.showFrom(1);
    // Zooming out about second 2 would move the start before 0, so the viewport clamps it to 0.
    v.zoomTime(-3, 2);
    EXPECT_EQ(0, v.first());
}

TEST(StripViewport, ZoomRunsFromOneSecondToTheWholeIncident) {
    StripViewport v(3600.4);
    while (v.zoomTime(1, 0)) {}
    EXPECT_EQ(1, v.secondsPerRow());
    while (v.zoomTime(-1, 0)) {}
    // 3600.4 s rounds up to 3601 seconds a row, so one row spans the whole incident and the start
    // is forced to 0.
    EXPECT_EQ(3601, v.secondsPerRow()); // one row holds it all
    EXPECT_EQ(0, v.first());
    EXPECT_EQ(1, v.rowCount());
}

class StripViewFixture : public ::testing::Test {
protected:
    TempWorkDir dir_;
    std::unique_ptr<EventCatalogue> catalogue_ = loadTestCatalogue(dir_);
    std::unique_ptr<Incident> incident_;
    wxFrame* frame_ = nullptr;
    EcgStripView* view_ = nullptr;

    // A display cache of `seconds` with 2 mV R waves at `perMinute`, events at the given seconds.
    void open(double seconds, double perMinute, std::vector<double> eventSeconds, std::vector<double> shocks = {}) {
        incident_ = std::make_unique<Incident>(*catalogue_, "AED1");
        // Times become sample indices at 170.66 samples a second, e.g. 25 s gives lround(4266.5) =
        // 4267; events and shocks are sorted together by time before the event list is built.
        for (double t : eventSeconds) incident_->rawEvents().push_back({kPadsOn, 0, static_cast<int32_t>(std::lround(t * 170.66))});
        for (double t : shocks) incident_->rawEvents().push_back({kShock, 0, static_cast<int32_t>(std::lround(t * 170.66))});
        std::sort(incident_->rawEvents().begin(), incident_->rawEvents().end(),
                  [](const RawEvent& a, const RawEvent& b) { return a.time < b.time; });
        incident_->buildEventList();
        const long samples = std::lround(seconds * 170.66);
        // Four bytes a sample, in the order writeBe32 lays them out.
        std::string bytes(static_cast<std::size_t>(samples) * 4, '\0');
        const double rr = 60 / perMinute;
        for (long k = 0; k < samples; ++k) {
            // Each RR interval of 60 / perMinute seconds starts with a 30 ms pulse and is flat for
            // the rest; at 75/min the pulses fall every 0.8 s.
            const double phase = std::fmod(k / 170.66, rr);
            const int32_t v = phase < 0.03 ? 86 : 0; // 2 mV for 30 ms
            writeBe32(reinterpret_cast<uint8_t*>(&bytes[4 * k]), static_cast<uint32_t>(v));
        }
        dir_.write("AED1_ecg.sig", bytes);
        frame_ = new wxFrame(nullptr, wxID_ANY, "strips", wxDefaultPosition, wxSize(900, 760));
        view_ = new EcgStripView(frame_, *incident_);
        frame_->Show();
        // Sizing and yielding lay the view out before tests ask PointOf for window positions.
        frame_->SendSizeEvent();
        wxYield();
    }
    void TearDown() override {
        if (frame_) frame_->Destroy();
    }
    void mouse(wxEventType type, wxPoint at) {
        wxMouseEvent e(type);
        e.SetPosition(at);
        // Down and motion events carry the held left button, so the motions read as a drag; the up
        // event releases it.
        e.m_leftDown = type != wxEVT_LEFT_UP;
        e.SetEventObject(view_);
        view_->GetEventHandler()->ProcessEvent(e);
    }
};

TEST_F(StripViewFixture, DefaultViewShowsThreeTenSecondRows) {
    open(60, 60, {});
    EXPECT_EQ(3, view_->viewport().rows());
    EXPECT_EQ(10, view_->viewport().secondsPerRow());
    EXPECT_EQ(2.5, view_->viewport().topMillivolts());
    EXPECT_FALSE(view_->scale().paper);
}

// A drag from one R wave's top to the next one's baseline: 800 ms, 75/min, 2 mV.
TEST_F(StripViewFixture, CaliperMeasuresASyntheticStripOfKnownRateAndAmplitude) {
    open(60, 75, {});
    double clicked = -1;
    view_->OnTimeClicked([&](double t) { clicked = t; });
    wxPoint a, b;
    // 12 s is the fifteenth multiple of 0.8 s, so 12.015 is mid-pulse at 2 mV and 12.815 is on the
    // baseline one beat later.
    ASSERT_TRUE(view_->PointOf(12.015, 2.0, a));
    ASSERT_TRUE(view_->PointOf(12.815, 0.0, b));
    mouse(wxEVT_LEFT_DOWN, a);
    mouse(wxEVT_MOTION, wxPoint((a.x + b.x) / 2, a.y));
    mouse(wxEVT_MOTION, b);
    mouse(wxEVT_LEFT_UP, b);
    ASSERT_EQ(1u, view_->calipers().size());
    EXPECT_EQ(-1, clicked); // a drag is no click
    const CaliperReadout r = readCaliper(view_->calipers().back());
    const double msPerPixel = 1000 * view_->viewport().secondsPerRow() / (b.x - a.x) * 0.8;
    EXPECT_NEAR(800, r.milliseconds, 1.5 * msPerPixel);
    // 60000 / 800 ms gives 75 beats a minute.
    EXPECT_NEAR(75, r.perMinute, 1.5);
    EXPECT_NEAR(2.0, r.millivolts, 0.05);

    // A second caliper stays with the first; a plain click measures nothing and tells its time.
    mouse(wxEVT_LEFT_DOWN, b);
    mouse(wxEVT_MOTION, a);
    mouse(wxEVT_LEFT_UP, a);
    EXPECT_EQ(2u, view_->calipers().size());
    // A press and release at one point is a click: no caliper is added, and the click handler gets
    // the time under the point.
    mouse(wxEVT_LEFT_DOWN, a);
    mouse(wxEVT_LEFT_UP, a);
    EXPECT_EQ(2u, view_->calipers().size());
    EXPECT_NEAR(12.015, clicked, 0.05);
}

TEST_F(StripViewFixture, KeysMoveTheRows) {
    open(600, 60, {25, 95.5, 300}, {200});
    struct Step {
        int key;
        double first;
    };
    // Right and Left move one second, Page Up and Down one 10 s row, and End shows 590 on a 600 s
    // strip. N and P jump to the next or previous event, shocks included, and place it in the
    // middle row: from 0, N puts 25 s in row 20–30, so the first is 10. S jumps to the next shock,
    // at 200 s.
    const Step steps[] = {
        {WXK_RIGHT, 1},    {WXK_RIGHT, 2},   {WXK_LEFT, 1},      {WXK_PAGEDOWN, 11}, {WXK_PAGEDOWN, 21},
        {WXK_PAGEUP, 11},  {WXK_HOME, 0},    {WXK_LEFT, 0},      {WXK_END, 590},     {WXK_HOME, 0},
        {'N', 10},         {'N', 80},        {'N', 190},         {'P', 80},          {'S', 190},
        {WXK_END, 590},    {'P', 290},       {WXK_PAGEDOWN, 300},
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(view_->HandleKey(s.key));
        EXPECT_NEAR(s.first, view_->viewport().first(), 1e-9) << s.key;
    }
    // A key with no binding is reported as not handled.
    EXPECT_FALSE(view_->HandleKey('Q'));
    // + and - zoom around the middle of what is shown.
    view_->HandleKey(WXK_HOME);
    // From 10 s a row, + halves it to 5, and two - steps double it back past 10 to 20.
    view_->HandleKey('+');
    EXPECT_EQ(5, view_->viewport().secondsPerRow());
    view_->HandleKey('-');
    view_->HandleKey('-');
    EXPECT_EQ(20, view_->viewport().secondsPerRow());
}

TEST_F(StripViewFixture, PlayheadStaysInViewAndHides) {
    open(600, 60, {});
    view_->SetPlayhead(123.4);
    EXPECT_EQ(123.4, view_->playhead());
    EXPECT_LE(view_->viewport().first(), 123.4);
    EXPECT_GT(view_->viewport().first() + view_->viewport().shownSeconds(), 123.4);
    const double first = view_->viewport().first();
    // 125 lies within the shown span, so the viewport keeps its start.
    view_->SetPlayhead(125); // still shown: nothing moves
    EXPECT_EQ(first, view_->viewport().first());
    view_->SetPlayhead(-1);
    EXPECT_LT(view_->playhead(), 0);
}

// The wheel zooms about the moment under the pointer.
TEST_F(StripViewFixture, ZoomKeepsTheEventUnderTheCursor) {
    open(600, 60, {95.5});
    view_->ShowFrom(80);
    wxPoint at;
    ASSERT_TRUE(view_->PointOf(95.5, 0, at));
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.SetPosition(at);
    // One 120 notch with Ctrl held zooms in a step, from 10 to 5 seconds a row, and 95.5 s must
    // stay within a pixel of where it was.
    wheel.m_wheelRotation = 120;
    wheel.m_wheelDelta = 120;
    wheel.m_controlDown = true;
    view_->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(5, view_->viewport().secondsPerRow());
    wxPoint after;
    ASSERT_TRUE(view_->PointOf(95.5, 0, after));
    EXPECT_NEAR(at.x, after.x, 1);
    EXPECT_NEAR(at.y, after.y, 1);
    // Without Ctrl the wheel scrolls by a row.
    wheel.m_controlDown = false;
    wheel.m_wheelRotation = -120;
    const double first = view_->viewport().first();
    view_->GetEventHandler()->ProcessEvent(wheel);
    // A notch of -120 advances by one row, which is now 5 s.
    EXPECT_NEAR(first + 5, view_->viewport().first(), 1e-9);
}

} // namespace
} // namespace velyra
