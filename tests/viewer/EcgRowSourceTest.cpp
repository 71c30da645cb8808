#include "viewer/EcgRowSource.h"

#include "events/Incident.h"
#include "events/TestCatalogue.h"
#include "wxUtility/BigEndian.h"

#include <gtest/gtest.h>

namespace velyra {
namespace {

using namespace test;

// A display cache whose value i is i, so every read shows where it came from.
void writeCache(const TempWorkDir& dir, const std::string& name, int values) {
    std::string bytes(static_cast<std::size_t>(values) * 4, '\0');
    for (int i = 0; i < values; ++i) writeBe32(reinterpret_cast<uint8_t*>(&bytes[4 * i]), static_cast<uint32_t>(i));
    dir.write(name + "_ecg.sig", bytes);
}

TEST(EcgRowSource, RowsStartEveryTenSecondsOfSamples) {
    const long starts[] = {0, 1706, 3413, 5120, 6826, 8533, 10240};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(starts[k], EcgRowSource::rowStart(k)) << k;

    TempWorkDir dir;
    const auto catalogue = loadTestCatalogue(dir);
    struct Case { int values; int rows; };
    for (const Case c : {Case{0, 1}, Case{1000, 1}, Case{1706, 2}, Case{5119, 3}, Case{5120, 4}, Case{5121, 4}}) {
        Incident incident(*catalogue, "AED1");
        writeCache(dir, "AED1", c.values);
        EXPECT_EQ(c.rows, EcgRowSource(incident).RowCount()) << c.values;
    }
    Incident missing(*catalogue, "AED2");
    EXPECT_EQ(-1, EcgRowSource(missing).sampleCount());
}

TEST(EcgRowSource, ReadsRowsAndRepeatsTheLastSampleOfShortRows) {
    TempWorkDir dir;
    const auto catalogue = loadTestCatalogue(dir);
    Incident incident(*catalogue, "AED1");
    writeCache(dir, "AED1", 5200);
    EcgRowSource source(incident);
    EcgRowSource::RowBuffer buffer(EcgRowSource::kRowCapacity, -7);

    EXPECT_EQ(1707, source.ReadRow(0, buffer));
    EXPECT_EQ(0, buffer[0]);
    EXPECT_EQ(1705, buffer[1705]);
    EXPECT_EQ(1705, buffer[1706]);
    EXPECT_EQ(1707, source.ReadRow(10, buffer));
    EXPECT_EQ(1706, buffer[0]);
    EXPECT_EQ(3412, buffer[1706]);
    EXPECT_EQ(80, source.ReadRow(30, buffer)); // the cache ends inside the row
    EXPECT_EQ(5120, buffer[0]);
    buffer[0] = -7;
    EXPECT_EQ(0, source.ReadRow(40, buffer));
    EXPECT_EQ(-7, buffer[0]); // left alone
}

TEST(EcgRowSource, GivesEachRowItsEventsRelativeToItsStart) {
    TempWorkDir dir;
    const auto catalogue = loadTestCatalogue(dir);
    Incident incident(*catalogue, "AED1");
    incident.rawEvents() = {{kPadsOn, 0, 1705}, {kPadsOn, 0, 1706}, {kPadsOn, 0, 3412}, {kPadsOn, 0, 3413}};
    incident.buildEventList();
    writeCache(dir, "AED1", 6000);
    EcgRowSource source(incident);

    const struct { int t; std::vector<int32_t> times; } rows[] = {
        {0, {1705}}, {10, {0, 1706}}, {20, {0}}, {30, {}}, {60, {}},
    };
    for (const auto& row : rows) {
        std::vector<EventItem> events;
        source.RowEvents(row.t, events);
        std::vector<int32_t> times;
        for (const EventItem& e : events) times.push_back(e.time());
        EXPECT_EQ(row.times, times) << row.t;
    }
}

} // namespace
} // namespace velyra
