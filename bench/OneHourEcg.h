#pragma once

// One hour of real ECG for the formatting benchmarks: the cu01 excerpt repeated.

#include "wxUtility/ProgressReporter.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace velyra::bench {

constexpr std::size_t kOneHour = 614376;

inline std::vector<uint8_t> oneHourOfEcg() {
    std::ifstream in(VELYRA_TEST_DATA_DIR "/ecg/cu01_ECG.u8", std::ios::binary);
    std::vector<uint8_t> excerpt((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (excerpt.empty()) excerpt.assign(51198, 128);
    std::vector<uint8_t> ecg;
    ecg.reserve(kOneHour);
    while (ecg.size() < kOneHour) ecg.push_back(excerpt[ecg.size() % excerpt.size()]);
    return ecg;
}

// The program's progress dialog sees every update; count them the same way.
class CountingProgress : public ProgressReporter {
public:
    long updates = 0;
    void open(const wxString&, const wxString&, int, bool) override {}
    bool update(int, const wxString*) override { ++updates; return true; }
    void close() override {}
};

} // namespace velyra::bench
