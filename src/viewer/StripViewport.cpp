#include "viewer/StripViewport.h"

#include <algorithm>
#include <cmath>

namespace velyra {

double pixelsPerMmFromPpi(double ppi) { return ppi / 25.4; }
double pixelsPerSecond(double pixelsPerMm, double mmPerSecond) { return pixelsPerMm * mmPerSecond; }
double pixelsPerMillivolt(double pixelsPerMm, double mmPerMillivolt) { return pixelsPerMm * mmPerMillivolt; }

StripViewport::StripViewport(double durationSeconds) : duration_(std::max(0.0, durationSeconds)) {}

void StripViewport::setDuration(double seconds) {
    duration_ = std::max(0.0, seconds);
    showFrom(first_);
}

void StripViewport::setRows(int rows) {
    rows_ = std::max(1, rows);
    showFrom(first_);
}

std::vector<double> StripViewport::zoomLevels() const {
    std::vector<double> levels;
    for (double s : {1.0, 2.0, 5.0, 10.0, 20.0, 30.0, 60.0, 120.0, 300.0, 600.0, 1200.0, 1800.0, 3600.0, 7200.0})
        if (s < duration_) levels.push_back(s);
    // The whole incident on one row, however long.
    levels.push_back(std::max(1.0, std::ceil(duration_)));
    return levels;
}

void StripViewport::setSecondsPerRow(double seconds, double anchor) {
    const double place = (anchor - first_) / secondsPerRow_; // rows and part of a row
    secondsPerRow_ = std::max(0.1, seconds);
    showFrom(anchor - place * secondsPerRow_);
}

bool StripViewport::zoomTime(int steps, double anchor) {
    const std::vector<double> levels = zoomLevels();
    // The level at or just above the current length.
    int at = static_cast<int>(std::lower_bound(levels.begin(), levels.end(), secondsPerRow_ - 1e-9) - levels.begin());
    at = std::clamp(at - steps, 0, static_cast<int>(levels.size()) - 1);
    if (std::fabs(levels[at] - secondsPerRow_) < 1e-9) return false;
    setSecondsPerRow(levels[at], anchor);
    return true;
}

bool StripViewport::zoomAmplitude(int steps) {
    const double next = std::clamp(topMillivolts_ / std::pow(2.0, steps), 0.3125, 20.0);
    if (std::fabs(next - topMillivolts_) < 1e-9) return false;
    topMillivolts_ = next;
    return true;
}

double StripViewport::lastFirst() const {
    // Rows are laid from the start; the last position shows the row with the
    // end as the second last when there are several, as the scroll bar did.
    const int last = rowCount() - 1;
    return std::max(0, last - std::max(0, rows_ - 2)) * secondsPerRow_;
}

int StripViewport::rowCount() const { return static_cast<int>(std::floor(duration_ / secondsPerRow_)) + 1; }

void StripViewport::showFrom(double first) { first_ = std::clamp(first, 0.0, std::max(0.0, lastFirst())); }

void StripViewport::showAround(double t) {
    const double row = std::floor(std::max(0.0, t) / secondsPerRow_);
    showFrom(std::max(0.0, row - 1) * secondsPerRow_);
}

void StripViewport::keepVisible(double t) {
    if (t >= first_ && t < first_ + shownSeconds()) return;
    showFrom(std::floor(std::max(0.0, t) / secondsPerRow_) * secondsPerRow_);
}

void StripViewport::end() { showFrom(lastFirst()); }

} // namespace velyra
