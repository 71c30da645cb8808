#pragma once

#include "events/EventItem.h"

#include <wx/ffile.h>

#include <cstdint>
#include <vector>

namespace velyra {

class Incident;

// The filtered ECG of an incident's display cache, as 10-second rows.
// Ten seconds are 1706.6 samples, so rows alternate 1706, 1707, 1707 samples.
class EcgRowSource {
public:
    static constexpr int kRowCapacity = 1707;
    using RowBuffer = std::vector<int32_t>; // kRowCapacity values

    explicit EcgRowSource(const Incident& incident);

    // Values in the cache; -1 when it does not exist.
    long sampleCount() const { return sampleCount_; }
    // One more than the rows the samples fill completely.
    int RowCount() const;
    // The row starting at second t (a multiple of 10) into a buffer of
    // kRowCapacity values; returns how many are valid.
    int ReadRow(int t, RowBuffer& buffer);
    // Copies of the row's events, their times relative to the row start.
    void RowEvents(int t, std::vector<EventItem>& list) const;

    static long rowStart(int k);
    // The whole cache in millivolts (43 units per mV), for strips of any length.
    std::vector<float> ReadMillivolts();

private:
    const Incident& incident_;
    wxFFile cache_;
    long sampleCount_ = -1;
};

} // namespace velyra
