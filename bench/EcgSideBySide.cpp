// Formatting a one-hour ECG for display beside a plain write of the same
// bytes, the two taking turns so that the load of the machine falls on both.
// usage: bench_ecg_side_by_side [ROUNDS]   prints "ecg_format<TAB>A ms<TAB>B ms" (medians)
#include "OneHourEcg.h"
#include "events/EcgDisplayCache.h"
#include "wxUtility/ProgressReporter.h"

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace {

using velyra::bench::CountingProgress;
using velyra::bench::kOneHour;
using velyra::bench::oneHourOfEcg;

template <typename F> double millisecondsOf(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    wxInitializer wx;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    // Each side rewrites its own file, as the program rewrites its own cache: on a
    // file system that discards freed blocks, truncating the other side's file
    // would charge one side for the other's writing.
    const wxString path = wxString::Format("/tmp/velyra-bench-%d_ecg.sig", static_cast<int>(::getpid()));
    const wxString plainPath = wxString::Format("/tmp/velyra-bench-%d_plain.sig", static_cast<int>(::getpid()));
    const std::vector<uint8_t> ecg = oneHourOfEcg();
    const std::vector<uint8_t> bytes((kOneHour - 88) * 4, 0x5A);
    CountingProgress progress;
    std::vector<double> format, plain;
    for (int r = 0; r < rounds; ++r) {
        format.push_back(millisecondsOf([&] { velyra::writeEcgDisplayCache(ecg, path, progress); }));
        plain.push_back(millisecondsOf([&] {
            wxFFile out(plainPath, "wb");
            constexpr std::size_t kChunk = 4096 * 4;
            for (std::size_t at = 0; at < bytes.size(); at += kChunk)
                out.Write(bytes.data() + at, std::min(kChunk, bytes.size() - at));
            out.Close();
        }));
    }
    wxRemoveFile(path);
    wxRemoveFile(plainPath);
    std::printf("ecg_format\t%.2f\t%.2f\n", median(format), median(plain));
    return 0;
}
