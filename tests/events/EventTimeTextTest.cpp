/*
 * Checks that EventTimeText turns a sample count at a given rate into "hh : mm : ss" text with
 * optional milliseconds, keeping negative and very large counts readable.
 */
#include "events/EventTimeText.h"

#include <gtest/gtest.h>

namespace velyra {
namespace {

TEST(EventTimeText, FormatsSampleCountsAsClockTimes) {
    struct Case { int samples; bool ms; const char* text; };
    const Case cases[] = {
        {0, true, "00 : 00 : 00.000"},
        {1, true, "00 : 00 : 00.005"},
        {1706, true, "00 : 00 : 09.996"},
        {10240, true, "00 : 01 : 00.002"},
        {10240, false, "00 : 01 : 00"},
        {614376, true, "01 : 00 : 00.000"},
        {18 * 3600 * 171, false, "18 : 02 : 09"},
        // Damaged times stay readable: whole hours past 99, a sign, no wrap-around.
        {2147483647, true, "3495 : 23 : 23.533"},
        {-1706, true, "-00 : 00 : 09.996"},
        {-2147483647 - 1, false, "-3495 : 23 : 23"},
    };
    // Fractions are cut, not rounded: 1706 / 170.66 is 9.9965 s, shown as 09.996.
    for (const Case& c : cases) EXPECT_EQ(c.text, EventTimeText(c.samples, 170.66, c.ms)) << c.samples;
}

} // namespace
} // namespace velyra
