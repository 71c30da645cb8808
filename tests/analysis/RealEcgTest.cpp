// The rhythm measures on two real ECG excerpts (tests/data/ecg/README.md):
// MIT-BIH record 100 (normal sinus rhythm, 385 annotated beats) and CUDB cu01
// (organised rhythm, then ventricular fibrillation from 64.2 s).
#include "analysis/QrsDetector.h"
#include "analysis/RhythmClassifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace velyra::analysis {
namespace {

constexpr double kRate = 170.66;

std::vector<uint8_t> excerpt(const char* name) {
    std::ifstream in(std::string(VELYRA_TEST_DATA_DIR "/ecg/") + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(RealEcg, QrsDetectorFindsTheAnnotatedBeatsOfRecord100) {
    const std::vector<uint8_t> ecg = excerpt("100_MLII.u8");
    ASSERT_EQ(ecg.size(), 51198u);
    const std::vector<double> beats = detectQrs(ecg, kRate);
    RecordProperty("beats", static_cast<int>(beats.size()));
    // The reference annotations hold 385 beats; a beat cut at either end of the excerpt may count or not.
    EXPECT_NEAR(static_cast<double>(beats.size()), 385.0, 1.0);
    // Sinus rhythm about 77/min: no interval a missed or doubled beat would make.
    for (std::size_t i = 1; i < beats.size(); ++i) {
        const double rr = beats[i] - beats[i - 1];
        EXPECT_GT(rr, 0.45) << "at " << beats[i] << " s";
        EXPECT_LT(rr, 1.25) << "at " << beats[i] << " s";
    }
}

struct WindowScore {
    int truePositive = 0, falseNegative = 0, trueNegative = 0, falsePositive = 0;
    double sensitivity() const { return double(truePositive) / (truePositive + falseNegative); }
    double specificity() const { return double(trueNegative) / (trueNegative + falsePositive); }
};

// Windows that straddle the onset belong to neither class.
WindowScore scoreFibrillation(const std::vector<RhythmWindow>& windows, double onset) {
    WindowScore s;
    for (const RhythmWindow& w : windows) {
        const bool vf = w.label == RhythmLabel::Fibrillation;
        if (w.start >= onset) (vf ? s.truePositive : s.falseNegative)++;
        else if (w.end <= onset) (vf ? s.falsePositive : s.trueNegative)++;
    }
    return s;
}

TEST(RealEcg, RhythmWindowsSeparateFibrillationInCu01) {
    const std::vector<uint8_t> ecg = excerpt("cu01_ECG.u8");
    ASSERT_EQ(ecg.size(), 51198u);
    const std::vector<RhythmWindow> windows = classifyRhythm(ecg, kRate, {}, {});
    ASSERT_EQ(windows.size(), 75u);  // 300 s in 4-s windows
    const WindowScore s = scoreFibrillation(windows, 64.2);
    RecordProperty("vf_sensitivity", std::to_string(s.sensitivity()));
    RecordProperty("vf_specificity", std::to_string(s.specificity()));
    std::cout << "cu01 windows: VF " << s.truePositive << "/" << s.truePositive + s.falseNegative
              << " found, organised " << s.trueNegative << "/" << s.trueNegative + s.falsePositive << " kept\n";
    EXPECT_GE(s.sensitivity(), 0.95);
    EXPECT_GE(s.specificity(), 0.93);
}

TEST(RealEcg, SinusRhythmOfRecord100IsOrganisedThroughout) {
    const std::vector<RhythmWindow> windows = classifyRhythm(excerpt("100_MLII.u8"), kRate, {}, {});
    ASSERT_EQ(windows.size(), 75u);
    for (const RhythmWindow& w : windows) EXPECT_EQ(w.label, RhythmLabel::Organised) << "window at " << w.start;
}

} // namespace
} // namespace velyra::analysis
