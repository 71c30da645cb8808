/*
 * Draws a line meant to be kLineMm long at the current density, lets the user type what a ruler
 * really measures, and turns that into a corrected density. The line's pixel length is rounded
 * once from kLineMm times pixelsPerMm, and CalibratedPixelsPerMm divides that same rounded count
 * by the measured millimetres, so the drawn line and the result agree.
 */
#include "viewer/ScreenCalibrationDialog.h"

#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>

namespace velyra {

double PixelsPerMmFromRuler(double pixels, double mm) { return mm > 0 ? pixels / mm : 0; }

namespace {
class RulerLine : public wxWindow {
public:
    RulerLine(wxWindow* parent, int length) : wxWindow(parent, wxID_ANY), length_(length) {
        // Ten pixels of margin on each side: the line runs from x = 10 to 10 + length at y = 20,
        // with 24-pixel end ticks.
        SetMinSize(wxSize(length + 20, 40));
        SetBackgroundColour(*wxWHITE);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            dc.SetPen(wxPen(*wxBLACK, 2));
            dc.DrawLine(10, 20, 10 + length_, 20);
            dc.DrawLine(10, 8, 10, 32);
            dc.DrawLine(10 + length_, 8, 10 + length_, 32);
        });
    }

private:
    int length_;
};
} // namespace

ScreenCalibrationDialog::ScreenCalibrationDialog(wxWindow* parent, double pixelsPerMm)
    : wxDialog(parent, wxID_ANY, _("Calibrate the screen")), pixelsPerMm_(pixelsPerMm) {
    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* explanation = new wxStaticText(this, wxID_ANY,
                                         _("Hold a ruler to the line below and enter its length in millimetres. The "
                                           "strips are then drawn at true paper scale on this screen."));
    main->Add(explanation, 0, wxALL, 10);
    main->Add(new RulerLine(this, static_cast<int>(std::lround(kLineMm * pixelsPerMm))), 0, wxLEFT | wxRIGHT, 10);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, _("Measured length (mm):")), 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, 6);
    // The user may enter 20 to 400 mm in half-millimetre steps, starting from the nominal kLineMm.
    measured_ = new wxSpinCtrlDouble(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                                     20, 400, kLineMm, 0.5);
    row->Add(measured_);
    main->Add(row, 0, wxALL, 10);
    main->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
    // Wraps the text to the line's width but never narrower than 300 pixels, so a short line on a
    // low-density screen does not squeeze the text.
    explanation->Wrap(std::max(300, static_cast<int>(std::lround(kLineMm * pixelsPerMm))));
    SetSizerAndFit(main);
    CentreOnParent();
}

void ScreenCalibrationDialog::SetMeasuredMm(double mm) { measured_->SetValue(mm); }

double ScreenCalibrationDialog::CalibratedPixelsPerMm() const {
    // Example: at 3.78 px/mm the line is 378 pixels; a ruler reading of 90 mm gives 378 / 90 = 4.2
    // px/mm.
    return PixelsPerMmFromRuler(std::lround(kLineMm * pixelsPerMm_), measured_->GetValue());
}

} // namespace velyra
