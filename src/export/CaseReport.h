#pragma once

#include "export/CaseSummary.h"
#include "export/EcgStrip.h"
#include "export/PaperSize.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velyra {

struct ExportRecord;
class ReportCanvas;

// The case report of one record, laid out once and drawn page by page on
// any canvas: portrait pages with the summary, the CPR section and the event
// list, then landscape pages of calibrated 10-second strips (25 mm/s,
// 10 mm/mV, 1 mm and 5 mm grid) around every analysis and every shock. Each
// page ends in a footer with its number, the program version and the SHA-256
// of the record's files. The record must outlive the report.
class CaseReport {
public:
    CaseReport(const ExportRecord& record, PaperSize paper);

    int pageCount() const { return textPages_ + stripPages_; }
    // Pages count from 1; the size is the page's own, landscape for strips.
    bool isStripPage(int page) const { return page > textPages_; }
    double pageWidth(int page) const { return isStripPage(page) ? paper_.height : paper_.width; }
    double pageHeight(int page) const { return isStripPage(page) ? paper_.width : paper_.height; }
    void drawPage(ReportCanvas& canvas, int page) const;

    int stripCount() const { return static_cast<int>(strips_.size()); }
    static constexpr int kStripsPerPage = 3;

private:
    enum class LineKind { Title, Heading, Field, Event, Note, Gap };
    struct Line {
        LineKind kind;
        std::string left, right;
    };
    struct Strip {
        int32_t centre = 0;
        std::string title;
    };

    void buildLines();
    void buildStrips();
    static double lineHeight(LineKind kind);
    void drawTextPage(ReportCanvas& canvas, int page) const;
    void drawStripPage(ReportCanvas& canvas, int page) const;
    void drawStrip(ReportCanvas& canvas, double x, double y, const Strip& strip) const;
    void drawFooter(ReportCanvas& canvas, int page) const;
    double footerHeight() const;

    const ExportRecord& record_;
    PaperSize paper_;
    CaseSummary summary_;
    std::vector<Line> lines_;
    std::vector<std::size_t> pageStarts_; // first line of each text page
    std::vector<Strip> strips_;
    std::vector<float> ecgMillivolts_;
    std::vector<StripEvent> events_;
    std::vector<std::pair<double, double>> transients_;
    std::vector<std::pair<std::string, std::string>> digests_; // file name, SHA-256
    int textPages_ = 1;
    int stripPages_ = 0;
};

} // namespace velyra
