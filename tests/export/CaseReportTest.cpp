// The case report read back by poppler: pdfinfo for pages and paper sizes,
// pdftotext for the figures a reviewer reads.
#include "export/CaseReport.h"
#include "export/CaseReportPdf.h"
#include "export/ExportFixture.h"
#include "security/Sha256.h"

#include <algorithm>
#include <regex>

namespace velyra {
namespace {

using namespace test;

// A record with repository files, so the footer has digests to show.
// Poppler aligns its columns with runs of blanks: one blank is enough to compare.
std::string squeezed(std::string text) {
    text.erase(std::unique(text.begin(), text.end(), [](char a, char b) { return a == ' ' && b == ' '; }), text.end());
    return text;
}

ExportRecord recordWithFiles(const TempWorkDir& dir) {
    ExportRecord record = syntheticRecord(sim::DeviceKind::Aed, "AED12345678010326143005");
    dir.write("AED12345678010326143005.dat", "signal bytes");
    dir.write("AED12345678010326143005.evt", "event bytes");
    record.files = {dir.path() + "/AED12345678010326143005.dat", dir.path() + "/AED12345678010326143005.evt"};
    return record;
}

TEST(CaseReport, PdfPagesFiguresAndFooter) {
    TempWorkDir dir;
    const ExportRecord record = recordWithFiles(dir);
    const CaseReport layout(record, a4Paper());
    EXPECT_EQ(5, layout.stripCount()); // three analyses, two shocks
    wxString error;
    ASSERT_TRUE(writeCaseReportPdf(record, a4Paper(), "report.pdf", error)) << error;

    const std::string info = squeezed(runTool("pdfinfo -f 1 -l 99 '" + dir.path() + "/report.pdf'"));
    ASSERT_NE(std::string::npos, info.find("Pages:")) << "pdfinfo (poppler-utils) missing? " << info;
    const int pages = layout.pageCount();
    EXPECT_NE(std::string::npos, info.find("Pages: " + std::to_string(pages))) << info;
    EXPECT_NE(std::string::npos, info.find("Page 1 size: 595.276 x 841.89 pts (A4)")) << info;
    // Strip pages are landscape: 250 mm of strip at 25 mm/s.
    EXPECT_NE(std::string::npos, info.find("Page " + std::to_string(pages) + " size: 841.89 x 595.276 pts")) << info;

    const std::string text = squeezed(runTool("pdftotext -layout '" + dir.path() + "/report.pdf' -"));
    for (const char* expected :
         {"Case Report", "Subject0007", "AED12345678010326143005", "2026-03-01 14:30:05", "Zimmermann", "PID-98765",
          "00 : 00 : 12.000", "00 : 00 : 24.000", "00 : 00 : 42.001", "2 (150J, 200J)", "not analysed",
          "SHOCK #2 (200J)", "Analysis 1 - shock advised - 00 : 00 : 24.000", "Shock 2 (200J) - 00 : 03 : 04.999",
          "25 mm/s 10 mm/mV"})
        EXPECT_NE(std::string::npos, text.find(expected)) << expected << "\n" << text;
    const std::string digest = Sha256HexOfFile(dir.path() + "/AED12345678010326143005.dat");
    ASSERT_EQ(64u, digest.size());
    const std::regex footer("Page (\\d+) of " + std::to_string(pages));
    EXPECT_EQ(pages, std::distance(std::sregex_iterator(text.begin(), text.end(), footer), std::sregex_iterator()));
    std::size_t digests = 0;
    for (std::size_t at = text.find(digest); at != std::string::npos; at = text.find(digest, at + 1)) ++digests;
    EXPECT_EQ(static_cast<std::size_t>(pages), digests) << text;
}

// A surname of 1,000 letters once ran off the page, and a right-to-left
// override turned "evil<RLO>cod.exe" into what reads as "evilexe.doc".
TEST(CaseReport, NamesStayOnThePageAndShowTheirHiddenCharacters) {
    TempWorkDir dir;
    ExportRecord record = recordWithFiles(dir);
    record.entry.surname = wxString::FromUTF8(("Zimmer" + std::string(994, 'm')).c_str());
    record.entry.forename = wxString::FromUTF8("evil\xE2\x80\xAE" "cod.exe");
    record.entry.patientId = wxString::FromUTF8("\xE2\x81\xA7PID-1\xE2\x81\xA9");
    wxString error;
    ASSERT_TRUE(writeCaseReportPdf(record, a4Paper(), "names.pdf", error)) << error;

    const std::string text = runTool("pdftotext -f 1 -l 1 -layout '" + dir.path() + "/names.pdf' -");
    EXPECT_NE(std::string::npos, text.find("evil<U+202E>cod.exe")) << text;
    EXPECT_NE(std::string::npos, text.find("<U+2067>PID-1<U+2069>")) << text;
    EXPECT_EQ(std::string::npos, text.find("\xE2\x80\xAE")) << text;
    const std::size_t surname = text.find("Zimmermmm");
    ASSERT_NE(std::string::npos, surname) << text;
    const std::size_t ellipsis = text.find("\xE2\x80\xA6", surname);
    ASSERT_NE(std::string::npos, ellipsis) << text;
    EXPECT_LT(ellipsis - surname, 200u);

    // Every word of every page ends inside the right margin (18 mm of an A4 page's 595 pt).
    const std::string boxes = runTool("pdftotext -bbox '" + dir.path() + "/names.pdf' -");
    const std::regex word("<page width=\"([0-9.]+)\"|xMax=\"([0-9.]+)\"");
    double pageWidth = 0;
    int words = 0;
    for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word); it != std::sregex_iterator(); ++it) {
        if ((*it)[1].matched) {
            pageWidth = std::stod((*it)[1]);
            continue;
        }
        ++words;
        EXPECT_LE(std::stod((*it)[2]), pageWidth - 18 * 72 / 25.4 + 1) << (*it)[0];
    }
    EXPECT_GT(words, 50) << boxes.substr(0, 500);
}

TEST(CaseReport, PaperFollowsTheLocale) {
    const struct {
        const char* locale;
        const char* paper;
    } cases[] = {{"en_US.UTF-8", "Letter"}, {"fr_CA.UTF-8", "Letter"}, {"es_MX", "Letter"}, {"de_DE.UTF-8", "A4"},
                 {"en_GB.UTF-8", "A4"},     {"pt_BR.UTF-8", "A4"},     {"C", "A4"},        {"", "A4"}};
    for (const auto& c : cases) EXPECT_STREQ(c.paper, paperForLocale(c.locale).name) << c.locale;

    TempWorkDir dir;
    const ExportRecord record = recordWithFiles(dir);
    wxString error;
    ASSERT_TRUE(writeCaseReportPdf(record, letterPaper(), "letter.pdf", error)) << error;
    EXPECT_NE(std::string::npos, runTool("pdfinfo '" + dir.path() + "/letter.pdf'").find("612 x 792 pts (letter)"));
}

TEST(CaseReport, FailedWriteLeavesNothing) {
    TempWorkDir dir;
    const ExportRecord record = recordWithFiles(dir);
    dir.write("taken.pdf/keep", "x");
    wxString error;
    EXPECT_FALSE(writeCaseReportPdf(record, a4Paper(), "taken.pdf", error));
    EXPECT_EQ(std::set<std::string>{"taken.pdf"}, dir.entries(".", "taken.pdf"));
    EXPECT_FALSE(writeCaseReportPdf(record, a4Paper(), "no/such/folder/r.pdf", error));
}

} // namespace
} // namespace velyra
