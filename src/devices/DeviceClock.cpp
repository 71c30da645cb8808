#include "devices/DeviceClock.h"

#include "devices/datacell/DataCellLink.h"
#include "devices/zuz/PadLink.h"

namespace velyra {

bool readDeviceTime(PadLink& pad, wxDateTime& local) {
    local = wxDateTime();
    const int rc = pad.readClock(local);
    // 102: the ZUZ answered with registers that hold no time.
    return rc == zuz::kOk || rc == zuz::kUnexpectedAnswer;
}

bool readDeviceTime(DataCellLink& cell, wxDateTime& local) {
    if (!cell.initCard()) return false;
    local = cell.readClock();
    return true;
}

bool setDeviceTime(PadLink& pad, const wxDateTime& local) { return pad.setClock(local) == zuz::kOk; }

bool setDeviceTime(DataCellLink& cell, const wxDateTime& local) { return cell.writeClock(local); }

} // namespace velyra
