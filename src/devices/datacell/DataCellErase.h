#pragma once

namespace velyra {

class DataCellLink;

// The Data-Cell's erase as the event list's Erase does it, on an open link:
// the event blocks erased, the battery marked used up (both counters), then
// verified by reading back the last block, which holds the top of the
// incident table and reads all zeros once erased. True when verified.
bool eraseDataCellEvents(DataCellLink& link);

} // namespace velyra
