#pragma once

#include <vector>

namespace velyra {

// Paper scale on a screen: millimetres from the display's pixel density.
double pixelsPerMmFromPpi(double ppi);
// Pixels for one second at a paper speed, and for one millivolt at a gain.
double pixelsPerSecond(double pixelsPerMm, double mmPerSecond);
double pixelsPerMillivolt(double pixelsPerMm, double mmPerMillivolt);

// Which part of an incident the strips show: rows of equal length, one under
// the other, the first starting at first(). Knows nothing of pixels.
class StripViewport {
public:
    explicit StripViewport(double durationSeconds = 0);

    double duration() const { return duration_; }
    double first() const { return first_; }
    double secondsPerRow() const { return secondsPerRow_; }
    int rows() const { return rows_; }
    double shownSeconds() const { return rows_ * secondsPerRow_; }
    // ±range of the strips' grids in the fitted (not paper) scale.
    double topMillivolts() const { return topMillivolts_; }

    void setDuration(double seconds);
    void setRows(int rows);
    // Row lengths the time zoom steps through: 1 s up to the whole incident.
    std::vector<double> zoomLevels() const;
    // Keeps the moment `anchor` where it is on the screen (its row and place
    // in the row), except where that would show time before the start.
    void setSecondsPerRow(double seconds, double anchor);
    // steps > 0 zooms in (shorter rows); returns whether anything changed.
    bool zoomTime(int steps, double anchor);
    bool zoomAmplitude(int steps);
    void setTopMillivolts(double mv) { topMillivolts_ = mv; }

    // The first shown second, kept between the start and the last position.
    void showFrom(double first);
    void panBy(double seconds) { showFrom(first_ + seconds); }
    // The whole row holding t second of the rows where it can be, as a
    // chosen event is shown.
    void showAround(double t);
    // So that t is shown; unchanged when it already is.
    void keepVisible(double t);
    void home() { showFrom(0); }
    void end();
    // The last first second: the row holding the end is the last row shown.
    double lastFirst() const;
    // Rows of the whole incident, the scroll bar's range is one more.
    int rowCount() const;

private:
    double duration_;
    double first_ = 0;
    double secondsPerRow_ = 10;
    int rows_ = 3;
    double topMillivolts_ = 2.5;
};

} // namespace velyra
