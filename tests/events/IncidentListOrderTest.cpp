#include "events/IncidentListOrder.h"

#include <gtest/gtest.h>

#include <vector>

namespace velyra {
namespace {

// An AED incident: ecgSectors of 3 s each.
IncidentInfo incident(const wxDateTime& start, int ecgSectors) {
    IncidentInfo info(1, 100, 200);
    info.setStartTime(start);
    info.setEcgEnd(100 + ecgSectors - 1);
    return info;
}

TEST(IncidentListOrder, SortsByNumberDateTimeOfDayAndDuration) {
    const std::vector<IncidentInfo> infos = {
        incident(wxDateTime(2, wxDateTime::Mar, 2026, 9, 0, 0), 10),    // 30 s
        incident(wxDateTime(28, wxDateTime::Feb, 2026, 23, 15, 0), 3),  //  9 s
        incident(wxDateTime(), 100),                                    // no start known, 300 s
        incident(wxDateTime(2, wxDateTime::Mar, 2026, 7, 30, 0), 40),   // 120 s
        incident(wxDateTime(10, wxDateTime::Jan, 2025, 9, 0, 0), 10),   // 30 s
    };
    const struct { IncidentColumn column; bool ascending; std::vector<int> rows; } cases[] = {
        {IncidentColumn::Number, true, {0, 1, 2, 3, 4}},
        {IncidentColumn::Number, false, {4, 3, 2, 1, 0}},
        {IncidentColumn::Date, true, {4, 1, 3, 0, 2}},   // across months and years; undated last
        {IncidentColumn::Date, false, {0, 3, 1, 4, 2}},
        {IncidentColumn::Time, true, {3, 4, 0, 1, 2}},   // 07:30, 09:00 (older day first), 09:00, 23:15
        {IncidentColumn::Duration, true, {1, 0, 4, 3, 2}},
        {IncidentColumn::Duration, false, {2, 3, 0, 4, 1}}, // equal durations keep the device's order
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.rows, OrderIncidents(infos, c.column, c.ascending))
            << static_cast<int>(c.column) << (c.ascending ? " up" : " down");
    EXPECT_TRUE(OrderIncidents({}, IncidentColumn::Date, true).empty());
}

} // namespace
} // namespace velyra
