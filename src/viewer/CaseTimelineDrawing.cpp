#include "viewer/CaseTimelineDrawing.h"

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/intl.h>
#include <wx/pen.h>

#include <algorithm>
#include <cmath>

namespace velyra {
namespace {

using namespace analysis;

const wxColour kPauseShade(255, 224, 224);
const wxColour kRateLine(0, 90, 200);
const wxColour kTargetBand(220, 240, 220);
const wxColour kShockColour(220, 0, 0);
const wxColour kAnalysisColour(0, 0, 255);

wxColour rhythmColour(RhythmLabel label) {
    switch (label) {
    case RhythmLabel::Organised: return wxColour(60, 170, 60);
    case RhythmLabel::Fibrillation: return wxColour(220, 60, 60);
    case RhythmLabel::Asystole: return wxColour(130, 130, 130);
    case RhythmLabel::Compressions: return wxColour(170, 200, 240);
    }
    return *wxWHITE;
}

wxString clock(double seconds) {
    const int s = static_cast<int>(std::lround(seconds));
    return wxString::Format("%d:%02d", s / 60, s % 60);
}

wxString secondsText(const std::optional<double>& v) {
    return v ? wxString::Format(_("%.1f s"), *v) : wxString("-");
}

// The rate graph's scale: what a compression rate can be.
constexpr double kRateBottom = 60.0, kRateTop = 160.0;

} // namespace

int TimelineLayout::xOf(double t) const {
    return plot.x + static_cast<int>(std::lround(std::clamp(t / seconds, 0.0, 1.0) * (plot.width - 1)));
}

double TimelineLayout::secondsAt(int x) const {
    if (plot.width <= 1) return 0;
    return std::clamp(double(x - plot.x) / (plot.width - 1), 0.0, 1.0) * seconds;
}

TimelineLayout LayoutTimeline(wxDC& dc, const wxRect& area, double seconds, float k) {
    dc.SetFont(wxFont(std::max(1, static_cast<int>(7 * k)), wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    const int ch = dc.GetCharHeight();
    const int labels = dc.GetTextExtent("000").GetWidth() + ch / 2;
    TimelineLayout l;
    l.seconds = seconds > 0 ? seconds : 1;
    l.plot = wxRect(area.x + labels, area.y, std::max(2, area.width - labels - ch / 2), area.height - ch - 2);
    const int bandHeight = std::max(4, l.plot.height / 6);
    const int eventHeight = std::max(ch, l.plot.height / 5);
    l.rhythm = wxRect(l.plot.x, l.plot.GetBottom() - bandHeight + 1, l.plot.width, bandHeight);
    l.events = wxRect(l.plot.x, l.rhythm.y - eventHeight - 1, l.plot.width, eventHeight);
    l.rate = wxRect(l.plot.x, l.plot.y, l.plot.width, std::max(2, l.events.y - l.plot.y - 1));
    return l;
}

std::vector<std::pair<double, double>> CompressionRateBins(const CaseAnalysis& r, double bin) {
    std::vector<std::pair<double, double>> bins;
    if (r.compressions.empty() || bin <= 0) return bins;
    const int count = static_cast<int>(r.durationSeconds / bin) + 1;
    std::vector<std::vector<double>> rates(count);
    for (std::size_t i = 1; i < r.compressions.size(); ++i) {
        const double gap = r.compressions[i] - r.compressions[i - 1];
        const int b = static_cast<int>(r.compressions[i] / bin);
        if (gap > 0 && gap <= 2.0 && b >= 0 && b < count) rates[b].push_back(60.0 / gap);
    }
    for (int b = 0; b < count; ++b) {
        if (rates[b].size() < 2) continue;
        std::sort(rates[b].begin(), rates[b].end());
        bins.push_back({b * bin, rates[b][rates[b].size() / 2]});
    }
    return bins;
}

void DrawCaseTimeline(wxDC& dc, const wxRect& area, const CaseAnalysis& r, float k, double shownFrom, double shownTo) {
    const TimelineLayout l = LayoutTimeline(dc, area, r.durationSeconds, k);
    const int ch = dc.GetCharHeight();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(*wxWHITE));
    dc.DrawRectangle(l.plot);

    // Pauses shaded over the whole height.
    dc.SetBrush(wxBrush(kPauseShade));
    for (const Pause& p : r.pauses) {
        const int x0 = l.xOf(p.start), x1 = std::max(x0 + 1, l.xOf(p.end));
        dc.DrawRectangle(x0, l.plot.y, x1 - x0, l.rhythm.y - l.plot.y);
    }

    // Compression rate, with the 100-120/min target band.
    dc.SetTextForeground(*wxBLACK);
    const auto yOfRate = [&](double rate) {
        const double share = std::clamp((rate - kRateBottom) / (kRateTop - kRateBottom), 0.0, 1.0);
        return l.rate.GetBottom() - static_cast<int>(std::lround(share * (l.rate.height - 1)));
    };
    if (r.impedance) {
        dc.SetBrush(wxBrush(kTargetBand));
        dc.DrawRectangle(l.rate.x, yOfRate(120), l.rate.width, std::max(1, yOfRate(100) - yOfRate(120)));
        for (double mark : {100.0, 120.0}) {
            const wxString text = wxString::Format("%.0f", mark);
            const wxSize size = dc.GetTextExtent(text);
            dc.DrawText(text, l.plot.x - size.x - ch / 4, yOfRate(mark) - size.y / 2);
        }
        dc.SetPen(wxPen(kRateLine, std::max(1, static_cast<int>(2 * k))));
        const double bin = 10.0;
        int px = -1, py = 0;
        double last = -1e9;
        for (const auto& [start, rate] : CompressionRateBins(r, bin)) {
            const int x = l.xOf(start + bin / 2), y = yOfRate(rate);
            if (px >= 0 && start - last <= bin + 1e-6) dc.DrawLine(px, py, x, y);
            else dc.DrawLine(x, y, x + 1, y);
            px = x;
            py = y;
            last = start;
        }
    } else {
        // The prompted CPR periods at least show where compressions were asked for.
        dc.SetBrush(wxBrush(rhythmColour(RhythmLabel::Compressions)));
        for (const CprPeriod& p : r.cprPeriods) {
            const int x0 = l.xOf(p.start), x1 = std::max(x0 + 1, l.xOf(p.end.value_or(r.durationSeconds)));
            dc.DrawRectangle(x0, l.rate.y + l.rate.height / 3, x1 - x0, l.rate.height / 3);
        }
        const wxString text = _("no impedance");
        const wxSize size = dc.GetTextExtent(text);
        dc.SetTextForeground(wxColour(110, 110, 110));
        dc.DrawText(text, l.rate.x + (l.rate.width - size.x) / 2, l.rate.y + (l.rate.height - size.y) / 2);
        dc.SetTextForeground(*wxBLACK);
    }

    // Analyses as blue spans, shocks as red lines with their number.
    dc.SetBrush(wxBrush(wxColour(200, 210, 255)));
    dc.SetPen(wxPen(kAnalysisColour, 1));
    for (const AnalysisReview& a : r.analyses) {
        const int x0 = l.xOf(a.time), x1 = std::max(x0 + 2, l.xOf(a.time + a.seconds.value_or(1.0)));
        dc.DrawRectangle(x0, l.events.y + l.events.height / 2, x1 - x0, l.events.height / 2);
    }
    dc.SetTextForeground(kShockColour);
    for (const ShockReview& s : r.shocks) {
        const int x = l.xOf(s.time);
        dc.SetPen(wxPen(kShockColour, std::max(1, static_cast<int>(2 * k))));
        dc.DrawLine(x, l.plot.y, x, l.rhythm.GetBottom() + 1);
        dc.DrawText(wxString::Format("%d", s.number), x + 2, l.events.y);
    }
    dc.SetTextForeground(*wxBLACK);

    // The rhythm band.
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (const RhythmWindow& w : r.rhythm) {
        dc.SetBrush(wxBrush(rhythmColour(w.label)));
        const int x0 = l.xOf(w.start), x1 = std::max(x0 + 1, l.xOf(w.end));
        dc.DrawRectangle(x0, l.rhythm.y, x1 - x0, l.rhythm.height);
    }

    // Frame, the span the strips show, and the time axis.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(wxColour(120, 120, 120), 1));
    dc.DrawRectangle(l.plot);
    if (shownFrom >= 0 && shownTo > shownFrom) {
        dc.SetPen(wxPen(*wxBLACK, std::max(1, static_cast<int>(2 * k))));
        const int x0 = l.xOf(shownFrom), x1 = std::max(x0 + 2, l.xOf(shownTo));
        dc.DrawRectangle(x0, l.plot.y, x1 - x0, l.plot.height);
    }
    const double steps[] = {10, 30, 60, 120, 300, 600, 900, 1800, 3600};
    const int labelWidth = dc.GetTextExtent("00:00").GetWidth() * 2;
    double step = steps[0];
    for (double s : steps) {
        step = s;
        if (l.plot.width * s / l.seconds >= labelWidth) break;
    }
    dc.SetPen(wxPen(wxColour(120, 120, 120), 1));
    for (double t = 0; t <= l.seconds + 1e-6; t += step) {
        const int x = l.xOf(t);
        dc.DrawLine(x, l.plot.GetBottom(), x, l.plot.GetBottom() + ch / 3);
        const wxString text = clock(t);
        const int w = dc.GetTextExtent(text).GetWidth();
        dc.DrawText(text, std::clamp(x - w / 2, area.x, area.GetRight() - w), l.plot.GetBottom() + 2);
    }
}

std::vector<wxString> CaseSummaryLines(const CaseAnalysis& r) {
    std::vector<wxString> lines;
    const CprSummary& s = r.summary;
    if (r.impedance) {
        lines.push_back(wxString::Format(_("Compressions: %d"), s.count));
        lines.push_back(_("Compression fraction: ") +
                        (s.ccf ? wxString::Format("%.0f %%", *s.ccf * 100) : wxString("-")));
        lines.push_back(_("Median rate: ") +
                        (s.medianRate ? wxString::Format(_("%.0f /min"), *s.medianRate) : wxString("-")));
        lines.push_back(_("Rate 100-120/min: ") +
                        (s.inTarget ? wxString::Format("%.0f %%", *s.inTarget * 100) : wxString("-")));
        lines.push_back(_("Compressions per minute: ") +
                        (s.compressionsPerMinute ? wxString::Format("%.0f", *s.compressionsPerMinute) : wxString("-")));
        double longest = 0;
        for (const Pause& p : r.pauses) longest = std::max(longest, p.seconds());
        lines.push_back(wxString::Format(_("Pauses over 2 s: %d"), static_cast<int>(r.pauses.size())) +
                        (r.pauses.empty() ? wxString() : wxString::Format(_(", longest %.1f s"), longest)));
    } else {
        lines.push_back(_("No impedance recorded: compressions cannot be measured."));
    }
    for (const ShockReview& x : r.shocks) {
        wxString line = wxString::Format(_("Shock %d (%s) at %.1f s"), x.number, wxString::FromUTF8(x.energy.c_str()), x.time);
        if (r.impedance)
            line += wxString::Format(_(": pre-shock pause %s, post-shock pause %s"), secondsText(x.preShockPause),
                                     secondsText(x.postShockPause));
        if (x.amsa && x.dominantFrequency)
            line += wxString::Format(_("; before it AMSA %.1f mV*Hz, dominant frequency %.1f Hz"), *x.amsa,
                                     *x.dominantFrequency);
        lines.push_back(line);
    }
    lines.push_back(_("Pads on: ") + secondsText(r.times.padsOn));
    lines.push_back(_("First analysis: ") + secondsText(r.times.firstAnalysis));
    lines.push_back(_("First shock: ") + secondsText(r.times.firstShock));
    if (r.impedance) lines.push_back(_("First compression: ") + secondsText(r.times.firstCompression));
    if (r.impedance) lines.push_back(_("Rhythm windows with compressions are not classified."));
    else lines.push_back(_("Without impedance, the rhythm is not classified during the prompted CPR periods."));
    return lines;
}

} // namespace velyra
