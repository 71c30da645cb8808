#pragma once

namespace velyra {

class DataCellLink;

// The AED settings the configuration window shows, as it reads them from the
// Data-Cell and writes them back.
struct AedConfiguration {
    static constexpr int kBacklightAlwaysOn = 3601; // seconds; the slider's top
    int volume = 0;        // 1 to 4 (Low, Med, High, Max)
    int backlight = 0;     // seconds, kBacklightAlwaysOn: always on
    bool recording = false;
    bool selfTest = false;
    bool metronome = false;
    bool rechargeable = false; // a rechargeable battery shows no capacity
    int capacity = -1;         // remaining, 1/64 s; -1 unknown

    // What the user can change: volume, backlight, recording, self test, metronome.
    bool sameChoices(const AedConfiguration& other) const;
};

// Reads every value through an open link (the link stays open); false when a
// transfer failed, and the values are then not to be shown.
bool readAedConfiguration(DataCellLink& link, AedConfiguration& values);
// Writes the user's choices through an open link, as the window's OK does
// once something changed. A setting out of its range is logged with the
// window's log line and left as it was.
enum class AedWrite { Written, SettingRefused, TransferFailed };
AedWrite writeAedConfiguration(DataCellLink& link, const AedConfiguration& chosen);

} // namespace velyra
