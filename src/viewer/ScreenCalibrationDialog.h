#pragma once

#include <wx/dialog.h>

class wxSpinCtrlDouble;

namespace velyra {

// The user holds a ruler to a line drawn 100 mm long at the density the
// program believes, and types the length it really has on this screen.
class ScreenCalibrationDialog : public wxDialog {
public:
    static constexpr double kLineMm = 100;
    ScreenCalibrationDialog(wxWindow* parent, double pixelsPerMm);
    // The density the measurement implies.
    double CalibratedPixelsPerMm() const;
    void SetMeasuredMm(double mm);

private:
    double pixelsPerMm_;
    wxSpinCtrlDouble* measured_ = nullptr;
};

// Pixels per millimetre when a line of `pixels` measures `mm`; 0 for no length.
double PixelsPerMmFromRuler(double pixels, double mm);

} // namespace velyra
