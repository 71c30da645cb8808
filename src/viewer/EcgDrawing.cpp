#include "viewer/EcgDrawing.h"

#include "viewer/EventDisplayText.h"

#include <wx/dc.h>
#include <wx/font.h>
#include <wx/pen.h>
#include <wx/datetime.h>

#include <cmath>

namespace velyra {
namespace {

constexpr int kMargin = 15;
constexpr int kRowSamples = 1707;

wxFont plotFont(float points) {
    return wxFont(static_cast<int>(std::trunc(points)), wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL,
                  wxFONTWEIGHT_NORMAL);
}

wxString elapsed(int seconds) { return wxTimeSpan::Seconds(seconds).Format("%H:%M:%S"); }

} // namespace

void TraceRow::SetRow(int t, const int32_t* buffer, int valid) {
    samples = buffer;
    count = valid;
    hasRow = true;
    startLabel = elapsed(t);
    middleLabel = elapsed(t + 5);
    endLabel = elapsed(t + 10);
}

std::vector<wxString> MakeScaleTexts() {
    std::vector<wxString> texts;
    for (int i = 0; i <= 10; ++i) texts.push_back(wxString::Format("%02.1f", 2.5 - 0.5 * i));
    return texts;
}

void DrawTrace(wxDC& dc, int w, int h, bool printing, float k, const TraceRow& row) {
    dc.SetTextForeground(*wxBLACK);
    const int pw = w - 2 * kMargin;
    const int ph = h - 2 * kMargin;
    const int mid = ph / 2 + kMargin;

    const wxColour grid = printing ? wxColour(255, 154, 154) : wxColour(255, 204, 204);
    const wxPen thick(grid, printing ? 6 : 2, wxPENSTYLE_SOLID);
    const wxPen thin(grid, printing ? 3 : 1, wxPENSTYLE_SOLID);
    const wxPen zero(wxColour(0, 255, 0), printing ? 2 : 1, wxPENSTYLE_SOLID);
    const wxPen trace(*wxBLACK, printing ? 3 : 1, wxPENSTYLE_SOLID);

    for (int i = 0; i <= 100; ++i) {
        const int x = i * pw / 100 + kMargin;
        dc.SetPen(i % 10 == 0 ? thick : thin);
        dc.DrawLine(x, kMargin, x, h - kMargin);
    }
    for (int i = 0; i <= 50; ++i) {
        const int y = i * ph / 50 + kMargin;
        dc.SetPen(i == 25 ? zero : i % 5 == 0 ? thick : thin);
        dc.DrawLine(kMargin, y, w - kMargin, y);
    }
    if (!row.hasRow) return;

    dc.SetPen(trace);
    const int scale = ph * 10000 / 215; // 215 units over the full height
    int px = kMargin, py = mid;
    for (int j = 0; j < row.count; ++j) {
        const int x = j * pw / kRowSamples + kMargin;
        if (x == px && j > 0) continue; // one sample per pixel column
        int y = static_cast<int>(static_cast<long long>(-row.samples[j]) * scale / 10000) + mid;
        if (y > h - kMargin) y = h - kMargin;
        else if (y <= kMargin - 1) y = kMargin;
        if (j > 0) dc.DrawLine(px, py, x, y);
        px = x;
        py = y;
    }

    if (!row.compressionTicks.empty()) {
        dc.SetPen(wxPen(wxColour(200, 0, 120), printing ? 3 : 1, wxPENSTYLE_SOLID));
        for (double t : row.compressionTicks) {
            const int x = static_cast<int>(t * 170.66 * pw / kRowSamples) + kMargin;
            dc.DrawLine(x, kMargin / 4, x, kMargin - 1);
        }
    }

    dc.SetFont(plotFont(7 * k));
    const int e = dc.GetTextExtent(row.endLabel).GetWidth();
    dc.DrawText(row.startLabel, 2, h - 13);
    dc.DrawText(row.middleLabel, pw / 2 - e / 2 + kMargin, h - 13);
    dc.DrawText(row.endLabel, w - 4 - e, h - 13);
}

void DrawScale(wxDC& dc, int w, int h, bool printing, float k, const std::vector<wxString>& texts) {
    dc.SetTextForeground(*wxBLACK);
    dc.SetPen(wxPen(wxColour(255, 0, 0), 1, wxPENSTYLE_SOLID));
    const int c = dc.GetCharWidth();
    const int ph = h - 2 * kMargin;
    const int xl = w - 2 * c;
    const int xs = w - c;

    dc.SetFont(plotFont(7 * k));
    wxCoord tw = 0, th = 0, m = 0, unused = 0;
    dc.GetTextExtent("-8.8", &tw, &th);
    dc.GetTextExtent("-", &m, &unused);
    const int tx = xl - tw - c / 2;
    for (int i = 0; i <= 10 && i < static_cast<int>(texts.size()); ++i) {
        const int y = i * ph / 10 + kMargin;
        dc.DrawLine(i % 2 == 1 ? xl : xs, y, w, y);
        dc.DrawText(texts[i], i <= 5 ? tx + m : tx, y - th / 2);
    }
    if (!printing) {
        dc.SetFont(plotFont(6 * k));
        dc.SetTextForeground(wxColour(255, 0, 0));
        dc.DrawText("mV", tx + 4, 1);
    }
}

void DrawMarkers(wxDC& dc, int w, int h, int left, float k, const std::vector<EventItem>& events) {
    dc.SetTextForeground(*wxBLACK);
    const int x0 = left + kMargin;
    const int pw = w - left - 2 * kMargin;
    dc.SetFont(plotFont(7 * k));
    const int ch = dc.GetCharHeight();
    int base = h - ch - ch / 2;
    if (base < 0) base = 0;
    int e1 = 0, e2 = 0;

    for (const EventItem& event : events) {
        const int x = static_cast<int>(static_cast<long long>(event.time()) * pw / kRowSamples) + x0;
        const wxString text = EventDisplayText(event);
        const int tw = dc.GetTextExtent(text).GetWidth();
        int lx = x - tw / 2;
        if (lx < 0) lx = 0;
        else if (lx + tw > w) lx = w - tw;

        wxColour colour = *wxBLACK;
        if (event.style() == 10) colour = wxColour(255, 0, 0);
        else if (event.style() == 5) colour = wxColour(0, 0, 255);
        dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
        dc.SetTextForeground(colour);

        // Three lines of labels, so neighbouring events do not overwrite each other.
        int y;
        if (e1 < lx) {
            y = base;
            e1 = lx + tw;
        } else if (e2 < lx) {
            y = base - ch + 2;
            e2 = lx + tw;
        } else {
            y = base - 2 * ch + 4;
        }
        dc.DrawText(text, lx, y);
        dc.DrawLine(x, y + ch - 1, x, h);
    }
}

} // namespace velyra
