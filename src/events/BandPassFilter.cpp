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
      latency_(long_.length() / 2 + short_.halfLength()) {
    if (narrowMovingAveragesAvailable()) {
        shortDivision_ = narrowDivisionFor(short_.last_, short_.last_ * 255);
        longDivision_ = narrowDivisionFor(long_.last_, long_.last_ * 255);
    }
}

namespace {

// The moving average's division: multiply and shift for the usual
// non-negative sum, the plain division otherwise.
inline int average(int sum, uint64_t reciprocal, int shift, int window) {
    if (sum >= 0) return static_cast<int>((static_cast<uint64_t>(sum) * reciprocal) >> shift);
    return sum / window;
}

// Ring buffer to a straight history, oldest first. A moving average of n slots
// keeps its last n − 1 inputs just past its write slot, newest first; the
// delay line keeps its last values the same way past its index. The walk goes
// down from next + values, wrapping, without a division a slot.
template <typename F> void forEachSlot(int slots, int next, int values, F&& f) {
    int j = (next + values) % slots;
    for (int t = 0; t < values; ++t) {
        f(t, j);
        j = j == 0 ? slots - 1 : j - 1;
    }
}

template <typename T> void unroll(const std::vector<int>& ring, int next, int values, T* history) {
    forEachSlot(static_cast<int>(ring.size()), next, values, [&](int t, int j) { history[t] = static_cast<T>(ring[j]); });
}

template <typename T> void rollBack(std::vector<int>& ring, int next, int values, const T* history) {
    forEachSlot(static_cast<int>(ring.size()), next, values, [&](int t, int j) { ring[j] = history[t]; });
}

// The last `values` slots unroll() would read all hold bytes.
bool holdsBytes(const std::vector<int>& ring, int next, int values) {
    bool bytes = true;
    forEachSlot(static_cast<int>(ring.size()), next, values,
                [&](int, int j) { bytes = bytes && ring[j] >= 0 && ring[j] <= 255; });
    return bytes;
}

template <typename T> int sumOf(const T* values, int count) {
    int sum = 0;
    for (int i = 0; i < count; ++i) sum += values[i];
    return sum;
}

int backwards(int index, int steps, int n) { return static_cast<int>(((index - steps) % n + n) % n); }

} // namespace

void BandPassFilter::process(const uint8_t* in, int count, int* out) {
    if (count <= 0) return;
    if (!processNarrow(in, count, out)) processWide(in, count, out);
}

// Bytes in, so each short sum is at most 255 times its window and each short
// average a byte again; the long sums likewise. Once both windows' sums fit 16
// bits, eight samples go through each step at once.
bool BandPassFilter::processNarrow(const uint8_t* in, int count, int* out) {
    if (!shortDivision_ || !longDivision_) return false;
    const int shortWindow = short_.last_;
    const int longWindow = long_.last_;
    const int delay = static_cast<int>(delay_.size()) - 1;
    if (short_.sum_ < 0 || short_.sum_ > shortWindow * 255 || long_.sum_ < 0 || long_.sum_ > longWindow * 255 ||
        !holdsBytes(short_.buffer_, short_.write_, shortWindow) || !holdsBytes(long_.buffer_, long_.write_, longWindow))
        return false;

    const int padded = narrowPadded(count);
    std::vector<uint16_t>& x = narrowInput_;
    x.resize(static_cast<std::size_t>(shortWindow + padded));
    unroll(short_.buffer_, short_.write_, shortWindow, x.data());
    widenBytes(in, count, x.data() + shortWindow);

    std::vector<uint16_t>& a = narrowAverage_;
    a.resize(static_cast<std::size_t>(longWindow + padded));
    unroll(long_.buffer_, long_.write_, longWindow, a.data());
    narrowMovingAverage(x.data(), shortWindow, count, static_cast<uint16_t>(short_.sum_), *shortDivision_,
                        a.data() + longWindow);

    std::vector<uint16_t>& b = narrowLongAverage_;
    b.resize(static_cast<std::size_t>(padded));
    narrowMovingAverage(a.data(), longWindow, count, static_cast<uint16_t>(long_.sum_), *longDivision_, b.data());
    narrowDifference(a.data() + longWindow - delay, b.data(), count, out);

    short_.sum_ = sumOf(x.data() + count, shortWindow);
    long_.sum_ = sumOf(a.data() + count, longWindow);
    rollRingsForward(count, x.data() + count, a.data() + count);
    return true;
}

// The same arithmetic as step(), run as two straight passes over a history
// followed by the block: no ring index in the loops, so each pass is a short
// dependency chain the processor pipelines.
void BandPassFilter::processWide(const uint8_t* in, int count, int* out) {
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
    rollRingsForward(count, x.data() + count, a.data() + count);
}

template <typename T> void BandPassFilter::rollRingsForward(int count, const T* inputs, const T* averages) {
    const int shortWindow = short_.last_;
    const int longWindow = long_.last_;
    const int delay = static_cast<int>(delay_.size()) - 1;
    const int shortSlots = short_.length(), longSlots = long_.length(), delaySlots = static_cast<int>(delay_.size());
    short_.write_ = backwards(short_.write_, count, shortSlots);
    short_.oldest_ = backwards(short_.write_, 1, shortSlots);
    rollBack(short_.buffer_, short_.write_, shortWindow, inputs);
    long_.write_ = backwards(long_.write_, count, longSlots);
    long_.oldest_ = backwards(long_.write_, 1, longSlots);
    rollBack(long_.buffer_, long_.write_, longWindow, averages);
    delayIndex_ = backwards(delayIndex_, count, delaySlots);
    if (delay > 0) rollBack(delay_, delayIndex_, delay, averages + longWindow - delay);
}

} // namespace velyra
