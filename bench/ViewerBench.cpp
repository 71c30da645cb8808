// The viewer's scroll step (three rows read from the display cache and
// painted) on a one-hour incident, a zoom step and a pan step of its strips
// (each painted), and one printout trace page at 300 dpi.
#include "events/EventCatalogue.h"
#include "events/Incident.h"
#include "viewer/EcgPrintout.h"
#include "viewer/EcgStripView.h"
#include "viewer/EventViewerDialog.h"
#include "support/PrinterPage.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/log.h>
#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cmath>
#include <memory>

namespace {

constexpr int kOneHour = 614376;

std::unique_ptr<velyra::EventCatalogue> catalogue;

std::unique_ptr<velyra::Incident> oneHourIncident() {
    auto incident = std::make_unique<velyra::Incident>(*catalogue, "AED00000001010126000000");
    auto& ecg = incident->ecg();
    ecg.resize(kOneHour);
    for (int i = 0; i < kOneHour; ++i) ecg[i] = static_cast<uint8_t>(128 + 40 * std::sin(i * 0.05));
    for (int i = 0; i < 600; ++i) incident->rawEvents().push_back({60, 0, i * 1000});
    incident->buildEventList();
    incident->formatEcgForDisplay();
    return incident;
}

void BM_ScrollStep(benchmark::State& state) {
    velyra::EventViewerDialog viewer(oneHourIncident(), nullptr, nullptr, "", "*Untitled");
    viewer.Show();
    int t = 0;
    for (auto _ : state) {
        viewer.ShowRows(t);
        viewer.Update(); // paints the three rows now
        t = (t + 10) % 3500;
    }
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond);

// A step and the strips drawn after it, as their paint draws them (into a
// bitmap: under Xvfb a window's paint may be skipped). The strips 1000 x 700
// pixels, three rows. Arg: the rows' length before the step, seconds
// (10: the default view; 1800: half an hour a row, every sample of the hour
// in the three rows; 3601: the whole hour on one row).
struct StripBench {
    velyra::EventViewerDialog viewer{oneHourIncident(), nullptr, nullptr, "", "*Untitled"};
    velyra::EcgStripView& strips = *viewer.strips();
    wxBitmap bitmap{1000, 700};
    wxMemoryDC dc{bitmap};
    explicit StripBench(double rowSeconds) {
        strips.SetSize(1000, 700);
        strips.viewport().setSecondsPerRow(rowSeconds, 0);
    }
    void draw() { strips.Render(dc, wxSize(1000, 700)); }
};

void BM_ZoomStep(benchmark::State& state) {
    StripBench b(static_cast<double>(state.range(0)));
    b.strips.ShowFrom(1200);
    int direction = 1;
    for (auto _ : state) {
        b.strips.ZoomTime(direction, 1215);
        b.draw();
        direction = -direction;
    }
}
BENCHMARK(BM_ZoomStep)->Arg(10)->Arg(1800)->Arg(3601)->Unit(benchmark::kMillisecond);

void BM_PanStep(benchmark::State& state) {
    StripBench b(static_cast<double>(state.range(0)));
    b.strips.ShowFrom(0);
    double step = state.range(0) / 20.0;
    for (auto _ : state) {
        const double next = b.strips.viewport().first() + step;
        if (next > b.strips.viewport().lastFirst() || next < 0) step = -step;
        b.strips.ShowFrom(b.strips.viewport().first() + step);
        b.draw();
    }
}
BENCHMARK(BM_PanStep)->Arg(10)->Arg(60)->Arg(1200)->Unit(benchmark::kMillisecond);

void BM_TracePageAt300Dpi(benchmark::State& state) {
    auto incident = oneHourIncident();
    velyra::RecordEntry entry;
    velyra::EcgPrintout printout(nullptr, *incident, entry, "Untitled Velyra Printout");
    wxBitmap page(2480, 3508);
    wxMemoryDC dc(page);
    velyra::test::useA4PrinterPage(printout, dc);
    printout.OnPreparePrinting();
    int p = printout.textPages() + 1;
    for (auto _ : state) {
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        printout.OnPrintPage(p);
        p = p % (printout.textPages() + printout.tracePages()) + 1;
        if (p <= printout.textPages()) p = printout.textPages() + 1;
    }
}
BENCHMARK(BM_TracePageAt300Dpi)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) return 1;
    // Messages to standard error: the toolkit's window log would hold the exit on a box.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxInitAllImageHandlers();
    const wxString work = wxFileName::CreateTempFileName("velyra-bench");
    wxRemoveFile(work);
    wxMkdir(work);
    wxSetWorkingDirectory(work);
    catalogue = std::make_unique<velyra::EventCatalogue>(VELYRA_DATA_DIR "/ZelOptions/en_zeloptions.conf");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    catalogue.reset();
    wxFileName::Rmdir(work, wxPATH_RMDIR_RECURSIVE);
    wxEntryCleanup();
    return 0;
}
