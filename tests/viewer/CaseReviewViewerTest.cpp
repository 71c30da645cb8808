// The resuscitation review in the event viewer and on paper: the case
// timeline, the summary, the impedance row, the summary page.
#include "analysis/CaseAnalysis.h"
#include "events/EventCatalogue.h"
#include "events/Incident.h"
#include "simulation/SyntheticIncident.h"
#include "storage/RecordsIndex.h"
#include "support/PrinterPage.h"
#include "support/TempWorkDir.h"
#include "viewer/CaseReviewPanels.h"
#include "viewer/EcgPrintout.h"
#include "viewer/EventViewerDialog.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/scrolbar.h>

namespace velyra {
namespace {

const EventCatalogue& shippedCatalogue() {
    static const EventCatalogue catalogue(VELYRA_DATA_DIR "/ZelOptions/en_zeloptions.conf");
    return catalogue;
}

class CaseReviewFixture : public ::testing::Test {
protected:
    test::TempWorkDir dir_;
    RecordsIndex index_;

    // The demo rescue (about 250 s: shocks at about 38 s and 174 s, CPR between).
    std::unique_ptr<Incident> rescue(sim::DeviceKind device) {
        sim::SyntheticIncident synthetic;
        const sim::Scenario scenario = sim::typicalRescue(device, "12345678", wxDateTime(1, wxDateTime::Mar, 2026, 14, 30, 5));
        EXPECT_TRUE(sim::buildIncident(shippedCatalogue(), scenario, synthetic));
        auto incident = std::make_unique<Incident>(shippedCatalogue(), device == sim::DeviceKind::Aed ? "AED1" : "ZUZ1");
        incident->ecg() = synthetic.ecg;
        if (!synthetic.icg.empty()) incident->icg() = synthetic.icg;
        incident->rawEvents() = synthetic.events;
        incident->buildEventList();
        incident->formatEcgForDisplay();
        return incident;
    }
};

TEST_F(CaseReviewFixture, TimelineClickMovesTheStripsThere) {
    EventViewerDialog viewer(rescue(sim::DeviceKind::Zuz), &index_, nullptr, "", "*Untitled");
    viewer.WaitForAnalysis();
    ASSERT_NE(nullptr, viewer.review());
    CaseTimelinePanel* timeline = viewer.timeline();
    const int width = timeline->GetClientSize().x;
    ASSERT_GT(width, 100);
    const auto xAt = [&](double seconds) {
        for (int x = 0; x < width; ++x)
            if (timeline->SecondsAt(x) >= seconds) return x;
        return width - 1;
    };
    // The clicked second lands in the middle of the three rows.
    const struct { double seconds; int first; } cases[] = {{135, 120}, {4, 0}, {62, 50}, {1e9, 230}};
    for (const auto& c : cases) {
        timeline->ClickAt(xAt(c.seconds));
        EXPECT_EQ(c.first, viewer.firstShownSecond()) << c.seconds;
        EXPECT_EQ(c.first / 10, viewer.scrollBar()->GetThumbPosition()) << c.seconds;
    }
}

TEST_F(CaseReviewFixture, SummaryAndImpedanceRowFollowWhatWasRecorded) {
    {
        EventViewerDialog viewer(rescue(sim::DeviceKind::Zuz), &index_, nullptr, "", "*Untitled");
        viewer.WaitForAnalysis();
        const wxString text = viewer.cprSummary()->Text();
        EXPECT_NE(wxNOT_FOUND, text.Find("Compressions: ")) << text;
        EXPECT_NE(wxNOT_FOUND, text.Find("Shock 1 (150J) at ")) << text;
        EXPECT_NE(wxNOT_FOUND, text.Find("pre-shock pause")) << text;
        // Hidden until asked for, so the strips keep their layout.
        ASSERT_NE(nullptr, viewer.impedanceToggle());
        EXPECT_FALSE(viewer.impedanceShown());
        EXPECT_FALSE(viewer.impedanceToggle()->GetValue());
        viewer.ShowImpedance(true);
        EXPECT_TRUE(viewer.impedanceShown());
        viewer.ShowImpedance(false);
        EXPECT_FALSE(viewer.impedanceShown());
    }
    {
        // A Data-Cell (AED) incident records no impedance.
        EventViewerDialog viewer(rescue(sim::DeviceKind::Aed), &index_, nullptr, "", "*Untitled");
        viewer.WaitForAnalysis();
        EXPECT_EQ(nullptr, viewer.impedanceToggle());
        const wxString text = viewer.cprSummary()->Text();
        EXPECT_NE(wxNOT_FOUND, text.Find("No impedance recorded: compressions cannot be measured.")) << text;
        EXPECT_NE(wxNOT_FOUND, text.Find("First shock: ")) << text;
        EXPECT_EQ(wxNOT_FOUND, text.Find("pre-shock pause")) << text;
    }
}

TEST_F(CaseReviewFixture, PrintoutPutsTheSummaryPageAfterTheTextPages) {
    auto incident = rescue(sim::DeviceKind::Zuz);
    const analysis::CaseAnalysis review = analysis::analyseIncident(*incident);
    RecordEntry entry;
    EcgPrintout printout(nullptr, *incident, entry, "Untitled Velyra Printout", &review);
    wxBitmap bitmap(2480 / 4, 3508 / 4);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    test::useA4PrinterPage(printout, dc);
    printout.OnPreparePrinting();
    int minPage, maxPage, from, to;
    printout.GetPageInfo(&minPage, &maxPage, &from, &to);
    // 250 s are 26 rows: 7 trace pages.
    EXPECT_EQ(7, printout.tracePages());
    EXPECT_EQ(printout.textPages() + 1 + 7, maxPage);
    const int summaryPage = printout.textPages() + 1;
    ASSERT_TRUE(printout.OnPrintPage(summaryPage));
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    if (const char* out = std::getenv("VELYRA_SUMMARY_PNG")) image.SaveFile(out, wxBITMAP_TYPE_PNG);
    // The rhythm band's fibrillation red and the shock lines reach the page.
    int red = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            red += image.GetRed(x, y) > 200 && image.GetGreen(x, y) < 90 && image.GetBlue(x, y) < 90;
    EXPECT_GT(red, 50);
}

} // namespace
} // namespace velyra
