#include "simulation/VoiceSynth.h"

#include "simulation/SynthRandom.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace velyra::sim {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = kVoiceRate;
constexpr double kPromptPeak = 55.0;  // units from 128

int syllables(const std::string& text) {
    int count = 0;
    bool inVowel = false;
    for (char c : text) {
        const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const bool vowel = l == 'a' || l == 'e' || l == 'i' || l == 'o' || l == 'u' || l == 'y';
        if (vowel && !inVowel) ++count;
        inVowel = vowel;
    }
    return std::clamp(count, 3, 12);
}

// Two-pole resonator with unity gain at 0 Hz (as in cascade formant synthesis).
class Resonator {
public:
    double step(double x, double frequency, double bandwidth) {
        const double r = std::exp(-kPi * bandwidth / kRate);
        const double b = 2 * r * std::cos(2 * kPi * frequency / kRate);
        const double c = -r * r;
        const double y = (1 - b - c) * x + b * y1_ + c * y2_;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    double y1_ = 0, y2_ = 0;
};

struct Vowel {
    double f1, f2;
};
// Formants below the 2048 Hz Nyquist limit of the recording.
const Vowel kVowels[] = {{730, 1090}, {530, 1840}, {300, 1900}, {570, 840}, {320, 900}, {660, 1700}, {490, 1350}};

std::size_t keyHash(const std::string& key) {
    std::size_t h = 2166136261u;
    for (unsigned char c : key) h = (h ^ c) * 16777619u;
    return h;
}

// Glottal flow (Rosenberg pulse); its first difference is the radiated source.
double glottalFlow(double phase) {
    if (phase < 0.4) return 0.5 * (1 - std::cos(kPi * phase / 0.4));
    if (phase < 0.56) return std::cos(kPi * (phase - 0.4) / 0.32);
    return 0;
}

// One prompt as a recording: syllables of a 120-220 Hz voice with falling
// pitch, formant-filtered, each opened by a short consonant of noise.
std::vector<double> speak(const std::string& text, const std::string& key) {
    SynthRandom random(static_cast<unsigned>(keyHash(key)), 20);
    const double seconds = promptSeconds(text);
    const int n = syllables(text);
    const double slot = (seconds - 0.1) / n;
    std::vector<double> out(static_cast<std::size_t>(seconds * kRate), 0.0);

    struct Syllable { double start, length, accent; Vowel vowel; bool consonant; };
    std::vector<Syllable> plan;
    for (int j = 0; j < n; ++j) {
        const Vowel v = kVowels[static_cast<std::size_t>(random.uniform() * std::size(kVowels)) % std::size(kVowels)];
        plan.push_back({0.05 + j * slot, slot * random.uniform(0.62, 0.85), random.uniform(0.65, 1.0), v, random.uniform() < 0.6});
    }

    Resonator r1, r2;
    double phase = 0, previousFlow = 0;
    double f1 = plan[0].vowel.f1, f2 = plan[0].vowel.f2;
    for (std::size_t k = 0; k < out.size(); ++k) {
        const double t = k / kRate;
        const Syllable* s = nullptr;
        for (const Syllable& c : plan)
            if (t >= c.start && t < c.start + c.length) s = &c;
        // Pitch falls over the sentence, rises a little on accented syllables.
        const double f0 = 185 - 45 * t / seconds + (s ? 18 * (s->accent - 0.8) : 0);
        phase += f0 / kRate;
        if (phase >= 1) phase -= 1;
        const double flow = glottalFlow(phase);
        double source = (flow - previousFlow) * 8;
        previousFlow = flow;
        double envelope = 0, noise = 0;
        if (s) {
            const double u = t - s->start;
            const double attack = std::min(1.0, u / 0.025), release = std::min(1.0, (s->length - u) / 0.05);
            envelope = s->accent * 0.5 * (1 - std::cos(kPi * std::min(attack, release)));
            // Formants glide towards the syllable's vowel.
            f1 += (s->vowel.f1 - f1) * 0.01;
            f2 += (s->vowel.f2 - f2) * 0.01;
            if (s->consonant && u < 0.06) noise = 0.35 * random.normal() * (1 - u / 0.06);
        }
        const double voiced = r2.step(r1.step(source * envelope, f1, 90), f2, 130);
        out[k] = voiced + noise;
    }
    double peak = 1e-9;
    for (double v : out) peak = std::max(peak, std::fabs(v));
    for (double& v : out) v *= kPromptPeak / peak;
    return out;
}

void addTone(std::vector<double>& out, double begin, double seconds, double fromHz, double toHz, double level) {
    const std::size_t from = static_cast<std::size_t>(begin * kRate);
    const std::size_t to = std::min(out.size(), static_cast<std::size_t>((begin + seconds) * kRate));
    double phase = 0;
    for (std::size_t k = from; k < to; ++k) {
        const double u = (k - from) / (seconds * kRate);
        phase += 2 * kPi * (fromHz + (toHz - fromHz) * u) / kRate;
        out[k] += level * std::sin(phase);
    }
}

} // namespace

double promptSeconds(const std::string& text) {
    return std::clamp(0.21 * syllables(text) + 0.35, 1.5, 3.0);
}

std::vector<uint8_t> synthesiseVoice(const SignalPlan& plan, const std::vector<SpokenPrompt>& prompts, unsigned seed) {
    std::vector<double> out(sampleCount(plan.durationSeconds, kRate), 0.0);
    for (std::size_t i = 0; i < prompts.size(); ++i) {
        const SpokenPrompt& p = prompts[i];
        const double stop = i + 1 < prompts.size() ? std::min(prompts[i + 1].at - 0.05, plan.durationSeconds)
                                                   : plan.durationSeconds;
        const std::vector<double> sound = speak(p.text, p.key);
        const std::size_t from = static_cast<std::size_t>(p.at * kRate);
        const std::size_t to = std::min({out.size(), from + sound.size(), static_cast<std::size_t>(std::max(0.0, stop) * kRate)});
        for (std::size_t k = from; k < to; ++k) out[k] += sound[k - from];
    }
    if (plan.metronome)
        for (const Compression& c : plan.compressions) addTone(out, c.at, 0.03, 1000, 1000, 18);
    for (const TimeSpan& c : plan.charges) addTone(out, c.begin, c.end - c.begin, 500, 1300, 9);

    SynthRandom random(seed, 8);
    std::vector<uint8_t> bytes(out.size());
    for (std::size_t k = 0; k < out.size(); ++k)
        bytes[k] = static_cast<uint8_t>(std::clamp(std::lround(128 + out[k] + 0.6 * random.normal()), 0L, 255L));
    return bytes;
}

} // namespace velyra::sim
