#include "events/BandPassFilter.h"

#include "events/FrequencyConverter.h"

namespace velyra {
namespace {
int lengthFor(double cutOff, double rate) {
    return FrequencyConverter::samplesFromMs(FrequencyConverter::msFromFrequency(cutOff), rate);
}
} // namespace

BandPassFilter::BandPassFilter(double sampleRate, double lowPassHz, double highPassHz)
    : short_(lengthFor(lowPassHz, sampleRate)),
      long_(lengthFor(highPassHz, sampleRate)),
      delay_(long_.length() / 2 > 0 ? long_.length() / 2 : 1, 0),
      delayLast_(static_cast<int>(delay_.size()) - 1),
      latency_(long_.length() / 2 + short_.halfLength()) {}

namespace {

// The moving average's division: multiply and shift for the usual
// non-negative sum, the plain division otherwise.
inline int average(int sum, uint64_t reciprocal, int shift, int window) {
    if (sum >= 0) return static_cast<int>((static_cast<uint64_t>(sum) * reciprocal) >> shift);
    return sum / window;
}

// Ring buffer to a straight history, oldest first. A moving average of n slots
// keeps its last n − 1 inputs just past its write slot, newest first; the
// delay line keeps its last values the same way past its index.
void unroll(const std::vector<int>& ring, int next, int values, int* history) {
    const int n = static_cast<int>(ring.size());
    for (int t = 0; t < values; ++t) history[t] = ring[(next + values - t) % n];
}

void rollBack(std::vector<int>& ring, int next, int values, const int* history) {
    const int n = static_cast<int>(ring.size());
    for (int t = 0; t < values; ++t) ring[(next + values - t) % n] = history[t];
}

int backwards(int index, int steps, int n) { return static_cast<int>(((index - steps) % n + n) % n); }

} // namespace

// The same arithmetic as step(), run as two straight passes over a history
// followed by the block: no ring index in the loops, so each pass is a short
// dependency chain the processor pipelines.
void BandPassFilter::process(const uint8_t* in, int count, int* out) {
    if (count <= 0) return;
    const int shortWindow = short_.last_;
    const int longWindow = long_.last_;
    const int delay = static_cast<int>(delay_.size()) - 1; // an output is the short average `delay` steps ago

    std::vector<int>& x = scratchInput_;
    x.resize(static_cast<std::size_t>(shortWindow) + count);
    unroll(short_.buffer_, short_.write_, shortWindow, x.data());
    for (int i = 0; i < count; ++i) x[shortWindow + i] = in[i];

    // Both the long average and the delay line are fed the short average, so
    // the long average's history also holds the delayed values.
    std::vector<int>& a = scratchAverage_;
    a.resize(static_cast<std::size_t>(longWindow) + count);
    unroll(long_.buffer_, long_.write_, longWindow, a.data());

    int sum = short_.sum_;
    {
        const uint64_t reciprocal = short_.reciprocal_;
        const int shift = short_.shift_;
        const int* const older = x.data();
        const int* const newer = x.data() + shortWindow;
        int* const averaged = a.data() + longWindow;
        for (int i = 0; i < count; ++i) {
            sum += newer[i] - older[i];
            averaged[i] = average(sum, reciprocal, shift, shortWindow);
        }
    }
    short_.sum_ = sum;

    sum = long_.sum_;
    {
        const uint64_t reciprocal = long_.reciprocal_;
        const int shift = long_.shift_;
        const int* const older = a.data();
        const int* const newer = a.data() + longWindow;
        const int* const delayed = a.data() + longWindow - delay;
        for (int i = 0; i < count; ++i) {
            sum += newer[i] - older[i];
            out[i] = delayed[i] - average(sum, reciprocal, shift, longWindow);
        }
    }
    long_.sum_ = sum;

    // The rings as count calls of step() would have left them.
    const int shortSlots = short_.length(), longSlots = long_.length(), delaySlots = static_cast<int>(delay_.size());
    short_.write_ = backwards(short_.write_, count, shortSlots);
    short_.oldest_ = backwards(short_.write_, 1, shortSlots);
    rollBack(short_.buffer_, short_.write_, shortWindow, x.data() + count);
    long_.write_ = backwards(long_.write_, count, longSlots);
    long_.oldest_ = backwards(long_.write_, 1, longSlots);
    rollBack(long_.buffer_, long_.write_, longWindow, a.data() + count);
    delayIndex_ = backwards(delayIndex_, count, delaySlots);
    if (delay > 0) rollBack(delay_, delayIndex_, delay, a.data() + count + longWindow - delay);
}

} // namespace velyra
