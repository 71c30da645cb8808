#include "viewer/EcgPrintout.h"

#include "events/EcgDisplayCache.h"
#include "events/EventTimeText.h"
#include "events/Incident.h"
#include "viewer/CaseTimelineDrawing.h"
#include "viewer/EventDisplayText.h"

#include <wx/dc.h>
#include <wx/intl.h>

#include <cmath>

namespace velyra {

EcgPrintout::EcgPrintout(wxWindow* viewer, const Incident& incident, const RecordEntry& entry, const wxString& title,
                         const analysis::CaseAnalysis* review)
    : wxPrintout(title),
      viewer_(viewer),
      incident_(incident),
      entry_(entry),
      font_(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL),
      rows_(incident),
      scaleTexts_(MakeScaleTexts()),
      review_(review) {
    for (auto& buffer : buffers_) buffer.assign(EcgRowSource::kRowCapacity, 0);
}

bool EcgPrintout::OnBeginDocument(int startPage, int endPage) {
    return wxPrintout::OnBeginDocument(startPage, endPage);
}

EcgPrintout::Measures EcgPrintout::measure() const {
    Measures m;
    int ppiScreenX = 96, ppiScreenY = 96, ppiPrinterX = 96, ppiPrinterY = 96;
    GetPPIScreen(&ppiScreenX, &ppiScreenY);
    GetPPIPrinter(&ppiPrinterX, &ppiPrinterY);
    int wMM = 1, hMM = 1;
    GetPageSizeMM(&wMM, &hMM);
    GetPageSizePixels(&m.wPx, &m.hPx);
    int dcW = m.wPx, dcH = m.hPx;
    if (GetDC()) GetDC()->GetSize(&dcW, &dcH);
    if (ppiScreenX <= 0) ppiScreenX = 96;
    if (wMM <= 0) wMM = 1;
    if (hMM <= 0) hMM = 1;
    m.k = static_cast<float>(ppiPrinterX) / static_cast<float>(ppiScreenX) * 0.96f;
    m.s = m.wPx > 0 ? static_cast<float>(dcW) / static_cast<float>(m.wPx) : 1.0f;
    m.m5 = m.hPx * 5 / hMM;
    m.m10v = m.hPx * 10 / hMM;
    m.m10h = m.wPx * 10 / wMM;
    m.x0 = m.m10h + m.m5;
    m.y0 = m.m10v + m.m5;
    m.W = m.wPx - 2 * m.m5 - 2 * m.m10h;
    m.H = m.hPx - 2 * m.m5 - 2 * m.m10v;
    return m;
}

void EcgPrintout::setFontPoints(wxDC& dc, float points) {
    font_.SetPointSize(std::max(1, static_cast<int>(std::trunc(points))));
    dc.SetFont(font_);
}

void EcgPrintout::prepareRows(int firstSecond) {
    for (int i = 0; i < 4; ++i) {
        const int t = firstSecond + 10 * i;
        const int count = rows_.ReadRow(t, buffers_[i]);
        traces_[i].SetRow(t, buffers_[i].data(), count);
        traces_[i].compressionTicks = CompressionsInRow(review_, t);
        markers_[i].clear();
        rows_.RowEvents(t, markers_[i]);
    }
}

void EcgPrintout::OnPreparePrinting() {
    rowCount_ = rows_.RowCount();
    tracePages_ = (rowCount_ - 1) / 4 + 1;
    prepareRows(0);

    const Measures m = measure();
    int ch = 1;
    if (wxDC* dc = GetDC()) {
        dc->SetUserScale(m.s, m.s);
        setFontPoints(*dc, 10 * m.k);
        ch = std::max(1, static_cast<int>(dc->GetCharHeight()));
    }
    // A page too small for one line would divide by zero below.
    linesPerPage_ = std::max(1, (m.hPx - 2 * m.m5 - 2 * m.m10v) / ch);
    textPages_ = (static_cast<int>(incident_.events().size()) + kHeaderLines) / linesPerPage_ + 1;
    totalPages_ = textPages_ + kSummaryPages + tracePages_;
    if (!review_) {
        ownReview_ = std::make_unique<analysis::CaseAnalysis>(analysis::analyseIncident(incident_));
        review_ = ownReview_.get();
    }
}

void EcgPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) {
    *minPage = 1;
    *maxPage = totalPages_;
    *pageFrom = 1;
    *pageTo = totalPages_;
}

bool EcgPrintout::HasPage(int page) { return page <= totalPages_; }

bool EcgPrintout::OnPrintPage(int page) {
    wxDC* dc = GetDC();
    if (!dc) return false;
    const Measures m = measure();
    dc->SetUserScale(m.s, m.s);
    dc->SetDeviceOrigin(0, 0);
    if (page <= textPages_) printTextPage(*dc, m, page);
    else if (page <= textPages_ + kSummaryPages) printSummaryPage(*dc, m);
    else printTracePage(*dc, m, page);
    printFooter(*dc, m, page);
    return true;
}

void EcgPrintout::printTextPage(wxDC& dc, const Measures& m, int page) {
    setFontPoints(dc, 10 * m.k);
    dc.SetTextForeground(*wxBLACK);
    const int ch = dc.GetCharHeight();
    int t = 0;
    auto line = [&](const wxString& text) { dc.DrawText(text, m.x0, m.y0 + t++ * ch); };

    const auto& events = incident_.events();
    std::size_t next = 0;
    if (page == 1) {
        line(_("Record : ") + entry_.recordName);
        line(_("Surname : ") + entry_.surname);
        line(_("Forename : ") + entry_.forename);
        line(_("Date of Birth : ") + entry_.dateOfBirth);
        line(_("Patient ID : ") + entry_.patientId);
        line(_("Event Date and Time : ") + entry_.eventDateTime);
        ++t;
        line(_("Channel Info : ") + _("Brennix Quorvane ECG Trace (mV)"));
        line(_("Low pass cut off (Hz) : 20.0  High pass cut off (Hz) : 1.0"));
        line(_("Baseline adjustment : 0"));
        ++t;
        line(_("Event list :-"));
        ++t;
    } else {
        next = static_cast<std::size_t>((page - 1) * linesPerPage_ - kHeaderLines);
    }
    for (; next < events.size() && t < linesPerPage_; ++next)
        line("(" + EventTimeText(events[next].time(), kEcgSampleRate, true) + ")  " + EventDisplayText(events[next]));
}

void EcgPrintout::printSummaryPage(wxDC& dc, const Measures& m) {
    setFontPoints(dc, 12 * m.k);
    dc.SetTextForeground(*wxBLACK);
    int y = m.y0;
    dc.DrawText(_("CPR and rhythm summary"), m.x0, y);
    y += dc.GetCharHeight() * 2;
    if (!review_) return;
    // The timeline across the content width, a fifth of the page high.
    const wxRect area(m.x0, y, m.W, m.H / 5);
    DrawCaseTimeline(dc, area, *review_, m.k);
    y = area.GetBottom() + m.m5;
    setFontPoints(dc, 10 * m.k);
    dc.SetTextForeground(*wxBLACK);
    const int ch = dc.GetCharHeight();
    for (const wxString& line : CaseSummaryLines(*review_)) {
        // Long lines break at spaces within the content width.
        wxString rest = line;
        while (!rest.empty() && y + ch <= m.y0 + m.H) {
            std::size_t cut = rest.length();
            while (dc.GetTextExtent(rest.Left(cut)).GetWidth() > m.W) {
                const std::size_t space = rest.Left(cut).find_last_of(' ');
                if (space == wxString::npos || space == 0) break;
                cut = space;
            }
            dc.DrawText(rest.Left(cut), m.x0, y);
            rest = rest.Mid(cut).Trim(false);
            y += ch;
        }
    }
}

void EcgPrintout::printTracePage(wxDC& dc, const Measures& m, int page) {
    const int n = page - textPages_ - kSummaryPages - 1;
    prepareRows(40 * n);
    int rows = 4;
    if (page == totalPages_ && rowCount_ % 4 != 0) rows = rowCount_ % 4;

    setFontPoints(dc, 7 * m.k);
    const int J = 7 * dc.GetCharWidth();
    const int Lh = static_cast<int>(std::trunc(3.5 * dc.GetCharHeight()));
    const int M = (m.H - 3 * m.m5 - 4 * Lh) / 4;
    for (int r = 0; r < rows; ++r) {
        const int yr = m.y0 + r * (Lh + M + m.m5);
        const int ox = static_cast<int>(std::trunc(m.x0 * m.s));
        const int oy = static_cast<int>(std::trunc(yr * m.s));
        dc.SetDeviceOrigin(ox, oy);
        DrawMarkers(dc, m.W, Lh, J, m.k, markers_[r]);
        const int traceY = oy + static_cast<int>(std::trunc(Lh * m.s));
        dc.SetDeviceOrigin(ox, traceY);
        DrawScale(dc, J, M, true, m.k, scaleTexts_);
        dc.SetDeviceOrigin(static_cast<int>(std::trunc(m.x0 * m.s + J * m.s)), traceY);
        DrawTrace(dc, m.W - J, M, true, m.k, traces_[r]);
    }
}

void EcgPrintout::printFooter(wxDC& dc, const Measures& m, int page) {
    dc.SetDeviceOrigin(0, 0);
    setFontPoints(dc, 8 * m.k);
    dc.SetTextForeground(*wxBLACK);
    const wxString number = wxString::Format(_("Page %d of %d"), page, totalPages_);
    wxCoord tw = 0, th = 0;
    dc.GetTextExtent(number, &tw, &th);
    dc.DrawText(number, (m.wPx - 2 * m.m5 - tw) / 2 + m.m5, m.hPx - m.m5 - th);
    dc.GetTextExtent(GetTitle(), &tw, &th);
    dc.DrawText(GetTitle(), m.wPx - m.m5 - tw, m.m5);
}

} // namespace velyra
