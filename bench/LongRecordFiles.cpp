#include "LongRecordFiles.h"

#include "storage/RecordsIndex.h"
#include "wxUtility/BigEndian.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

namespace velyra::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kEcgSamples = 102396;    // 10 minutes at 170.66 per second
constexpr int kVoiceSamples = 2457600; // 10 minutes at 4096 per second

void writeBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::vector<uint8_t> realEcg() {
    std::ifstream in(VELYRA_TEST_DATA_DIR "/ecg/100_MLII.u8", std::ios::binary);
    std::vector<uint8_t> ecg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (ecg.empty()) ecg.assign(51198, 128);
    return ecg;
}

// Format 8 stores each signal's first differences, limited to a byte, frame by
// frame, from the initial values the header states (128 and 127), so that the
// values stay the 8 bits a device records and the import's load check takes them.
// The header carries each signal's checksum: the 16-bit sum of its values.
struct SignalFile {
    std::string bytes;
    int16_t ecgChecksum = 0, icgChecksum = 0;
};

SignalFile signalFile(const std::vector<uint8_t>& ecg, int offset, int seed) {
    std::string dat;
    dat.reserve(2 * kEcgSamples);
    int lastEcg = 128, lastIcg = 127;
    uint16_t ecgSum = 0, icgSum = 0;
    for (int i = 0; i < kEcgSamples; ++i) {
        const int e = ecg[(i + offset) % ecg.size()];
        const double t = i / 170.66;
        const int icg =
            static_cast<int>(127 + 20 * std::sin(2 * M_PI * 0.25 * t + seed) + 3 * std::sin(2 * M_PI * 1.3 * t));
        const int de = std::clamp(e - lastEcg, -128, 127), di = std::clamp(icg - lastIcg, -128, 127);
        dat += static_cast<char>(de);
        dat += static_cast<char>(di);
        lastEcg += de;
        lastIcg += di;
        ecgSum = static_cast<uint16_t>(ecgSum + lastEcg);
        icgSum = static_cast<uint16_t>(icgSum + lastIcg);
    }
    return {dat, static_cast<int16_t>(ecgSum), static_cast<int16_t>(icgSum)};
}

// Speech-like bursts over a noise floor, as the device's microphone records a rescue.
std::string voiceFile(uint32_t seed) {
    std::string au(28, '\0');
    const uint32_t header[] = {0x2E736E64, 28, kVoiceSamples, 2, 4096, 1, 0};
    for (int i = 0; i < 7; ++i) writeBe32(reinterpret_cast<uint8_t*>(&au[4 * i]), header[i]);
    au.reserve(28 + kVoiceSamples);
    static std::vector<double> sine;
    if (sine.empty())
        for (int i = 0; i < 4096; ++i) sine.push_back(std::sin(2 * M_PI * i / 4096));
    uint32_t state = seed * 2654435761u + 1;
    uint32_t pitch = 140, phase = 0;
    for (int i = 0; i < kVoiceSamples; ++i) {
        state = state * 1664525u + 1013904223u;
        // Syllables of 0.2 s, phrases of 4.5 s, pauses of 2.5 s, the pitch wandering each second.
        const int inSecond = i % 4096, inPhrase = i % (7 * 4096);
        const double syllable = inPhrase < 18432 ? std::max(0.0, sine[(i * 10) % 4096]) : 0.0;
        if (inSecond == 0) pitch = 110 + (state >> 24) % 90;
        phase += pitch;
        double v = 0;
        for (uint32_t h = 1; h <= 4; ++h) v += sine[(phase * h) % 4096] / h;
        const int noise = static_cast<int>((state >> 27) & 7) - 4;
        au += static_cast<char>(static_cast<int>(40 * syllable * v) + noise);
    }
    return au;
}

} // namespace

std::vector<wxString> writeLongRecords(const fs::path& workdir, int count) {
    fs::create_directories(workdir / "Repository");
    const std::vector<uint8_t> ecg = realEcg();
    std::vector<wxString> keys;
    std::string details;
    for (int r = 0; r < count; ++r) {
        const std::string key = "AED1234567" + std::to_string(10 + r) + "0103261430";
        keys.push_back(key);
        const fs::path base = workdir / "Repository" / key;
        const SignalFile dat = signalFile(ecg, r * 997, r);
        writeBytes(base.string() + ".header", key + " 2 170.66 102396 14:30:05 01/03/2026\r\n" + key +
                                                  ".dat 8 43(0)/mV 8 127 128 " + std::to_string(dat.ecgChecksum) +
                                                  " 0 ZMT AED Trace\r\n" + key + ".dat 8 194.0276(0)/ohms 8 127 127 " +
                                                  std::to_string(dat.icgChecksum) + " 0 ZMT AED ICG Trace\r\n");
        writeBytes(base.string() + ".dat", dat.bytes);
        std::string events;
        for (int e = 0; e < 200; ++e) {
            uint8_t rec[10];
            writeBe16(rec, static_cast<uint16_t>(0x0100 + e % 40));
            writeBe32(rec + 2, static_cast<uint32_t>(e * 3));
            writeBe32(rec + 6, static_cast<uint32_t>(e * 512));
            events.append(reinterpret_cast<char*>(rec), 10);
        }
        writeBytes(base.string() + ".evt", events);
        writeBytes(base.string() + ".au", voiceFile(r));
        RecordEntry entry;
        entry.key = key;
        entry.recordName = wxString::Format("Subject%04d", r + 1);
        entry.surname = "Doe";
        entry.forename = "Jane";
        entry.eventDateTime = "01/03/2026 14:30:05";
        details += formatRecordLine(entry);
    }
    writeBytes(workdir / "cache.index", "Subject\t" + std::to_string(count) + "\n");
    writeBytes(workdir / "cache.db", details);
    return keys;
}

} // namespace velyra::bench
