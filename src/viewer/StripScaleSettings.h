#pragma once

#include "viewer/EcgStripView.h"

class wxConfigBase;
class wxWindow;

namespace velyra {

// The strips' scale as the user last chose it, and the screen's calibration
// (pixels per millimetre a ruler confirmed), kept in the configuration.
// Without a calibration the display's reported density is used.
StripScreenScale LoadStripScale(wxConfigBase* config, const wxWindow* window);
void SaveStripScale(wxConfigBase* config, const StripScreenScale& scale);
// 0 when the user has not calibrated the screen.
double CalibratedPixelsPerMm(wxConfigBase* config);
void SaveCalibratedPixelsPerMm(wxConfigBase* config, double pixelsPerMm);
// The display's own figure (96 dpi when it reports none) in the units the
// window draws in, whatever the display's scale.
double DisplayPixelsPerMm(const wxWindow* window);

} // namespace velyra
