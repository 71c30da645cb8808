#pragma once

#include "analysis/CaseAnalysis.h"
#include "storage/RecordEntry.h"
#include "export/EcgStrip.h"
#include "viewer/EcgRowSource.h"

#include <wx/font.h>
#include <wx/print.h>

#include <array>
#include <memory>

namespace velyra {

class Incident;

// One incident on paper: text pages with the patient details and the event
// list, a page with the CPR and rhythm summary and the case timeline, then
// strip pages of four 10-second rows at 12.5 mm/s and 10 mm/mV, drawn by the
// strip routine the screen and the case report use.
class EcgPrintout : public wxPrintout {
public:
    // review: the viewer's review of the incident; without one the printout
    // makes its own when it prepares.
    EcgPrintout(wxWindow* viewer, const Incident& incident, const RecordEntry& entry, const wxString& title,
                const analysis::CaseAnalysis* review = nullptr);

    bool OnBeginDocument(int startPage, int endPage) override;
    void OnPreparePrinting() override;
    bool HasPage(int page) override;
    bool OnPrintPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;

    int textPages() const { return textPages_; }
    static constexpr int kSummaryPages = 1;
    int tracePages() const { return tracePages_; }
    int linesPerPage() const { return linesPerPage_; }
    // The viewer's calipers, printed where their strips are.
    void SetCalipers(std::vector<Caliper> calipers) { calipers_ = std::move(calipers); }
    static constexpr double kMmPerSecond = 12.5, kMmPerMillivolt = 10;
    // Header lines before the events on the first page.
    static constexpr int kHeaderLines = 13;

private:
    struct Measures {
        float k = 1, s = 1;
        int wPx = 0, hPx = 0, m5 = 0, m10v = 0, m10h = 0, x0 = 0, y0 = 0, W = 0, H = 0;
    };
    Measures measure() const;
    void printTextPage(wxDC& dc, const Measures& m, int page);
    void printSummaryPage(wxDC& dc, const Measures& m);
    void printTracePage(wxDC& dc, const Measures& m, int page);
    void printFooter(wxDC& dc, const Measures& m, int page);
    void setFontPoints(wxDC& dc, float points);

    wxWindow* viewer_;
    const Incident& incident_;
    RecordEntry entry_;
    wxFont font_;
    EcgRowSource rows_;
    std::vector<float> ecg_;
    std::vector<StripEvent> events_;
    std::vector<Caliper> calipers_;
    std::vector<std::pair<double, double>> transients_;
    int rowCount_ = 1;
    int tracePages_ = 1;
    int linesPerPage_ = 1;
    int textPages_ = 1;
    int totalPages_ = 3;
    const analysis::CaseAnalysis* review_;
    std::unique_ptr<analysis::CaseAnalysis> ownReview_;
};

} // namespace velyra
