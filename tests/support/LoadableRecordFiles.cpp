#include "support/LoadableRecordFiles.h"

#include <algorithm>
#include <cstdint>

namespace velyra::test {
namespace {

void appendBe32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

} // namespace

std::map<std::string, std::string> loadableRecordFiles(const std::string& key, int salt, std::size_t frames) {
    // Format 8 stores each signal's steps, at most a byte, from the initial
    // values the header states; each step heads for a new random target, so
    // the values cross the whole byte range and the steps take most byte values.
    std::string dat;
    dat.reserve(2 * frames);
    int value[2] = {128, 127};
    uint16_t sum[2] = {0, 0};
    uint32_t state = static_cast<uint32_t>(salt) * 2654435761u + 12345u;
    for (std::size_t i = 0; i < frames; ++i) {
        for (int s = 0; s < 2; ++s) {
            state = state * 1664525u + 1013904223u;
            const int target = static_cast<int>(state >> 24);
            const int step = std::clamp(target - value[s], -128, 127);
            value[s] += step;
            sum[s] = static_cast<uint16_t>(sum[s] + value[s]);
            dat += static_cast<char>(step);
        }
    }
    const auto checksum = [&](int s) { return std::to_string(static_cast<int16_t>(sum[s])); };
    std::string events;
    for (int e = 0; e < 4; ++e) {
        events += static_cast<char>(0x01);
        events += static_cast<char>((salt + e) & 0xFF);
        appendBe32(events, static_cast<uint32_t>(e * 3 + salt));
        appendBe32(events, static_cast<uint32_t>(e * 512));
    }
    std::string voice;
    for (const uint32_t word : {0x2E736E64u, 28u, 2000u, 2u, 4096u, 1u, 0u}) appendBe32(voice, word);
    for (int i = 0; i < 2000; ++i) voice += static_cast<char>((i * 7 + salt * 31) & 0xFF);
    return {
        {"header", key + " 2 170.66 " + std::to_string(frames) + " 14:30:05 01/03/2026\r\n" + key +
                       ".dat 8 43(0)/mV 8 127 128 " + checksum(0) + " 0 ZMT AED Trace\r\n" + key +
                       ".dat 8 194.0276(0)/ohms 8 127 127 " + checksum(1) + " 0 ZMT AED ICG Trace\r\n"},
        {"dat", dat},
        {"evt", events},
        {"au", voice},
    };
}

} // namespace velyra::test
