// Listing the incidents of a full-size HXU card (50 incidents, 57 MiB
// "data.dat") against merely reading "data.dat" whole, which a list build
// that loads the file would do first. Each is measured with the files in the
// page cache and with them dropped from it before every pass (a card in a
// reader is read from the card).
#include "download/CardIncidentSource.h"
#include "events/EventCatalogue.h"
#include "simulation/HxuCardWriter.h"
#include "wxUtility/ProgressReporter.h"

#include <benchmark/benchmark.h>

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

const velyra::EventCatalogue& catalogue() {
    static const velyra::EventCatalogue c(VELYRA_DATA_DIR "/ZelOptions/en_zeloptions.conf");
    return c;
}

// The card is written once per run.
const wxString& cardFolder() {
    static wxString folder;
    if (!folder.empty()) return folder;
    const std::string name = "velyra-card-bench-" + std::to_string(::getpid());
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::filesystem::create_directories(path);
    folder = wxString::FromUTF8(path.c_str());
    velyra::sim::HxuCardSettings settings;
    velyra::sim::HxuCardImage card(true, settings);
    wxDateTime last;
    last.ParseFormat("2026-03-01 14:30:05", "%Y-%m-%d %H:%M:%S");
    std::string error;
    if (!velyra::sim::buildDemoHxuCard(catalogue(), settings, last, 50, card, &error) || !card.write(folder, &error)) {
        std::fprintf(stderr, "cannot make the card: %s\n", error.c_str());
        std::exit(1);
    }
    std::atexit([] { std::filesystem::remove_all(std::string(folder.utf8_str())); });
    return folder;
}

void dropFromCache(const char* file) {
    const std::string path = std::string(cardFolder().utf8_str()) + "/" + file;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

void dropCard() {
    for (const char* f : {"data.dat", "events.dat", "config.dat"}) dropFromCache(f);
}

void BM_BuildFromCard(benchmark::State& state) {
    const wxString& folder = cardFolder();
    const bool cold = state.range(0) != 0;
    velyra::CardIncidentSource source(catalogue());
    velyra::SilentProgress silent;
    wxLogNull quiet;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            dropCard();
            state.ResumeTiming();
        }
        if (source.buildFromCard(folder, silent) != 0 || source.incidents().size() != 50)
            state.SkipWithError("build failed");
    }
}
BENCHMARK(BM_BuildFromCard)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadDataWhole(benchmark::State& state) {
    const wxString path = cardFolder() + "/data.dat";
    const bool cold = state.range(0) != 0;
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            dropFromCache("data.dat");
            state.ResumeTiming();
        }
        wxFFile in(path, "rb");
        bytes.resize(static_cast<std::size_t>(in.Length()));
        if (in.Read(bytes.data(), bytes.size()) != bytes.size()) state.SkipWithError("short read");
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadDataWhole)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    wxInitializer wx;
    benchmark::Initialize(&argc, argv);
    cardFolder();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
