/*
 * Persists the strips' paper scale, grid, speed and gain, and the screen calibration, in the
 * configuration, and works out the display's pixel density. LoadStripScale prefers a stored
 * calibration to the display's reported density, then lays the saved choices over the
 * StripScreenScale defaults, ignoring speeds and gains outside the allowed sets. Each save writes
 * and flushes at once. Each function taking a config accepts null: loads fall back to defaults and
 * saves do nothing.
 */
#include "viewer/StripScaleSettings.h"

#include "viewer/StripViewport.h"

#include <wx/confbase.h>
#include <wx/display.h>

namespace velyra {
namespace {
const char kPaper[] = "/Viewer/PaperScale";
const char kSpeed[] = "/Viewer/MmPerSecond";
const char kGain[] = "/Viewer/MmPerMillivolt";
const char kGrid[] = "/Viewer/Grid";
const char kCalibration[] = "/Viewer/PixelsPerMm";

// Exact equality is used, so only a stored value equal to one of the listed figures passes.
bool oneOf(double value, std::initializer_list<double> allowed) {
    for (double a : allowed)
        if (value == a) return true;
    return false;
}
} // namespace

double DisplayPixelsPerMm(const wxWindow* window) {
    int index = window ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
    // No window, or one on no known display, falls back to the first display.
    if (index == wxNOT_FOUND) index = 0;
    const wxDisplay display(static_cast<unsigned>(index));
    const wxSize ppi = display.GetPPI();
    // A display reporting no horizontal density is taken as 96 ppi, 96 / 25.4 ≈ 3.78 pixels per
    // mm.
    double ppm = pixelsPerMmFromPpi(ppi.x > 0 ? ppi.x : 96);
#ifdef wxHAS_DPI_INDEPENDENT_PIXELS
    // The display counts its own pixels; a window draws in units its scale
    // factor times larger (two at GDK_SCALE=2). Sized in the display's
    // pixels, texts and lines came out twice as large.
    const double scale = window ? window->GetContentScaleFactor() : display.GetScaleFactor();
    if (scale > 0) ppm /= scale;
#endif
    return ppm;
}

double CalibratedPixelsPerMm(wxConfigBase* config) {
    // An absent entry reads as 0; anything below 1 or above 40 px/mm also returns 0, meaning
    // uncalibrated.
    double value = 0;
    if (config) config->Read(kCalibration, &value, 0.0);
    // A figure no screen has is a damaged setting: ignore it.
    return value >= 1 && value <= 40 ? value : 0;
}

void SaveCalibratedPixelsPerMm(wxConfigBase* config, double pixelsPerMm) {
    if (!config) return;
    config->Write(kCalibration, pixelsPerMm);
    // Flushed so the new calibration reaches storage now rather than at some later write.
    config->Flush();
}

StripScreenScale LoadStripScale(wxConfigBase* config, const wxWindow* window) {
    StripScreenScale scale;
    const double calibrated = CalibratedPixelsPerMm(config);
    scale.pixelsPerMm = calibrated > 0 ? calibrated : DisplayPixelsPerMm(window);
    if (!config) return scale;
    config->Read(kPaper, &scale.paper, false);
    config->Read(kGrid, &scale.grid, true);
    double speed = 25, gain = 10;
    config->Read(kSpeed, &speed, 25.0);
    config->Read(kGain, &gain, 10.0);
    // A stored speed of, say, 30 mm/s is not one of the choices, so the scale keeps its own
    // default.
    if (oneOf(speed, {12.5, 25, 50})) scale.mmPerSecond = speed;
    if (oneOf(gain, {5, 10, 20})) scale.mmPerMillivolt = gain;
    return scale;
}

void SaveStripScale(wxConfigBase* config, const StripScreenScale& scale) {
    if (!config) return;
    config->Write(kPaper, scale.paper);
    config->Write(kGrid, scale.grid);
    config->Write(kSpeed, scale.mmPerSecond);
    config->Write(kGain, scale.mmPerMillivolt);
    config->Flush();
}

} // namespace velyra
