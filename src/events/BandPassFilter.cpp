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
      latency_(long_.length() / 2 + short_.halfLength()) {}

int BandPassFilter::step(int x) {
    const int a = short_.step(x);
    delay_[delayIndex_] = a;
    const int n = static_cast<int>(delay_.size());
    delayIndex_ = delayIndex_ == 0 ? n - 1 : delayIndex_ - 1;
    return delay_[delayIndex_] - long_.step(a);
}

} // namespace velyra
