#include "events/VoiceTimeline.h"

#include "events/EcgDisplayCache.h"
#include "events/EventCatalogue.h"
#include "simulation/SyntheticIncident.h"
#include "support/ShippedCatalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace velyra {
namespace {

TEST(VoiceTimeline, MapsPlayerPositionsAndIncidentSecondsBothWays) {
    const VoiceTimeline voice(4096 * 90); // 90 s of voice from switch-on
    EXPECT_EQ(90000, voice.lengthMs());
    const struct { double seconds; long position; } cases[] = {
        {0.0, 0}, {12.345, 12345}, {90.0, 90000}, {-3.0, 0}, {120.0, 90000}, {NAN, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.position, voice.PositionAt(c.seconds)) << c.seconds;
    EXPECT_DOUBLE_EQ(47.25, voice.SecondsAt(47250));
    EXPECT_TRUE(voice.Covers(90.0));
    EXPECT_FALSE(voice.Covers(90.01));

    // A recording known to start late sits that much later on the incident's axis.
    const VoiceTimeline late(4096 * 10, 2.5);
    EXPECT_DOUBLE_EQ(2.5, late.SecondsAt(0));
    EXPECT_EQ(1000, late.PositionAt(3.5));
    EXPECT_FALSE(late.Covers(2.0));
}

TEST(VoiceTimeline, ElapsedTextShowsMinutesThenHours) {
    EXPECT_EQ("0:00 / 4:05", ElapsedText(0, 245999));
    EXPECT_EQ("1:01 / 59:59", ElapsedText(61000, 3599000));
    EXPECT_EQ("1:00:00 / 1:02:03", ElapsedText(3600000, 3723000));
    EXPECT_EQ("0:00 / 0:00", ElapsedText(-5, -1));
}

// Seconds from the start of the recording where a sound starts after at
// least 0.3 s of near silence: the onsets of the spoken prompts.
std::vector<double> promptOnsets(const std::vector<uint8_t>& voice, const VoiceTimeline& timeline) {
    std::vector<double> onsets;
    const int quietNeeded = kVoiceSampleRate * 3 / 10;
    int quiet = quietNeeded;
    for (std::size_t i = 0; i < voice.size(); ++i) {
        if (std::abs(int(voice[i]) - 128) <= 12) {
            ++quiet;
            continue;
        }
        if (quiet >= quietNeeded) onsets.push_back(timeline.SecondsAt(std::lround(i * 1000.0 / kVoiceSampleRate)));
        quiet = 0;
    }
    return onsets;
}

// The prompts an AED speaks are logged as events in ECG samples; the player
// plays its recording at voice samples. Heard through the mapping, every
// prompt must start when its event is written, also minutes in.
TEST(VoiceTimeline, PromptsOfASyntheticIncidentSoundAtTheirEvents) {
    const struct { double at; const char* prompt; } kPrompts[] = {
        {0.8, "SPK_CALL_EMERGENCY"}, {7.3, "SPK_REMOVE_CLOTHING"}, {19.65, "SPK_ATTACH_PADS"},
        {41.1, "SPK_CHECK_BREATHING"}, {250.45, "SPK_KEEP_PADS_ON"},
    };
    sim::Scenario scenario(sim::DeviceKind::Aed);
    scenario.start = wxDateTime(1, wxDateTime::Mar, 2026, 14, 30, 5);
    scenario.settings.metronome = false;
    scenario.durationSeconds = 260;
    for (const auto& p : kPrompts) scenario.actions.push_back({p.at, sim::ActionKind::VoicePrompt, 0, p.prompt});
    scenario.actions.push_back({260, sim::ActionKind::PowerOff});
    sim::SyntheticIncident incident;
    std::string error;
    ASSERT_TRUE(sim::buildIncident(test::shippedCatalogue(), scenario, incident, &error)) << error;

    // Ours, and the device's own "switching off" two seconds before the end.
    const int play = test::codeOf("EV_SPK_PLAY");
    std::vector<double> logged; // as the strips place them
    for (const RawEvent& e : incident.events)
        if (e.code == play) logged.push_back(e.time / kEcgSampleRate);
    ASSERT_EQ(std::size(kPrompts) + 1, logged.size());

    const VoiceTimeline timeline(static_cast<long>(incident.voice.size()));
    EXPECT_NEAR(260.0, timeline.lengthMs() / 1000.0, 0.5);
    const std::vector<double> heard = promptOnsets(incident.voice, timeline);
    ASSERT_EQ(logged.size(), heard.size());
    for (std::size_t i = 0; i < logged.size(); ++i) {
        // A prompt opens with 50 ms of its own silence before its first sound
        // (heard 59 to 65 ms after the event, the same at 1 s and at 258 s).
        EXPECT_GE(heard[i] - logged[i], 0.03) << "prompt " << i << " at " << logged[i] << " s";
        EXPECT_LE(heard[i] - logged[i], 0.09) << "prompt " << i << " at " << logged[i] << " s";
    }
    // And back: the player position for an event's moment is where its prompt was placed.
    for (std::size_t i = 0; i < std::size(kPrompts); ++i)
        EXPECT_NEAR(kPrompts[i].at * 1000, timeline.PositionAt(logged[i]), 10) << kPrompts[i].prompt;
}

} // namespace
} // namespace velyra
