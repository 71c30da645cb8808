#include "viewer/EcgPrintout.h"

#include "events/EcgDisplayCache.h"
#include "events/EventTimeText.h"
#include "events/Incident.h"
#include "viewer/CaseTimelineDrawing.h"
#include "viewer/EventDisplayText.h"
#include "viewer/WxReportCanvas.h"
#include "export/ReportText.h"
#include "export/StripSources.h"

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
      review_(review) {}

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

void EcgPrintout::OnPreparePrinting() {
    rowCount_ = rows_.RowCount();
    tracePages_ = (rowCount_ - 1) / 4 + 1;
    if (ecg_.empty()) {
        ecg_ = rows_.ReadMillivolts();
        events_ = stripEvents(incident_);
        transients_ = startupTransients(incident_);
    }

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
    int rows = 4;
    if (page == totalPages_ && rowCount_ % 4 != 0) rows = rowCount_ % 4;

    int wMM = 1, hMM = 1;
    GetPageSizeMM(&wMM, &hMM);
    const double ppm = static_cast<double>(m.wPx) / std::max(1, wMM);
    WxReportCanvas canvas(dc, ppm);
    const double left = m.x0 / ppm, top = m.y0 / ppm, width = m.W / ppm;

    // Who and what, and the scale, on every strip page.
    std::string who = std::string((_("Record : ") + entry_.recordName).utf8_str());
    const wxString patient = wxString(entry_.surname + ", " + entry_.forename).Trim().Trim(false);
    if (patient != ",") who += "   " + std::string((_("Patient : ") + patient).utf8_str());
    if (!entry_.patientId.empty()) who += "   " + std::string((_("Patient ID : ") + entry_.patientId).utf8_str());
    canvas.setColour({0, 0, 0});
    const std::string scaleText = std::string(wxString::Format(_("%s mm/s  %s mm/mV"), "12.5", "10").utf8_str());
    const double whoRoom = width - canvas.textWidth(scaleText, 9, false) - 6;
    canvas.text(left, top, fittedText(canvas, visibleControls(who), whoRoom, 9, true), 9, true, ReportCanvas::Align::Left);
    canvas.text(left + width, top, scaleText, 9, false, ReportCanvas::Align::Right);

    StripLayout l;
    l.width = 10 * kMmPerSecond;
    l.x = left + (width - l.width) / 2 + 4; // the calibration pulse keeps the left
    l.mmPerSecond = kMmPerSecond;
    l.mmPerMillivolt = kMmPerMillivolt;
    l.topMillivolts = 2;
    l.fineSeconds = 1 / kMmPerSecond;
    l.coarseSeconds = 5 / kMmPerSecond;
    l.fineMillivolts = 1 / kMmPerMillivolt;
    l.coarseMillivolts = 5 / kMmPerMillivolt;
    l.labelBand = 9;
    l.labelPoints = 6.5;
    l.resolution = 1 / ppm;
    StripContent content;
    content.ecg = ecg_.data();
    content.count = static_cast<long>(ecg_.size());
    content.events = &events_;
    content.calipers = &calipers_;
    content.blanked = transients_;
    if (review_) {
        content.compressions = &review_->compressions;
        content.beats = &review_->beats;
    }
    const double rowHeight = l.labelBand + l.gridHeight() + 4 + 5;
    for (int r = 0; r < rows; ++r) {
        l.firstSecond = 40.0 * n + 10.0 * r;
        l.y = top + 6 + r * rowHeight + l.labelBand;
        drawEcgStrip(canvas, l, content);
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
