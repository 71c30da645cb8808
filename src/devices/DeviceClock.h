#pragma once

#include <wx/datetime.h>

namespace velyra {

class DataCellLink;
class PadLink;

// A device's clock as the clock window reads and sets it. The time read is
// local; an invalid time means the clock chip is not ready. False when the
// device did not answer.
bool readDeviceTime(PadLink& pad, wxDateTime& local);
bool readDeviceTime(DataCellLink& cell, wxDateTime& local);
// Sets the device's clock to a local time (Synchronize: the computer's time);
// false when the device did not take it.
bool setDeviceTime(PadLink& pad, const wxDateTime& local);
bool setDeviceTime(DataCellLink& cell, const wxDateTime& local);

} // namespace velyra
