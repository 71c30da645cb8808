#pragma once

#include "storage/RecordEntry.h"
#include "viewer/EcgDrawing.h"
#include "viewer/EcgRowSource.h"

#include <wx/font.h>
#include <wx/print.h>

#include <array>

namespace velyra {

class Incident;

// One incident on paper: text pages with the patient details and the event
// list, then trace pages of four 10-second rows drawn as on screen.
class EcgPrintout : public wxPrintout {
public:
    EcgPrintout(wxWindow* viewer, const Incident& incident, const RecordEntry& entry, const wxString& title);

    bool OnBeginDocument(int startPage, int endPage) override;
    void OnPreparePrinting() override;
    bool HasPage(int page) override;
    bool OnPrintPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;

    int textPages() const { return textPages_; }
    int tracePages() const { return tracePages_; }
    int linesPerPage() const { return linesPerPage_; }
    // Header lines before the events on the first page.
    static constexpr int kHeaderLines = 13;

private:
    struct Measures {
        float k = 1, s = 1;
        int wPx = 0, hPx = 0, m5 = 0, m10v = 0, m10h = 0, x0 = 0, y0 = 0, W = 0, H = 0;
    };
    Measures measure() const;
    void prepareRows(int firstSecond);
    void printTextPage(wxDC& dc, const Measures& m, int page);
    void printTracePage(wxDC& dc, const Measures& m, int page);
    void printFooter(wxDC& dc, const Measures& m, int page);
    void setFontPoints(wxDC& dc, float points);

    wxWindow* viewer_;
    const Incident& incident_;
    RecordEntry entry_;
    wxFont font_;
    EcgRowSource rows_;
    std::array<EcgRowSource::RowBuffer, 4> buffers_;
    std::array<TraceRow, 4> traces_;
    std::array<std::vector<EventItem>, 4> markers_;
    std::vector<wxString> scaleTexts_;
    int rowCount_ = 1;
    int tracePages_ = 1;
    int linesPerPage_ = 1;
    int textPages_ = 1;
    int totalPages_ = 2;
};

} // namespace velyra
