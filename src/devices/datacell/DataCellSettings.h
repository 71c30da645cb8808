#pragma once

#include <wx/string.h>

#include <array>
#include <cstdint>

namespace velyra {

class DataCellLink;

// The AED's user settings (block 1), the battery identity (block 3) and the
// battery usage (block 0) on the Data-Cell's card, through an open link.
// Every call reads its block afresh; setters change only their own bytes.
// Getters return 1 valid, 2 stored value out of range (output keeps its
// default), -3 no valid value; setters 1, or -3 for an argument out of range.
// A failed transfer is reported by the link on its console stream; the statuses
// describe the bytes the buffer then holds.
class DataCellSettings {
public:
    static constexpr int kValid = 1;
    static constexpr int kOutOfRange = 2;
    static constexpr int kInvalid = -3;

    explicit DataCellSettings(DataCellLink& link) : link_(link) {}

    int getVolume(int& volume);
    int setVolume(int volume);
    int getRecording(bool& on);
    int setRecording(bool on);
    int getBacklight(int& seconds);
    int setBacklight(int seconds);
    int getMetronome(bool& on);
    int setMetronome(bool on);
    int getSelfTest(bool& on);
    int setSelfTest(bool on);
    int isRechargeable(bool& on);
    // 0 when card and clock agree, 1 when not (both named in the text).
    int getBatterySerial(wxString& serial);
    // kValid with 0 to 10,856,000 units left; kInvalid with -1 when the
    // counters do not tell.
    int getRemainingCapacity(int& remaining);
    int markSpent();

    // A block read or write failed since construction: what was read or
    // written cannot be trusted, and the caller must say so.
    bool transferFailed() const { return transferFailed_; }

private:
    using Block = std::array<uint8_t, 512>;
    Block& read(unsigned block);
    void write(unsigned block);

    DataCellLink& link_;
    Block usage_{}, settings_{}, identity_{};
    bool transferFailed_ = false;
};

} // namespace velyra
