#pragma once

#include <wx/string.h>

namespace velyra {

constexpr int kVoiceSampleRate = 4096;

// Where the voice recording lies on the incident's time axis, which the ECG,
// the events and the strips share (seconds from the start of the recording).
// The device starts both recordings at switch-on: voice sample 0 is second 0,
// unless a recording is known to start late (offsetSeconds).
class VoiceTimeline {
public:
    explicit VoiceTimeline(long voiceSamples, double offsetSeconds = 0.0)
        : samples_(voiceSamples < 0 ? 0 : voiceSamples), offset_(offsetSeconds) {}

    // Length of the recording in milliseconds, as a player counts it.
    long lengthMs() const;
    // The moment of the incident a player position (ms into the voice) plays.
    double SecondsAt(long positionMs) const;
    // The player position that plays a moment of the incident, held within the
    // recording (before it: its start; after it: its end).
    long PositionAt(double secondsFromIncidentStart) const;
    // Whether the recording holds that moment.
    bool Covers(double secondsFromIncidentStart) const;

private:
    long samples_;
    double offset_;
};

// "m:ss / m:ss" (with hours, "h:mm:ss", from one hour), the time played and the
// recording's length; negative values count as 0.
wxString ElapsedText(long positionMs, long lengthMs);

} // namespace velyra
