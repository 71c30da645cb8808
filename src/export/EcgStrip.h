#pragma once

#include "export/ReportCanvas.h"
#include "export/SampleEnvelope.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velyra {

// One ECG strip on any canvas: the viewer's rows, the printout's and the case
// report's are all drawn here. Times are seconds from the incident's start,
// amplitudes millivolts, lengths millimetres of the canvas.

// Two points on the ECG a user measures between.
struct Caliper {
    double t1 = 0, mv1 = 0, t2 = 0, mv2 = 0;
};

// What a caliper reads: the interval, the rate it implies, the amplitude.
struct CaliperReadout {
    double milliseconds = 0;
    double perMinute = 0; // 0 when the interval is too short to imply a rate
    double millivolts = 0;
};
CaliperReadout readCaliper(const Caliper& caliper);
// "820 ms  73 /min  1.20 mV"
std::string caliperText(const Caliper& caliper);

// The mean heart rate of the beats within [from, to): per minute from the mean
// interval between neighbouring beats. Intervals over 3 s (below 20/min) are
// gaps in what the detector marks (fibrillation, compressions), not beats'
// intervals, and are left out; 0 when no interval remains.
double heartRateBetween(const std::vector<double>& beats, double from, double to);

struct StripEvent {
    double seconds = 0;
    std::string label; // UTF-8
    int style = 0;     // the catalogue's: 10 red, 5 blue, else black
};

// The recording and what is known about it; the pointers stay the caller's.
struct StripContent {
    const float* ecg = nullptr; // millivolts, sample k at k / rate seconds
    long count = 0;
    double rate = 170.66;
    // Of ecg, when the caller keeps one: long strips read it, not every sample.
    const SampleEnvelope* envelope = nullptr;
    const std::vector<StripEvent>* events = nullptr;       // by time
    const std::vector<double>* compressions = nullptr;     // by time
    const std::vector<double>* beats = nullptr;            // by time
    const std::vector<Caliper>* calipers = nullptr;
    // The filter's start-up transient: shaded, the trace not drawn in it.
    std::vector<std::pair<double, double>> blanked;
    double playhead = -1; // none when negative
    // The impedance, in its own units, scaled to its range in each strip.
    const float* impedance = nullptr;
    long impedanceCount = 0;
};

struct StripLayout {
    double x = 0, y = 0;      // the grid's top left corner
    double width = 250;       // of the grid
    double firstSecond = 0;
    double mmPerSecond = 25;
    double mmPerMillivolt = 10;
    double topMillivolts = 2; // the grid spans +top to -top
    // Grid line steps in seconds and millivolts; a step whose lines would lie
    // closer than two resolutions is left out.
    double fineSeconds = 0.04, coarseSeconds = 0.2;
    double fineMillivolts = 0.1, coarseMillivolts = 0.5;
    bool grid = true;
    bool zeroLine = false;      // a green 0 mV line, as on the viewer's default strips
    bool calibrationPulse = true; // 1 mV, left of the grid (8 mm are needed there)
    bool scaleTexts = false;    // millivolt figures left of the grid
    double labelBand = 8;       // above the grid, for event labels
    double labelPoints = 6.5;
    double resolution = 0.1;    // one device pixel
    bool timeTexts = true;      // start, middle and end below the grid
    double impedanceBand = 0;   // under the times; 0 draws no impedance

    double gridHeight() const { return 2 * topMillivolts * mmPerMillivolt; }
    double seconds() const { return width / mmPerSecond; }
    double lastSecond() const { return firstSecond + seconds(); }
    double xOf(double t) const { return x + (t - firstSecond) * mmPerSecond; }
    double yOf(double mv) const { return y + (topMillivolts - mv) * mmPerMillivolt; }
    double secondsAt(double px) const { return firstSecond + (px - x) / mmPerSecond; }
    double millivoltsAt(double py) const { return topMillivolts - (py - y) / mmPerMillivolt; }
    // Below the grid: the time texts, then the impedance.
    double impedanceTop() const { return y + gridHeight() + (timeTexts ? 4 : 1); }
    double bottom() const { return impedanceTop() + impedanceBand; }
};

void drawEcgStrip(ReportCanvas& canvas, const StripLayout& layout, const StripContent& content);

// "00:01:05", with tenths when the strip is shorter than three seconds.
std::string stripTimeText(double seconds, bool tenths);

} // namespace velyra
