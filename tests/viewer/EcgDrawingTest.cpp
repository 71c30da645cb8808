#include "viewer/EcgDrawing.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

namespace velyra {
namespace {

bool isDark(const wxImage& image, int x, int y) {
    return image.GetRed(x, y) < 80 && image.GetGreen(x, y) < 80 && image.GetBlue(x, y) < 80;
}

// The dark rows of a column inside the plot area (the time labels lie below it).
std::vector<int> darkRows(const wxImage& image, int x) {
    std::vector<int> rows;
    for (int y = 0; y <= image.GetHeight() - 15; ++y)
        if (isDark(image, x, y)) rows.push_back(y);
    return rows;
}

wxImage drawTrace(const std::vector<int32_t>& samples, int w, int h) {
    wxBitmap bitmap(w, h);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        TraceRow row;
        row.SetRow(10, samples.data(), static_cast<int>(samples.size()));
        EXPECT_EQ("00:00:10", row.startLabel);
        EXPECT_EQ("00:00:20", row.endLabel);
        DrawTrace(dc, w, h, false, 1.0f, row);
    }
    return bitmap.ConvertToImage();
}

// 43 units are one millivolt, 5 mV fill the plot height, positive goes up.
TEST(EcgDrawing, TracePlacesMillivoltsOnTheGrid) {
    std::vector<int32_t> samples(1707, 43);
    for (int j = 854; j < 1707; ++j) samples[j] = -86;
    const wxImage image = drawTrace(samples, 580, 190);
    // Plot height 160: mid 95; +1 mV at 95 - 31 = 64, -2 mV at 95 + 63 = 158.
    EXPECT_EQ(std::vector<int>{64}, darkRows(image, 150));
    EXPECT_EQ(std::vector<int>{158}, darkRows(image, 450));

    // Values beyond the plot are held at its edges.
    const wxImage clipped = drawTrace(std::vector<int32_t>(1707, 100000), 580, 190);
    EXPECT_EQ(std::vector<int>{15}, darkRows(clipped, 300));
}

TEST(EcgDrawing, ScaleTextsRunFromPlusToMinusTwoAndAHalf) {
    const std::vector<wxString> texts = MakeScaleTexts();
    ASSERT_EQ(11u, texts.size());
    EXPECT_EQ("2.5", texts[0]);
    EXPECT_EQ("0.0", texts[5]);
    EXPECT_EQ("-2.5", texts[10]);
}

} // namespace
} // namespace velyra

namespace velyra {
namespace {

// Markers stand at the event's time on the row's axis, which lies beside the scale.
TEST(EcgDrawing, MarkersStandAtTheirTime) {
    std::vector<EventItem> events;
    for (int32_t time : {0, 853, 1706}) {
        EventItem item;
        item.setTime(time);
        item.setLabel("X");
        events.push_back(item);
    }
    const int w = 620, h = 35;
    wxBitmap bitmap(w, h);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        DrawMarkers(dc, w, h, 40, 1.0f, events);
    }
    const wxImage image = bitmap.ConvertToImage();
    // Axis from 40 + 15 over 620 - 40 - 30 = 550 pixels: times 0, 853 and 1706 fall at 55, 329 and 604.
    for (int x : {55, 329, 604}) EXPECT_TRUE(isDark(image, x, h - 1)) << x;
    for (int x : {54, 56, 330, 605}) EXPECT_FALSE(isDark(image, x, h - 1)) << x;
}

} // namespace
} // namespace velyra
