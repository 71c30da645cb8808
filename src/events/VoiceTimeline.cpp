#include "events/VoiceTimeline.h"

#include <algorithm>
#include <cmath>

namespace velyra {

long VoiceTimeline::lengthMs() const {
    return static_cast<long>(std::llround(samples_ * 1000.0 / kVoiceSampleRate));
}

double VoiceTimeline::SecondsAt(long positionMs) const { return offset_ + positionMs / 1000.0; }

long VoiceTimeline::PositionAt(double secondsFromIncidentStart) const {
    const double ms = (secondsFromIncidentStart - offset_) * 1000.0;
    if (!(ms > 0)) return 0; // also a NaN
    return std::min(lengthMs(), static_cast<long>(std::llround(std::min(ms, 1e12))));
}

bool VoiceTimeline::Covers(double secondsFromIncidentStart) const {
    const double into = secondsFromIncidentStart - offset_;
    return into >= 0 && into * 1000.0 <= lengthMs();
}

namespace {

wxString clock(long ms) {
    const long s = std::max(0L, ms) / 1000;
    if (s >= 3600) return wxString::Format("%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    return wxString::Format("%ld:%02ld", s / 60, s % 60);
}

} // namespace

wxString ElapsedText(long positionMs, long lengthMs) { return clock(positionMs) + " / " + clock(lengthMs); }

} // namespace velyra
