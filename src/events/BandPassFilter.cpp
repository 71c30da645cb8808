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

// A moving average's state held in locals for the length of a block.
struct Average {
    int* b;
    int last, write, oldest, sum, shift;
    uint64_t reciprocal;

    int step(int x) {
        b[write] = x;
        sum += x - b[oldest];
        write = write == 0 ? last : write - 1;
        oldest = oldest == 0 ? last : oldest - 1;
        if (sum >= 0) return static_cast<int>((static_cast<uint64_t>(sum) * reciprocal) >> shift);
        return sum / last;
    }
};

} // namespace

void BandPassFilter::process(const uint8_t* in, int count, int* out) {
    Average s{short_.buffer_.data(), short_.last_, short_.write_, short_.oldest_, short_.sum_, short_.shift_, short_.reciprocal_};
    Average l{long_.buffer_.data(), long_.last_, long_.write_, long_.oldest_, long_.sum_, long_.shift_, long_.reciprocal_};
    int* const d = delay_.data();
    int index = delayIndex_;
    const int last = delayLast_;
    for (int i = 0; i < count; ++i) {
        const int a = s.step(in[i]);
        d[index] = a;
        index = index == 0 ? last : index - 1;
        out[i] = d[index] - l.step(a);
    }
    short_.write_ = s.write; short_.oldest_ = s.oldest; short_.sum_ = s.sum;
    long_.write_ = l.write; long_.oldest_ = l.oldest; long_.sum_ = l.sum;
    delayIndex_ = index;
}

} // namespace velyra
