#include "events/BandPassFilter.h"
#include "events/EcgDisplayCache.h"
#include "events/FrequencyConverter.h"
#include "events/NarrowMovingAverage.h"
#include "events/Incident.h"
#include "events/TestCatalogue.h"
#include "security/Sha256.h"
#include "wxUtility/BigEndian.h"
#include "wxUtility/ProgressReporter.h"

#include <gtest/gtest.h>

#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace velyra {
namespace {

using namespace test;

TEST(FrequencyConverter, ConvertsTheProgramsCutOffs) {
    EXPECT_EQ(50, FrequencyConverter::msFromFrequency(20.0));
    EXPECT_EQ(8, FrequencyConverter::samplesFromMs(50, 170.66));
    EXPECT_EQ(1000, FrequencyConverter::msFromFrequency(1.0));
    EXPECT_EQ(170, FrequencyConverter::samplesFromMs(1000, 170.66));

    wxLogBuffer* buffer = new wxLogBuffer;
    wxLog* previous = wxLog::SetActiveTarget(buffer);
    EXPECT_EQ(100000, FrequencyConverter::msFromFrequency(0.01));
    const wxString logged = buffer->GetBuffer();
    delete wxLog::SetActiveTarget(previous);
    EXPECT_TRUE(logged.Contains("Warning : overflow occured when converting frequency to ms")) << logged;
}

TEST(BandPassFilter, HasTheProgramsLatencyAndSettlesToZeroOnAConstant) {
    BandPassFilter filter(170.66, 20.0, 1.0);
    EXPECT_EQ(88, filter.latency());
    int last = 1;
    for (int i = 0; i < 400; ++i) last = filter.step(128);
    EXPECT_EQ(0, last);
}

// Blocks of any size, mixed with single steps, must give exactly what one
// step a sample gives: the display cache is filtered in blocks.
TEST(BandPassFilter, BlocksGiveTheSameOutputAsSteps) {
    struct Case { double rate, lowPass, highPass; };
    const Case cases[] = {{170.66, 20.0, 1.0}, {170.66, 40.0, 0.5}, {500.0, 150.0, 50.0}, {10.0, 5.0, 5.0}};
    const int blocks[] = {1, 2, 3, 7, 88, 89, 170, 171, 4096, 5000};
    for (const Case& c : cases) {
        std::vector<uint8_t> input(30000);
        uint32_t state = 12345;
        for (std::size_t i = 0; i < input.size(); ++i) {
            state = state * 1664525u + 1013904223u;
            // Sweeps the whole byte range, flat stretches and jumps included.
            input[i] = i % 3000 < 200 ? 255 : static_cast<uint8_t>(state >> 24);
        }
        BandPassFilter stepped(c.rate, c.lowPass, c.highPass), blocked(c.rate, c.lowPass, c.highPass);
        std::vector<int> expected(input.size()), actual(input.size());
        for (std::size_t i = 0; i < input.size(); ++i) expected[i] = stepped.step(input[i]);
        std::size_t at = 0;
        for (int b = 0; at < input.size(); ++b) {
            const int n = std::min<int>(blocks[b % std::size(blocks)], static_cast<int>(input.size() - at));
            if (b % 5 == 4) {
                actual[at] = blocked.step(input[at]);
                ++at;
                continue;
            }
            blocked.process(input.data() + at, n, actual.data() + at);
            at += n;
        }
        ASSERT_EQ(expected, actual) << "rate " << c.rate << ", pass band " << c.highPass << "-" << c.lowPass;
    }
}

// Values outside the byte range, fed one step at a time, leave the rings
// holding what 16-bit lanes cannot: blocks must take the wide arithmetic
// until those values have left every window, then go back to the fast one.
TEST(BandPassFilter, BlocksAfterStepsOutsideTheByteRangeGiveTheSameOutputAsSteps) {
    // In pairs of opposite sign, so that a window's sum can look like that of
    // bytes while the values in it are not.
    const int outside[] = {256, 1000, 70000, 1 << 20};
    for (int odd : outside) {
        BandPassFilter stepped(kEcgSampleRate, 20.0, 1.0), blocked(kEcgSampleRate, 20.0, 1.0);
        std::vector<uint8_t> input(3000);
        for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<uint8_t>(i * 37 % 256);
        std::vector<int> expected, actual(input.size());
        for (int i = 0; i < 50; ++i) {
            const int x = i % 7 == 3 ? odd : i % 7 == 4 ? -odd : 128;
            ASSERT_EQ(stepped.step(x), blocked.step(x)) << odd;
        }
        for (uint8_t x : input) expected.push_back(stepped.step(x));
        // Blocks of 100: the first few still see the odd values in a window.
        for (std::size_t at = 0; at < input.size(); at += 100)
            blocked.process(input.data() + at, 100, actual.data() + at);
        ASSERT_EQ(expected, actual) << odd;
    }
}

// The 16-bit division must equal the plain one for every dividend it accepts;
// some divisors have no 16-bit multiplier exact that far and are refused (the
// filter then keeps to 32 bits). The display filter's windows must be accepted.
TEST(NarrowMovingAverage, DivisionIsExactOverItsWholeRange) {
    int accepted = 0;
    for (int divisor = 2; divisor <= 257; ++divisor) {
        const auto division = narrowDivisionFor(divisor, divisor * 255);
        if (!division) continue;
        ++accepted;
        for (int s = 0; s <= divisor * 255; ++s)
            ASSERT_EQ(s / divisor, static_cast<int>((static_cast<uint32_t>(s) * division->multiplier) >>
                                                    (16 + division->shift)))
                << s << " / " << divisor;
    }
    EXPECT_GT(accepted, 200);
    EXPECT_TRUE(narrowDivisionFor(7, 7 * 255));
    EXPECT_TRUE(narrowDivisionFor(169, 169 * 255));
    struct Refused { int divisor, largest; };
    for (const Refused r : {Refused{1, 255}, Refused{0, 255}, Refused{258, 258 * 255}, Refused{340, 340 * 255}})
        EXPECT_FALSE(narrowDivisionFor(r.divisor, r.largest)) << r.divisor;
}

class RecordingProgress : public ProgressReporter {
public:
    wxString title, message;
    int range = -1, updates = 0, lastValue = 0;
    bool cancellable = true, closed = false;
    void open(const wxString& t, const wxString& m, int r, bool c) override {
        title = t; message = m; range = r; cancellable = c;
    }
    bool update(int value, const wxString*) override { ++updates; lastValue = value; return true; }
    void close() override { closed = true; }
};

std::vector<int32_t> readCache(const TempWorkDir& dir, const std::string& name) {
    const std::string bytes = dir.read(name);
    std::vector<int32_t> values(bytes.size() / 4);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<int32_t>(readBe32(reinterpret_cast<const uint8_t*>(bytes.data()) + 4 * i));
    return values;
}

TEST(Incident, DisplayCacheLeavesOutTheFilterLatency) {
    TempWorkDir dir;
    const auto catalogue = loadTestCatalogue(dir);
    struct Case { int samples; std::size_t bytes; };
    for (const Case c : {Case{100, 48}, Case{88, 0}, Case{10, 0}}) {
        Incident incident(*catalogue, "AED1");
        incident.ecg() = SampleBuffer(c.samples, 128);
        RecordingProgress progress;
        ASSERT_EQ(0, incident.formatEcgForDisplay(&progress));
        EXPECT_EQ(c.bytes, dir.read("AED1_ecg.sig").size());
        EXPECT_EQ("Progress...", progress.title);
        EXPECT_EQ("Formatting ECG data for display", progress.message);
        EXPECT_EQ(c.samples, progress.range);
        EXPECT_EQ(c.samples, progress.lastValue);
        EXPECT_FALSE(progress.cancellable);
        EXPECT_TRUE(progress.closed);
    }
    Incident empty(*catalogue, "AED2");
    EXPECT_EQ(-1, empty.formatEcgForDisplay());
    EXPECT_FALSE(dir.exists("AED2_ecg.sig"));
}

// The cache is filtered in chunks and written in large blocks: a record of
// several hours (many blocks, a last one partly filled) must come out value for
// value as one filter step a sample gives, the progress counting every chunk in
// order; a file that cannot be made still runs the progress through.
TEST(Incident, DisplayCacheOfALongRecordIsTheSteppedFilterInOrder) {
    TempWorkDir dir;
    std::vector<uint8_t> ecg(1700000 + 123);
    uint32_t state = 777;
    for (auto& v : ecg) v = static_cast<uint8_t>((state = state * 1664525u + 1013904223u) >> 24);
    BandPassFilter stepped(kEcgSampleRate, 20.0, 1.0);
    std::vector<int32_t> expected;
    for (std::size_t i = 0; i < ecg.size(); ++i) {
        const int value = stepped.step(ecg[i]);
        if (static_cast<int>(i) >= stepped.latency()) expected.push_back(value);
    }
    struct Case { wxString path; bool written; };
    for (const Case& c : {Case{dir.path() + "/long_ecg.sig", true}, Case{dir.path() + "/missing/long_ecg.sig", false}}) {
        class OrderedProgress : public ProgressReporter {
        public:
            std::vector<int> values;
            void open(const wxString&, const wxString&, int, bool) override {}
            bool update(int value, const wxString*) override { values.push_back(value); return true; }
            void close() override {}
        } progress;
        wxLogNull quiet;
        EXPECT_EQ(c.written, writeEcgDisplayCache(ecg, c.path, progress));
        ASSERT_EQ((ecg.size() + 4095) / 4096, progress.values.size());
        for (std::size_t k = 0; k < progress.values.size(); ++k)
            ASSERT_EQ(static_cast<int>(std::min((k + 1) * 4096, ecg.size())), progress.values[k]) << k;
        if (c.written) {
            EXPECT_TRUE(expected == readCache(dir, "long_ecg.sig"));
        }
    }
}

// The cache files are read by other programs: their bytes are pinned, so a
// faster filter cannot change a single one. The digests were also reproduced
// by an independent model of the filter's definition. Real rhythms, and a
// signal made to stress the arithmetic (full-scale steps, flat rails, noise)
// at lengths that end inside a block and just past the latency.
TEST(Incident, DisplayCacheBytesArePinned) {
    std::vector<uint8_t> stress(3 * 4096 + 1234 + 7);
    uint32_t state = 2024;
    for (std::size_t i = 0; i < stress.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        const std::size_t phase = i % 1500;
        stress[i] = phase < 300 ? 255 : phase < 600 ? 0 : phase < 700 ? static_cast<uint8_t>(i & 1 ? 255 : 0)
                                                                      : static_cast<uint8_t>(state >> 24);
    }
    const std::string cu01 = readFile(VELYRA_TEST_DATA_DIR "/ecg/cu01_ECG.u8");
    const std::string mitdb100 = readFile(VELYRA_TEST_DATA_DIR "/ecg/100_MLII.u8");
    struct Case { const char* name; std::vector<uint8_t> ecg; const char* sha256; };
    const Case cases[] = {
        {"cu01", {cu01.begin(), cu01.end()},
         "c31a1240fd38e12acb9e731060892bdd56c99363052376ba48f098c6a2e025fa"},
        {"100", {mitdb100.begin(), mitdb100.end()},
         "eb0aad19f61025a01f26eafc9fef04bdd00ce96ec587b601bc523af4c65409e1"},
        {"stress", stress, 
         "85c679d0f9ec1509f962d4430c695a90faa31f6052089ead488f3ef71f67eac9"},
        {"stress, 97 samples", {stress.begin() + 250, stress.begin() + 347},
         "0fd2d43bf7a7e1217559a2d9319a24e2c9921fc6a1937730b95a968ccd9b8f1e"},
    };
    TempWorkDir dir;
    for (const Case& c : cases) {
        RecordingProgress progress;
        ASSERT_TRUE(writeEcgDisplayCache(c.ecg, dir.path() + "/ref_ecg.sig", progress)) << c.name;
        EXPECT_EQ((c.ecg.size() - 88) * 4, dir.read("ref_ecg.sig").size()) << c.name;
        EXPECT_EQ(c.sha256, Sha256HexOfFile(dir.path() + "/ref_ecg.sig")) << c.name;
    }
}

// Normal sinus rhythm, 385 beats, sitting about 0.3 mV below zero.
TEST(Incident, DisplayFilterKeepsEveryQrsInPlaceAndRemovesTheBaseline) {
    const std::string raw = readFile(VELYRA_TEST_DATA_DIR "/ecg/100_MLII.u8");
    ASSERT_EQ(51198u, raw.size());
    TempWorkDir dir;
    const auto catalogue = loadTestCatalogue(dir);
    Incident incident(*catalogue, "AED1");
    incident.ecg().assign(raw.begin(), raw.end());
    ASSERT_EQ(0, incident.formatEcgForDisplay());
    const std::vector<int32_t> out = readCache(dir, "AED1_ecg.sig");
    ASSERT_EQ(raw.size() - 88, out.size());

    // Baseline: the raw mean is far from zero, the filtered one is not.
    double sum = 0;
    for (int32_t v : out) sum += v;
    EXPECT_LT(std::fabs(sum / out.size()), 1.0);

    // R peaks: local maxima above half the 99th percentile, at least 0.25 s apart.
    std::vector<int32_t> sorted = out;
    std::sort(sorted.begin(), sorted.end());
    const int32_t top = sorted[sorted.size() * 99 / 100];
    std::vector<std::size_t> peaks;
    for (std::size_t k = 1; k + 1 < out.size(); ++k) {
        if (out[k] < top / 2 || out[k] < out[k - 1] || out[k] < out[k + 1]) continue;
        if (!peaks.empty() && k - peaks.back() < 43) {
            if (out[k] > out[peaks.back()]) peaks.back() = k;
            continue;
        }
        peaks.push_back(k);
    }
    EXPECT_NEAR(385, static_cast<int>(peaks.size()), 4);

    // Cache value k belongs to input sample k: each filtered peak sits on a raw R peak.
    int misplaced = 0;
    for (std::size_t k : peaks) {
        if (k < 15 || k + 15 >= raw.size()) continue;
        std::size_t best = k - 15;
        for (std::size_t j = k - 15; j <= k + 15; ++j)
            if (static_cast<uint8_t>(raw[j]) > static_cast<uint8_t>(raw[best])) best = j;
        if (best + 3 < k || best > k + 3) ++misplaced;
    }
    EXPECT_LE(misplaced, 3);
}

} // namespace
} // namespace velyra
