// The reference for start-up, exit and resident memory: the least a wxWidgets
// program does to show a window, built against the same toolkit as velyra.
// usage: bench_bare_frame [--ready FILE] [--rss [--smaps FILE]]
//   --ready FILE  creates FILE once the toolkit has its display connection
//                 (velyra's log file marks the same point)
//   --rss         prints "rss_kb N" once the frame has been painted
//   --smaps FILE  with --rss, copies /proc/self/smaps to FILE at that moment
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

class BareApp : public wxApp {
public:
    bool OnInit() override {
        bool rss = false;
        std::string smapsCopy;
        for (int i = 1; i < argc; ++i) {
            const wxString arg = argv[i];
            if (arg == "--ready" && i + 1 < argc) std::ofstream(std::string(argv[++i].utf8_str()));
            else if (arg == "--rss") rss = true;
            else if (arg == "--smaps" && i + 1 < argc) smapsCopy = argv[++i].utf8_str();
        }
        auto* frame = new wxFrame(nullptr, wxID_ANY, " Bare frame");
        frame->Show();
        if (rss) {
            // Once the first paint is through, as the viewer is measured.
            CallAfter([smapsCopy] {
                wxTheApp->GetTopWindow()->Update();
                std::printf("rss_kb %ld\n", residentKb());
                if (!smapsCopy.empty()) {
                    std::ifstream in("/proc/self/smaps");
                    std::ofstream(smapsCopy) << in.rdbuf();
                }
                std::fflush(stdout);
                wxTheApp->GetTopWindow()->Close(true);
            });
        }
        return true;
    }
};

} // namespace

wxIMPLEMENT_APP(BareApp);
