#include "wxUtility/BigEndian.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace velyra {
namespace {

// The block writer must give the bytes of one writeBe32 a value for every
// count: whole vectors, a tail, and none at all.
TEST(BigEndian, BlocksOfValuesAreWrittenAsOneAtATime) {
    const std::vector<int32_t> values = {0, 1, -1, 255, -256, 0x12345678, INT_MIN, INT_MAX, 0x00FF00FF, -88, 43};
    for (std::size_t count = 0; count <= values.size(); ++count) {
        std::vector<uint8_t> expected(4 * values.size(), 0xEE), actual(expected);
        for (std::size_t i = 0; i < count; ++i) writeBe32(expected.data() + 4 * i, static_cast<uint32_t>(values[i]));
        writeBe32s(actual.data(), values.data(), count);
        EXPECT_EQ(expected, actual) << count;
    }
    uint8_t bytes[4];
    const int32_t one = 0x12345678;
    writeBe32s(bytes, &one, 1);
    EXPECT_EQ(0x12, bytes[0]);
    EXPECT_EQ(0x78, bytes[3]);
}

} // namespace
} // namespace velyra
