#include "export/SampleEnvelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace velyra {
namespace {

// 40000 samples, blocks of 32 and 1024 among them: a rising ramp with
// spikes on the samples either side of block edges, where a run read from
// the blocks would first go wrong.
std::vector<float> ramp() {
    std::vector<float> v(40000);
    for (std::size_t k = 0; k < v.size(); ++k) v[k] = static_cast<float>(k % 500) / 100.0f;
    v[31] = 90;
    v[32] = -90;
    v[1023] = -80;
    v[1024] = 80;
    v[32767] = 70;
    v[39999] = -70;
    return v;
}

TEST(SampleEnvelope, LowAndHighOfAnyRunAreThoseOfItsSamples) {
    const std::vector<float> v = ramp();
    const SampleEnvelope envelope(v.data(), static_cast<long>(v.size()));
    struct Run {
        long from, to;
    };
    const Run runs[] = {
        {0, 0},         {31, 31},       {30, 31},   {32, 33},     {31, 32},        {0, 31},
        {1, 30},        {33, 1022},     {33, 1023}, {1000, 1100}, {1024, 2047},    {1025, 32766},
        {32766, 32768}, {2048, 39998},  {0, 39999}, {39990, 39999}, {12345, 23456}, {5, 64},
    };
    for (const Run& r : runs) {
        const auto [lo, hi] = std::minmax_element(v.begin() + r.from, v.begin() + r.to + 1);
        const auto [low, high] = envelope.lowHigh(r.from, r.to);
        EXPECT_EQ(*lo, low) << r.from << "-" << r.to;
        EXPECT_EQ(*hi, high) << r.from << "-" << r.to;
    }
}

TEST(SampleEnvelope, ShortAndEmptyRecordings) {
    const std::vector<float> v = {3, -1, 2};
    const SampleEnvelope envelope(v.data(), 3);
    EXPECT_EQ(std::make_pair(-1.0f, 3.0f), envelope.lowHigh(0, 2));
    EXPECT_EQ(std::make_pair(2.0f, 2.0f), envelope.lowHigh(2, 2));
    EXPECT_TRUE(SampleEnvelope().empty());
    EXPECT_TRUE(SampleEnvelope(v.data(), 0).empty());
}

} // namespace
} // namespace velyra
