/*
 * Lays out one record's case report in the constructor and then draws it page by page on request.
 * The constructor gathers the event-log summary, the ECG in millivolts, strip events, start-up
 * transients and a SHA-256 per file. It then builds the text lines and the strip list and splits
 * the lines into portrait pages by their heights. drawPage sends a page number to drawTextPage or
 * drawStripPage and then adds the footer. Text pages come first and strip pages follow, each strip
 * page holding at most kStripsPerPage strips. All lengths are millimetres.
 */
#include "export/CaseReport.h"

#include "events/EcgDisplayCache.h"
#include "events/EventTimeText.h"
#include "events/Incident.h"
#include "export/CprFigures.h"
#include "export/EventText.h"
#include "export/ExportRecord.h"
#include "security/Sha256.h"
#include "export/EcgStrip.h"
#include "export/StripSources.h"
#include "export/ReportCanvas.h"
#include "export/ReportText.h"
#include "export/TextFormat.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include <algorithm>
#include <cmath>

namespace velyra {
namespace {

using Colour = ReportCanvas::Colour;
using Align = ReportCanvas::Align;

constexpr double kMargin = 18;         // portrait pages
constexpr double kStripMarginTop = 10; // landscape pages
constexpr double kMmPerSecond = 25;
constexpr double kMmPerMillivolt = 10;
constexpr double kStripSeconds = 10;
// Ten seconds at 25 mm/s gives a 250 mm trace, which fits only across a landscape page.
constexpr double kStripWidth = kStripSeconds * kMmPerSecond; // 250 mm
// At 10 mm/mV, 40 mm spans 4 mV, centred on zero.
constexpr double kGridHeight = 40;                           // -2 to +2 mV
constexpr double kStripTitle = 5, kStripMarkers = 8, kStripTimes = 4;
// 5 + 8 + 40 + 4 = 57 mm per strip. With 2 mm between strips, three strips reach 10 + 3 × 59 = 187
// mm down the page.
constexpr double kStripHeight = kStripTitle + kStripMarkers + kGridHeight + kStripTimes;
// Height of one footer row; footerHeight multiplies it by the number of rows.
constexpr double kFooterLine = 2.6;

const Colour kBlack{0, 0, 0};
const Colour kGrey{90, 90, 90};

std::string u8(const wxString& text) { return std::string(text.utf8_str()); }
// What a user typed or a file brought: shown with its hidden characters made visible.
std::string shownName(const wxString& text) { return visibleControls(u8(text)); }
// Formats a time in samples as text, using the ECG sample rate.
std::string timeText(int32_t samples) { return u8(EventTimeText(samples, kEcgSampleRate, true)); }

// A negative time is the summary's mark for an event that never happened and is shown as "-".
std::string orDash(int32_t samples) { return samples < 0 ? std::string("-") : timeText(samples); }

// Turns the summary's fixed outcome strings into translated text. Any other value, the empty
// outcome included, reads "no decision recorded".
std::string outcomeText(const std::string& outcome) {
    if (outcome == "shock advised") return u8(_("shock advised"));
    if (outcome == "no shock advised") return u8(_("no shock advised"));
    if (outcome == "interrupted") return u8(_("interrupted"));
    return u8(_("no decision recorded"));
}

} // namespace

CaseReport::CaseReport(const ExportRecord& record, PaperSize paper)
    : record_(record), paper_(paper), summary_(summariseCase(record)) {
    // The ECG, strip events and transients are copied once here, so that drawing each strip page
    // reads only members.
    ecgMillivolts_ = rawMillivolts(record.incident->ecg());
    events_ = stripEvents(*record.incident);
    transients_ = startupTransients(*record.incident);
    // Each file gets one footer row. An empty digest is shown as "-" when drawn.
    for (const wxString& file : record.files)
        digests_.emplace_back(u8(wxFileName(file).GetFullName()), Sha256HexOfFile(file));
    buildLines();
    buildStrips();

    // Text pages: as many lines as fit above the footer.
    const double bottom = paper_.height - kMargin - footerHeight();
    pageStarts_.push_back(0);
    double y = kMargin;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const double h = lineHeight(lines_[i].kind);
        // A line that would cross the footer starts a new page, unless it is already the page's
        // first line. An oversized line therefore stands alone instead of looping. On 297 mm paper
        // with one file, the bottom is 297 − 18 − 7.8 = 271.2 mm.
        if (y + h > bottom && i > pageStarts_.back()) {
            pageStarts_.push_back(i);
            y = kMargin;
        }
        y += h;
    }
    textPages_ = static_cast<int>(pageStarts_.size());
    // Rounds up: 7 strips give (7 + 2) / 3 = 3 pages, and no strips give none.
    stripPages_ = (static_cast<int>(strips_.size()) + kStripsPerPage - 1) / kStripsPerPage;
}

// Heights in millimetres. Both pagination and drawing advance by these, so the page splits match
// what is drawn.
double CaseReport::lineHeight(LineKind kind) {
    switch (kind) {
    case LineKind::Title: return 11;
    case LineKind::Heading: return 8;
    case LineKind::Gap: return 3;
    default: return 4.6;
    }
}

// Two rows for the rule and the page-and-version line, plus one row per digest: three files take
// 2.6 × 5 = 13 mm.
double CaseReport::footerHeight() const { return kFooterLine * static_cast<double>(2 + digests_.size()); }

void CaseReport::buildLines() {
    const RecordEntry& e = record_.entry;
    const Incident& incident = *record_.incident;
    // Every field row has a translated label on the left and its value on the right.
    auto field = [this](const wxString& label, const std::string& value) {
        lines_.push_back({LineKind::Field, u8(label), value});
    };
    lines_.push_back({LineKind::Title, u8(_("Case Report")), shownName(e.recordName)});

    lines_.push_back({LineKind::Heading, u8(_("Summary")), ""});
    field(_("Incident"), u8(incident.name()));
    field(_("Device"), record_.deviceKind.empty() ? std::string("-") : u8(record_.deviceKind + " " + record_.serial));
    field(_("Start"), record_.start.IsValid() ? u8(record_.start.Format("%Y-%m-%d %H:%M:%S")) : u8(_("unknown")));
    // The duration is rounded to whole seconds and shown as h:mm:ss: 3725 s becomes 1:02:05.
    const int seconds = static_cast<int>(std::lround(record_.durationSeconds()));
    field(_("Duration"), u8(wxString::Format("%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60)));
    field(_("Record type"), shownName(e.recordType()));
    field(_("Surname"), shownName(e.surname));
    field(_("Forename"), shownName(e.forename));
    field(_("Date of Birth"), shownName(e.dateOfBirth));
    field(_("Patient ID"), shownName(e.patientId));
    field(_("Signals"), incident.hasIcg() ? u8(_("ECG and impedance")) : u8(_("ECG")));

    lines_.push_back({LineKind::Heading, u8(_("Event log times")), ""});
    field(_("Switched on"), orDash(summary_.switchOn));
    field(_("Pads on"), orDash(summary_.padsOn));
    field(_("First analysis"), orDash(summary_.firstAnalysis));
    field(_("First shock"), orDash(summary_.firstShock));
    // The count, then each shock's energy in parentheses: two shocks, one at 150J and one with no
    // energy set, read "2 (150J, ?)". No shocks read "0".
    std::string shocks = std::to_string(summary_.shocks.size());
    for (std::size_t i = 0; i < summary_.shocks.size(); ++i)
        shocks += (i ? ", " : " (") + (summary_.shocks[i].energy.empty() ? std::string("?") : summary_.shocks[i].energy) +
                  (i + 1 == summary_.shocks.size() ? ")" : "");
    field(_("Shocks"), shocks);
    field(_("Analyses"), std::to_string(summary_.analyses.size()));

    lines_.push_back({LineKind::Heading, u8(_("CPR and rhythm")), ""});
    // When there are no CPR figures for the record, the section holds only a "not analysed" note.
    if (const auto cpr = cprFiguresFor(record_)) {
        field(_("Compressions"), std::to_string(cpr->compressions));
        field(_("Compression rate (/min)"), fixedText(cpr->compressionRate, 0));
        // The fraction is scaled by 100 and shown as a percentage with no decimals.
        field(_("Compression fraction"), fixedText(100 * cpr->compressionFraction, 0) + " %");
    } else {
        lines_.push_back({LineKind::Note, u8(_("not analysed")), ""});
    }

    lines_.push_back({LineKind::Heading, u8(_("Event list")), ""});
    // Only the incident's listed events appear here; the summary above also counts raw events that
    // this list hides.
    for (const EventItem& event : incident.events())
        lines_.push_back({LineKind::Event, timeText(event.time()), eventLabelUtf8(event)});
    if (!strips_.empty() || !summary_.analyses.empty() || !summary_.shocks.empty()) {
        lines_.push_back({LineKind::Gap, "", ""});
        lines_.push_back({LineKind::Note, u8(_("ECG strips: 25 mm/s, 10 mm/mV, around every analysis and every shock.")), ""});
    }
}

// One strip per analysis, numbered in log order, and one per shock with its own number and energy.
// Then the strips are sorted by centre sample. The stable sort keeps an analysis ahead of a shock
// logged at the same sample, because analyses are pushed first.
void CaseReport::buildStrips() {
    for (std::size_t i = 0; i < summary_.analyses.size(); ++i) {
        const auto& a = summary_.analyses[i];
        strips_.push_back({a.time, u8(wxString::Format(_("Analysis %d"), static_cast<int>(i) + 1)) + " - " +
                                       outcomeText(a.outcome) + " - " + timeText(a.time)});
    }
    for (const auto& s : summary_.shocks) {
        std::string title = u8(wxString::Format(_("Shock %d"), s.number));
        if (!s.energy.empty()) title += " (" + s.energy + ")";
        strips_.push_back({s.time, title + " - " + timeText(s.time)});
    }
    std::stable_sort(strips_.begin(), strips_.end(), [](const Strip& a, const Strip& b) { return a.centre < b.centre; });
}

void CaseReport::drawPage(ReportCanvas& canvas, int page) const {
    // A page outside 1..pageCount draws nothing, not even a footer.
    if (page < 1 || page > pageCount()) return;
    if (isStripPage(page)) drawStripPage(canvas, page);
    else drawTextPage(canvas, page);
    drawFooter(canvas, page);
}

void CaseReport::drawTextPage(ReportCanvas& canvas, int page) const {
    const std::size_t from = pageStarts_[static_cast<std::size_t>(page - 1)];
    // The last text page has no following start, so it runs to the end of the lines.
    const std::size_t to = page < textPages_ ? pageStarts_[static_cast<std::size_t>(page)] : lines_.size();
    const double right = paper_.width - kMargin;
    // Texts of any length end at the right margin, shortened with an ellipsis.
    auto fitted = [&canvas, right](const std::string& text, double x, double points, bool bold) {
        return fittedText(canvas, text, right - x, points, bold);
    };
    double y = kMargin;
    for (std::size_t i = from; i < to; ++i) {
        const Line& l = lines_[i];
        canvas.setColour(kBlack);
        switch (l.kind) {
        case LineKind::Title: {
            canvas.text(kMargin, y, l.left, 16, true, Align::Left);
            // The record name on the right may use only the room from 6 mm past the title's end to
            // the right margin; fitted shortens it to that room.
            const double titleEnd = kMargin + canvas.textWidth(l.left, 16, true) + 6;
            canvas.text(right, y + 1.5, fitted(l.right, titleEnd, 12, true), 12, true, Align::Right);
            canvas.setLineWidth(0.3);
            canvas.line(kMargin, y + 9, right, y + 9);
            break;
        }
        case LineKind::Heading:
            canvas.text(kMargin, y + 2.5, l.left, 11, true, Align::Left);
            break;
        case LineKind::Field:
            canvas.setColour(kGrey);
            canvas.text(kMargin + 2, y, l.left, 9.5, false, Align::Left);
            canvas.setColour(kBlack);
            // Values start 62 mm in, so labels up to about that width never overlap them.
            canvas.text(kMargin + 62, y, fitted(l.right, kMargin + 62, 9.5, false), 9.5, false, Align::Left);
            break;
        case LineKind::Event:
            canvas.text(kMargin + 2, y, l.left, 9, false, Align::Left);
            canvas.text(kMargin + 40, y, fitted(l.right, kMargin + 40, 9, false), 9, false, Align::Left);
            break;
        case LineKind::Note:
            canvas.setColour(kGrey);
            canvas.text(kMargin + 2, y, l.left, 9.5, false, Align::Left);
            break;
        case LineKind::Gap: break;
        }
        y += lineHeight(l.kind);
    }
}

void CaseReport::drawStripPage(ReportCanvas& canvas, int page) const {
    const double width = pageWidth(page);
    // Strips are centred across the landscape page: a page 297 mm wide gives x = 23.5 mm.
    const double x = (width - kStripWidth) / 2;
    // Strip pages are numbered after the text pages: with 2 text pages, page 4 starts at strip (4
    // − 2 − 1) × 3 = 3.
    const std::size_t first = static_cast<std::size_t>(page - textPages_ - 1) * kStripsPerPage;
    double y = kStripMarginTop;
    for (std::size_t i = first; i < std::min(strips_.size(), first + kStripsPerPage); ++i) {
        drawStrip(canvas, x, y, strips_[i]);
        y += kStripHeight + 2;
    }
}

void CaseReport::drawStrip(ReportCanvas& canvas, double x, double y, const Strip& strip) const {
    const double length = static_cast<double>(ecgMillivolts_.size()) / kEcgSampleRate;
    // The 10-second window is centred on the event and then kept inside the recording. An event at
    // 3 s starts at 0. In a 60 s recording, an event at 58 s starts at 50. A recording shorter
    // than 10 s starts at 0.
    const double start = std::max(0.0, std::min(strip.centre / kEcgSampleRate - kStripSeconds / 2, length - kStripSeconds));

    canvas.setColour(kBlack);
    canvas.text(x, y, strip.title, 9, true, Align::Left);
    canvas.setColour(kGrey);
    canvas.text(x + kStripWidth, y + 0.5, u8(_("25 mm/s  10 mm/mV")), 7.5, false, Align::Right);

    StripLayout layout;
    layout.x = x;
    // The grid begins below the title row and the band kept for event markers.
    layout.y = y + kStripTitle + kStripMarkers;
    layout.width = kStripWidth;
    layout.firstSecond = start;
    layout.mmPerSecond = kMmPerSecond;
    layout.mmPerMillivolt = kMmPerMillivolt;
    // 40 / 2 / 10 = 2 mV at the grid's top edge, so zero falls on the middle line.
    layout.topMillivolts = kGridHeight / 2 / kMmPerMillivolt;
    layout.labelBand = kStripMarkers;
    layout.resolution = 0.05;
    StripContent content;
    content.ecg = ecgMillivolts_.data();
    content.count = static_cast<long>(ecgMillivolts_.size());
    content.rate = kEcgSampleRate;
    content.events = &events_;
    // Start-up transients are handed over for blanking, so the trace is not drawn through them.
    content.blanked = transients_;
    drawEcgStrip(canvas, layout, content);
}

void CaseReport::drawFooter(ReportCanvas& canvas, int page) const {
    const double width = pageWidth(page);
    // On strip pages the footer lines up with the strips' edges; on text pages it lines up with
    // the portrait margin.
    const double margin = isStripPage(page) ? (width - kStripWidth) / 2 : kMargin;
    // The footer is placed so that it ends 8 mm above the edge on strip pages and kMargin above it
    // on text pages. The constructor reserved the same footerHeight.
    double y = pageHeight(page) - (isStripPage(page) ? 8 : kMargin) - footerHeight();
    canvas.setColour(kGrey);
    canvas.setLineWidth(0.2);
    canvas.line(margin, y, width - margin, y);
    y += 0.6;
    const std::string pageText = u8(wxString::Format(_("Page %d of %d"), page, pageCount()));
    canvas.text(margin, y, pageText, 7, false, Align::Left);
    // The right-hand text may use whatever is left after both margins, the page text and a 6 mm
    // gap, and it is shortened to fit that room.
    const double room = width - 2 * margin - canvas.textWidth(pageText, 7, false) - 6;
    canvas.text(width - margin, y,
                fittedText(canvas, "Velyra " VELYRA_VERSION " - " + shownName(record_.entry.recordName) + " " +
                                       u8(record_.incident->name()), room, 7, false),
                7, false, Align::Right);
    // The first row is followed by a 0.4 mm gap before the digest rows.
    y += kFooterLine + 0.4;
    for (const auto& [file, digest] : digests_) {
        canvas.text(margin, y, "SHA-256 " + file + "  " + (digest.empty() ? std::string("-") : digest), 6, false,
                    Align::Left);
        y += kFooterLine;
    }
}

} // namespace velyra
