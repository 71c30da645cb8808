#pragma once

#include "simulation/SignalPlan.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velyra::sim {

struct SpokenPrompt {
    double at;
    std::string text;   // what the prompt says; sets its syllables and length
    std::string key;    // names the recording: a prompt sounds the same every time
};

// What the device's microphone hears at 4096 samples/s: near silence (128),
// the spoken prompts, the metronome's ticks during CPR and the charging tone.
// A prompt is cut short when the next one starts, as the device's player does.
std::vector<uint8_t> synthesiseVoice(const SignalPlan& plan, const std::vector<SpokenPrompt>& prompts, unsigned seed);

// Seconds a prompt speaks (1.5 to 3), from the syllables of its text.
double promptSeconds(const std::string& text);

} // namespace velyra::sim
