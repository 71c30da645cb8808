// The rhythm measures on real ECG (tests/data/ecg/README.md): MIT-BIH record
// 100 (normal sinus rhythm; an excerpt and the whole record with the
// database's reference beats), CUDB cu01 (organised rhythm, then ventricular
// fibrillation from 64.2 s), five minutes of MIT-BIH record 208 (frequent
// ventricular ectopic beats) and the alarm record a103l (organised, with
// bursts of large artefact), both with the beats of the reference detector gqrs.
#include "analysis/CaseAnalysis.h"
#include "analysis/QrsDetector.h"
#include "analysis/RhythmClassifier.h"
#include "simulation/SynthRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>

namespace velyra::analysis {
namespace {

constexpr double kRate = 170.66;

std::vector<uint8_t> excerpt(const char* name) {
    std::ifstream in(std::string(VELYRA_TEST_DATA_DIR "/ecg/") + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<double> beatList(const char* name) {
    std::ifstream in(std::string(VELYRA_TEST_DATA_DIR "/ecg/") + name);
    std::vector<double> out;
    for (double t; in >> t;) out.push_back(t);
    return out;
}

std::vector<Span> spanList(const char* name) {
    std::ifstream in(std::string(VELYRA_TEST_DATA_DIR "/ecg/") + name);
    std::vector<Span> out;
    for (Span s; in >> s.start >> s.end;) out.push_back(s);
    return out;
}

bool within(const std::vector<Span>& spans, double from, double to) {
    return std::any_of(spans.begin(), spans.end(), [&](const Span& s) { return s.end > from && s.start < to; });
}

std::vector<double> outside(const std::vector<double>& times, const std::vector<Span>& spans) {
    std::vector<double> out;
    for (double t : times)
        if (!within(spans, t, t)) out.push_back(t);
    return out;
}

// Beat by beat, one to one, within 150 ms as the field scores QRS detectors.
struct BeatScore {
    int truePositive = 0, falseNegative = 0, falsePositive = 0;
    double sensitivity() const { return double(truePositive) / (truePositive + falseNegative); }
    double ppv() const { return double(truePositive) / (truePositive + falsePositive); }
};

BeatScore scoreBeats(const std::vector<double>& reference, const std::vector<double>& found) {
    BeatScore s;
    std::size_t j = 0;
    for (double t : reference) {
        while (j < found.size() && found[j] < t - 0.15) { ++s.falsePositive; ++j; }
        if (j < found.size() && found[j] <= t + 0.15) { ++s.truePositive; ++j; }
        else ++s.falseNegative;
    }
    s.falsePositive += static_cast<int>(found.size() - j);
    return s;
}

CaseAnalysis reviewOf(const std::vector<uint8_t>& ecg) {
    CaseInput input;
    input.name = "real";
    input.ecg = &ecg;
    return analyseCase(input);
}

int fibrillationWindows(const std::vector<RhythmWindow>& windows, const std::vector<Span>& excluded = {}) {
    return static_cast<int>(std::count_if(windows.begin(), windows.end(), [&](const RhythmWindow& w) {
        return w.label == RhythmLabel::Fibrillation && !within(excluded, w.start, w.end);
    }));
}

TEST(RealEcg, ReviewFindsEveryAnnotatedBeatOfRecord100ToTheLastSeconds) {
    const std::vector<uint8_t> ecg = excerpt("100_MLII_whole.u8");
    ASSERT_EQ(ecg.size(), 308136u);  // 30 min 5.56 s
    const std::vector<double> reference = beatList("100_whole.atr.txt");
    ASSERT_EQ(reference.size(), 2273u);
    const CaseAnalysis review = reviewOf(ecg);
    const BeatScore s = scoreBeats(reference, review.beats);
    std::cout << "record 100 whole: sensitivity " << 100 * s.sensitivity() << " %, positive predictivity "
              << 100 * s.ppv() << " %\n";
    EXPECT_GE(s.sensitivity(), 0.998);
    EXPECT_GE(s.ppv(), 0.998);
    // The beats after the last whole 4-s window count too.
    ASSERT_FALSE(review.beats.empty());
    EXPECT_NEAR(review.beats.back(), reference.back(), 0.15);
    EXPECT_EQ(fibrillationWindows(review.rhythm), 0);
    ASSERT_FALSE(review.rhythm.empty());
    EXPECT_NEAR(review.rhythm.back().end, ecg.size() / kRate, 1e-6);
}

// Organised rhythms that defeated the review once: ectopic beats, and the beats
// after artefact bursts. gqrs's beats inside the bursts are not scored.
struct OrganisedRecord {
    const char* ecg;
    const char* gqrs;
    const char* bursts;  // nullptr: none
};

class RealOrganisedRhythm : public ::testing::TestWithParam<OrganisedRecord> {};

TEST_P(RealOrganisedRhythm, BeatsAgreeWithTheReferenceDetectorAndNoWindowIsFibrillation) {
    const OrganisedRecord& r = GetParam();
    const std::vector<uint8_t> ecg = excerpt(r.ecg);
    const std::vector<Span> bursts = r.bursts ? spanList(r.bursts) : std::vector<Span>{};
    const std::vector<double> reference = outside(beatList(r.gqrs), bursts);
    ASSERT_GT(reference.size(), 400u);
    const CaseAnalysis review = reviewOf(ecg);
    const BeatScore s = scoreBeats(reference, outside(review.beats, bursts));
    std::cout << r.ecg << ": " << s.truePositive << " of gqrs's " << reference.size() << " beats found, "
              << s.falsePositive << " more\n";
    EXPECT_GE(s.sensitivity(), 0.98);
    EXPECT_GE(s.ppv(), 0.98);
    EXPECT_EQ(fibrillationWindows(review.rhythm, bursts), 0);
}

INSTANTIATE_TEST_SUITE_P(Records, RealOrganisedRhythm,
                         ::testing::Values(OrganisedRecord{"208x_MLII.u8", "208x.gqrs.txt", nullptr},
                                           OrganisedRecord{"a103l_II.u8", "a103l.gqrs.txt", "a103l.artefact.txt"}),
                         [](const ::testing::TestParamInfo<OrganisedRecord>& info) {
                             return std::string(info.param.ecg).substr(0, 4);
                         });

// A lead of a quarter of the amplitude under white noise of 0.08 mV: the
// beats still stand out (the TCSC alone called 14 of these windows
// fibrillation), and most of them are found.
TEST(RealEcg, NoisyLowLeadOfSinusRhythmIsNoFibrillation) {
    std::vector<uint8_t> ecg = excerpt("100_MLII.u8");
    sim::SynthRandom random(7, 1);
    for (uint8_t& v : ecg)
        v = static_cast<uint8_t>(std::clamp(std::lround(115 + (v - 115) / 4.0 + 0.08 * 43.0 * random.normal()), 0L, 255L));
    const CaseAnalysis review = reviewOf(ecg);
    EXPECT_EQ(fibrillationWindows(review.rhythm), 0);
    // The excerpt starts 475.0 s into the record.
    std::vector<double> reference;
    for (double t : beatList("100_whole.atr.txt"))
        if (t >= 475.0 && t < 775.0) reference.push_back(t - 475.0);
    const BeatScore s = scoreBeats(reference, review.beats);
    std::cout << "noisy low lead: sensitivity " << 100 * s.sensitivity() << " %, positive predictivity "
              << 100 * s.ppv() << " %\n";
    EXPECT_GE(s.sensitivity(), 0.98);
    EXPECT_GE(s.ppv(), 0.85);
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
    EXPECT_GE(s.specificity(), 0.99);
}

TEST(RealEcg, SinusRhythmOfRecord100IsOrganisedThroughout) {
    const std::vector<RhythmWindow> windows = classifyRhythm(excerpt("100_MLII.u8"), kRate, {}, {});
    ASSERT_EQ(windows.size(), 75u);
    for (const RhythmWindow& w : windows) EXPECT_EQ(w.label, RhythmLabel::Organised) << "window at " << w.start;
}

} // namespace
} // namespace velyra::analysis
