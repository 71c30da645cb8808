#pragma once

#include "analysis/CaseAnalysis.h"

#include <wx/gdicmn.h>
#include <wx/string.h>

class wxDC;

namespace velyra {

// The whole incident on one line, drawn by the viewer's timeline and the
// printout's summary page alike: the compression rate over time (or "no
// impedance"), the pauses shaded, analyses and shocks marked, and a rhythm band.
struct TimelineLayout {
    wxRect plot;        // the time axis runs across plot.x .. plot.x + plot.width
    wxRect rate;        // the compression-rate graph
    wxRect events;      // analyses and shocks
    wxRect rhythm;      // the rhythm band
    double seconds = 1; // the whole recording
    int xOf(double t) const;
    double secondsAt(int x) const;
};

TimelineLayout LayoutTimeline(wxDC& dc, const wxRect& area, double seconds, float k);
// shownFrom/shownTo: the span the strips show, outlined; negative: none.
void DrawCaseTimeline(wxDC& dc, const wxRect& area, const analysis::CaseAnalysis& review, float k,
                      double shownFrom = -1, double shownTo = -1);

// The compressions per minute in each 10-second bin that holds compressions.
std::vector<std::pair<double, double>> CompressionRateBins(const analysis::CaseAnalysis& review, double binSeconds);


// The review's figures as lines of text, for the summary panel and the printout.
std::vector<wxString> CaseSummaryLines(const analysis::CaseAnalysis& review);

} // namespace velyra
