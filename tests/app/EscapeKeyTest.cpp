// Esc leaves every window of the program as its Cancel, Close or Back button does.
#include "devices/Clock.h"
#include "devices/zuz/PadLink.h"
#include "download/HxuConfiguration.h"
#include "management/AedConfigDialog.h"
#include "management/ClockDialog.h"
#include "management/HxuConfigView.h"
#include "management/PadConfigDialog.h"
#include "security/PasswordPromptDialog.h"
#include "simulation/ZuzEmulator.h"
#include "storage/NewRecordTypeDialog.h"
#include "storage/PatientDetailsDialog.h"
#include "storage/RecordsIndex.h"
#include "support/KeyPress.h"
#include "support/TempWorkDir.h"
#include "viewer/ScreenCalibrationDialog.h"

#include <gtest/gtest.h>

#include <wx/app.h>

#include <functional>

namespace velyra {
namespace {

TEST(EscapeKey, ClicksTheButtonThatLeavesEachDialog) {
    test::TempWorkDir dir;
    ManualClock clock;
    sim::ZuzEmulator zuz(clock);
    PadLink link(PadLink::kConnect, PadLinkSeams{&zuz, &clock, nullptr});
    RecordsIndex index;
    const struct {
        const char* name;
        std::function<wxDialog*()> make;
        int leave; // the button Esc stands for
    } kDialogs[] = {
        {"password prompt", [] { return new PasswordPromptDialog(nullptr, wxID_ANY, "Password Protection"); },
         PasswordPromptDialog::ID_CANCEL},
        {"ZUZ clock", [&link] { return new ClockDialog(nullptr, link); }, ClockDialog::ID_CLOSE},
        {"HXU configuration", [] { return new HxuConfigView(nullptr, HxuConfiguration()); }, HxuConfigView::ID_CLOSE},
        {"new record type", [] { return new NewRecordTypeDialog(nullptr, "New Record Type"); }, wxID_CANCEL},
        {"patient details", [&index] { return new PatientDetailsDialog(nullptr, index, "", "Enter Patient Details"); },
         wxID_CANCEL},
        {"ZUZ configuration", [] { return new PadConfigDialog(nullptr); }, wxID_CANCEL},
        {"AED configuration", [] { return new AedConfigDialog(nullptr, false); }, wxID_CANCEL},
        {"screen calibration", [] { return new ScreenCalibrationDialog(nullptr, 4); }, wxID_CANCEL},
    };
    for (const auto& d : kDialogs) {
        wxDialog* dialog = d.make();
        dialog->Show();
        int clicked = wxID_NONE;
        // Caught before the dialog's own handler: a dialog shown without ShowModal cannot end modally.
        dialog->Bind(wxEVT_BUTTON, [&clicked](wxCommandEvent& e) { clicked = e.GetId(); }, d.leave);
        test::pressKey(dialog, WXK_ESCAPE);
        EXPECT_EQ(d.leave, clicked) << d.name;
        dialog->Destroy();
    }
    wxTheApp->ProcessIdle();
}

} // namespace
} // namespace velyra
