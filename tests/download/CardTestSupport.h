#pragma once

// Generated HXU cards and recorders for the seams the card source reports through.

#include "download/UserNotices.h"
#include "support/ProgressRecorder.h"
#include "support/ShippedCatalogue.h"
#include "support/TestLog.h"
#include "events/EventCatalogue.h"
#include "simulation/HxuCardWriter.h"
#include "wxUtility/ProgressReporter.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace velyra::cardtest {

using test::codeOf;
using LogCapture = test::LogLines;
using test::shippedCatalogue;

constexpr char kSerial[] = "24681357";

inline wxDateTime day(int d) {
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(d), wxDateTime::Mar, 2026, 10, 15, 30);
}

enum class Kind { Rescue, NoShock, SelfTestPassed, SelfTestFailed };

// Synthesised once per kind and day: the signals take a moment to make.
inline const sim::SyntheticIncident& incident(Kind kind, int d = 1) {
    static std::map<std::pair<Kind, int>, sim::SyntheticIncident> made;
    auto it = made.find({kind, d});
    if (it != made.end()) return it->second;
    sim::Scenario s;
    switch (kind) {
    case Kind::Rescue: s = sim::typicalRescue(sim::DeviceKind::Hxu, kSerial, day(d)); break;
    case Kind::NoShock: s = sim::noShockRescue(sim::DeviceKind::Hxu, kSerial, day(d)); break;
    case Kind::SelfTestPassed: s = sim::selfTestStart(sim::DeviceKind::Hxu, kSerial, day(d), true); break;
    case Kind::SelfTestFailed: s = sim::selfTestStart(sim::DeviceKind::Hxu, kSerial, day(d), false); break;
    }
    sim::SyntheticIncident out;
    std::string error;
    EXPECT_TRUE(sim::buildIncident(shippedCatalogue(), s, out, &error)) << error;
    return made.emplace(std::make_pair(kind, d), std::move(out)).first->second;
}

inline sim::HxuCardSettings cardSettings() {
    sim::HxuCardSettings s;
    s.serial = kSerial;
    return s;
}

inline void place(sim::HxuCardImage& card, Kind kind, int d = 1) {
    std::string error;
    ASSERT_TRUE(card.add(incident(kind, d), &error)) << error;
}

inline void writeCard(const sim::HxuCardImage& card, const std::string& folder) {
    std::string error;
    ASSERT_TRUE(card.write(wxString::FromUTF8(folder.c_str()), &error)) << error;
}


using RecordingProgress = test::ProgressRecorder;

class RecordingNotices : public UserNotices {
public:
    void warning(const wxString& message, const wxString& caption) override {
        texts.push_back(std::string(message.utf8_str()));
        captions.push_back(std::string(caption.utf8_str()));
    }
    std::vector<std::string> texts, captions;
};

} // namespace velyra::cardtest
