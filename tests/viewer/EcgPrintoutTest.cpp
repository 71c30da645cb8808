#include "viewer/EcgPrintout.h"

#include "events/Incident.h"
#include "events/TestCatalogue.h"
#include "support/PrinterPage.h"
#include "wxUtility/BigEndian.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>

#include <cstdlib>

namespace velyra {
namespace {

using namespace test;

// An A4 page at 300 dpi drawn into a quarter-size bitmap, as a preview does.
struct Page {
    static constexpr int kWidth = 2480, kHeight = 3508;
    wxBitmap bitmap{kWidth / 4, kHeight / 4};
    wxMemoryDC dc{bitmap};

    void attach(EcgPrintout& printout) {
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        useA4PrinterPage(printout, dc);
    }
};

class PrintoutFixture : public ::testing::Test {
protected:
    TempWorkDir dir_;
    std::unique_ptr<EventCatalogue> catalogue_ = loadTestCatalogue(dir_);
    std::unique_ptr<Incident> incident_;

    // rows: how many full 10 s rows of a 1 mV square wave; events: pads-on events 1 s apart.
    void makeIncident(int samples, int events) {
        incident_ = std::make_unique<Incident>(*catalogue_, "AED1");
        for (int i = 0; i < events; ++i) incident_->rawEvents().push_back({kPadsOn, 0, i * 171});
        incident_->buildEventList();
        std::string bytes(static_cast<std::size_t>(samples) * 4, '\0');
        for (int i = 0; i < samples; ++i)
            writeBe32(reinterpret_cast<uint8_t*>(&bytes[4 * i]), static_cast<uint32_t>((i / 85) % 2 ? 43 : -43));
        dir_.write("AED1_ecg.sig", bytes);
    }
};

TEST_F(PrintoutFixture, CountsTextAndTracePages) {
    struct Case { int samples; int events; int tracePages; };
    // 13653 samples fill 8 rows exactly and count 9; 13000 count 8.
    for (const Case c : {Case{13653, 100, 3}, Case{13000, 37, 2}, Case{500, 0, 1}}) {
        SCOPED_TRACE(c.samples);
        makeIncident(c.samples, c.events);
        RecordEntry entry;
        EcgPrintout printout(nullptr, *incident_, entry, "Untitled Velyra Printout");
        Page page;
        page.attach(printout);
        printout.OnPreparePrinting();
        EXPECT_EQ(c.tracePages, printout.tracePages());
        const int L = printout.linesPerPage();
        EXPECT_GT(L, 13);
        EXPECT_EQ((c.events + 13) / L + 1, printout.textPages());
        int minPage, maxPage, from, to;
        printout.GetPageInfo(&minPage, &maxPage, &from, &to);
        // The CPR and rhythm summary page sits between the text and the traces.
        EXPECT_EQ(printout.textPages() + EcgPrintout::kSummaryPages + printout.tracePages(), maxPage);
        EXPECT_TRUE(printout.HasPage(maxPage));
        EXPECT_FALSE(printout.HasPage(maxPage + 1));
        for (int p = 1; p <= maxPage; ++p) EXPECT_TRUE(printout.OnPrintPage(p));
    }
}

TEST_F(PrintoutFixture, DrawsATracePageAndRefusesWithoutADevice) {
    makeIncident(13650, 5);
    RecordEntry entry;
    entry.recordName = "*Untitled";
    EcgPrintout printout(nullptr, *incident_, entry, "Untitled Velyra Printout");
    Page page;
    page.attach(printout);
    printout.OnPreparePrinting();
    ASSERT_TRUE(printout.OnPrintPage(printout.textPages() + EcgPrintout::kSummaryPages + 1));
    page.dc.SelectObject(wxNullBitmap);
    const wxImage image = page.bitmap.ConvertToImage();
    if (const char* out = std::getenv("VELYRA_PRINTOUT_PNG")) image.SaveFile(out, wxBITMAP_TYPE_PNG);

    // The trace pen (black) reaches the page within the content area.
    int dark = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) < 60 && image.GetGreen(x, y) < 60 && image.GetBlue(x, y) < 60) ++dark;
    EXPECT_GT(dark, 1000);

    EcgPrintout detached(nullptr, *incident_, entry, "t");
    EXPECT_FALSE(detached.OnPrintPage(1));
}

} // namespace
} // namespace velyra
