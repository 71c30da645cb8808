#pragma once

#include "events/Incident.h"
#include "events/TestCatalogue.h"
#include "storage/StorageTestSupport.h"
#include "support/ProcessState.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace velyra::test {

// A trace that visits most byte values with steps format 8 stores exactly.
inline SampleBuffer trace(std::size_t samples, double phase) {
    SampleBuffer out(samples);
    for (std::size_t i = 0; i < samples; ++i)
        out[i] = static_cast<uint8_t>(std::lround(128.0 + 127.0 * std::sin(0.9 * static_cast<double>(i) + phase)));
    return out;
}

// The extremes of every field, and their bytes in the event file.
inline const RawEventList kEvents = {{60, 0, 10}, {7, 0x01020304, 170}, {65535, -1, 2147483647}};
inline const std::string kEventBytes("\x00\x3C\x00\x00\x00\x00\x00\x00\x00\x0A"
                                     "\x00\x07\x01\x02\x03\x04\x00\x00\x00\xAA"
                                     "\xFF\xFF\xFF\xFF\xFF\xFF\x7F\xFF\xFF\xFF",
                                     30);

inline std::vector<uint8_t> voiceBytes() {
    std::vector<uint8_t> v;
    for (int i = 0; i < 3 * 256; ++i) v.push_back(static_cast<uint8_t>(i * 7 + 128));
    return v;
}

struct RepositoryFixture {
    TempWorkDir dir;
    std::unique_ptr<EventCatalogue> catalogue = loadTestCatalogue(dir);

    std::unique_ptr<Incident> incident(const wxString& name, std::size_t samples, bool icg, bool voice) const {
        auto made = std::make_unique<Incident>(*catalogue, name);
        made->ecg() = trace(samples, 0.0);
        if (icg) made->icg() = trace(samples, 1.0);
        made->rawEvents() = kEvents;
        if (voice) {
            made->voice() = voiceBytes();
            made->writeTemporaryVoiceFile();
        }
        return made;
    }
};

// The log lines of one level ('E', 'W' or 'M'), without the level.
inline std::vector<std::string> logLines(const LogCapture& log, char level) {
    std::vector<std::string> out;
    for (const std::string& line : log.lines())
        if (line[0] == level) out.push_back(line.substr(2));
    return out;
}

} // namespace velyra::test
