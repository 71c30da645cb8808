// Formatting a one-hour ECG for display against writing the same number of
// bytes to a file: the filter should cost little beyond the write itself.
#include "OneHourEcg.h"
#include "events/EcgDisplayCache.h"
#include "wxUtility/ProgressReporter.h"

#include <benchmark/benchmark.h>

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/init.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

using velyra::bench::CountingProgress;
using velyra::bench::kOneHour;
using velyra::bench::oneHourOfEcg;

const wxString kPath = wxString::Format("/tmp/velyra-bench-%d_ecg.sig", static_cast<int>(::getpid()));

void BM_FormatEcgForDisplay(benchmark::State& state) {
    const std::vector<uint8_t> ecg = oneHourOfEcg();
    CountingProgress progress;
    for (auto _ : state) velyra::writeEcgDisplayCache(ecg, kPath, progress);
    benchmark::DoNotOptimize(progress.updates);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (kOneHour - 88) * 4);
    wxRemoveFile(kPath);
}
BENCHMARK(BM_FormatEcgForDisplay)->Unit(benchmark::kMillisecond);

void BM_PlainWriteOfTheSameBytes(benchmark::State& state) {
    const std::vector<uint8_t> bytes((kOneHour - 88) * 4, 0x5A);
    constexpr std::size_t kChunk = 4096 * 4;
    for (auto _ : state) {
        wxFFile out(kPath, "wb");
        for (std::size_t at = 0; at < bytes.size(); at += kChunk)
            out.Write(bytes.data() + at, std::min(kChunk, bytes.size() - at));
        out.Close();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
    wxRemoveFile(kPath);
}
BENCHMARK(BM_PlainWriteOfTheSameBytes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    wxInitializer wx;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
