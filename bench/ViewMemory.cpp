// Resident memory of the program viewing a one-hour incident: the main window
// as velyra opens it and the event viewer on one hour of ECG and 600 events,
// measured once both are painted and the case review is done. Compare with
// bench_bare_frame --rss. The process is set up as velyra sets itself up.
// usage: bench_view_memory WORKDIR [SMAPS_COPY]
//   WORKDIR holds ZelOptions/, as build/run does; SMAPS_COPY, when given, gets a
//   copy of /proc/self/smaps at the moment of measuring (where the memory is)
#include "app/MainFrame.h"
#include "app/PrerenderedCheckMarks.h"
#include "app/ProgramEnvironment.h"
#include "events/Incident.h"
#include "viewer/EventViewerDialog.h"

#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/log.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kOneHour = 614376;

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

void copySmaps(const std::string& path) {
    std::ifstream in("/proc/self/smaps");
    std::ofstream(path) << in.rdbuf();
}

class ViewApp : public wxApp {
public:
    ViewApp() { velyra::PrepareProgramEnvironment(); }

    bool OnInit() override {
        if (argc < 2 || argc > 3 || !wxSetWorkingDirectory(argv[1])) {
            std::fprintf(stderr, "usage: bench_view_memory WORKDIR [SMAPS_COPY]\n");
            return false;
        }
        wxInitAllImageHandlers();
        velyra::UsePrerenderedCheckMarks();
        frame_ = new velyra::MainFrame(nullptr, "en", wxID_ANY, " Velyra", wxDefaultPosition, wxDefaultSize,
                                       wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX);
        frame_->Show();
        auto incident = std::make_unique<velyra::Incident>(frame_->catalogue(), "AED00000001010126000000");
        auto& ecg = incident->ecg();
        ecg.resize(kOneHour);
        for (int i = 0; i < kOneHour; ++i) ecg[i] = static_cast<uint8_t>(128 + 40 * std::sin(i * 0.05));
        for (int i = 0; i < 600; ++i) incident->rawEvents().push_back({60, 0, i * 1000});
        incident->formatEcgForDisplay();
        incident->buildEventList();
        viewer_ = new velyra::EventViewerDialog(std::move(incident), nullptr, frame_, wxEmptyString, "*Untitled");
        viewer_->Show();
        CallAfter([this] {
            // The review's analysis runs beside the window; measured half-way
            // through, the figure would depend on the machine's load.
            viewer_->WaitForAnalysis();
            viewer_->Update();
            frame_->Update();
            std::printf("rss_kb %ld\n", residentKb());
            if (argc == 3) copySmaps(std::string(argv[2].utf8_str()));
            std::fflush(stdout);
            viewer_->Destroy();
            frame_->Destroy();
        });
        return true;
    }

private:
    velyra::MainFrame* frame_ = nullptr;
    velyra::EventViewerDialog* viewer_ = nullptr;
};

} // namespace

wxIMPLEMENT_APP(ViewApp);
