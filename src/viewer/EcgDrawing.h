#pragma once

#include "events/EventItem.h"

#include <wx/string.h>

#include <cstdint>
#include <vector>

class wxDC;

namespace velyra {

// What a trace row shows: the screen panels and the printout hold one each
// and draw it with the same routines.
struct TraceRow {
    const int32_t* samples = nullptr; // none until the first SetRow
    int count = 0;
    bool hasRow = false;
    wxString startLabel, middleLabel, endLabel;
    // Compressions found on the impedance, in seconds from the row start:
    // ticks above the grid. Empty without impedance or before the review.
    std::vector<double> compressionTicks;

    // Samples stay owned by the caller; labels are the elapsed times t, t+5, t+10.
    void SetRow(int t, const int32_t* buffer, int valid);
};

// The eleven millivolt texts of the scale, 2.5 down to -2.5.
std::vector<wxString> MakeScaleTexts();

// k scales the fonts (1 on screen, the printer's factor on paper).
void DrawTrace(wxDC& dc, int w, int h, bool printing, float k, const TraceRow& row);
void DrawScale(wxDC& dc, int w, int h, bool printing, float k, const std::vector<wxString>& texts);
// Events carry their offset from the row start; left is the scale's width.
void DrawMarkers(wxDC& dc, int w, int h, int left, float k, const std::vector<EventItem>& events);

} // namespace velyra
