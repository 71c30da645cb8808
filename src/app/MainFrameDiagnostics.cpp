// The diagnostics page of the main window: the ZUZ's ten tests.
#include "app/MainFrame.h"

#include "app/CommunicationsError.h"
#include "app/GuiDiagnosticTestView.h"
#include "app/MainFrameIds.h"
#include "devices/zuz/DiagnosticTestRun.h"
#include "devices/zuz/PadLink.h"
#include "download/PadIncidentSource.h"
#include "management/FSTCanvas.h"

#include <wx/combobox.h>
#include <wx/intl.h>

namespace velyra {

// Takes ownership of the link and clears the switched-off flag. The incident source gets only a
// raw pointer to the link, so it must be told again whenever padLink_ is replaced or reset.
// Passing a null link hands the source a null pointer too.
void MainFrame::SetPadLink(std::unique_ptr<PadLink> link) {
    padLink_ = std::move(link);
    padSwitchedOff_ = false;
    padSource_->setLink(padLink_.get());
}

// PadReady comes first because it may reconnect a ZUZ that a test switched off, which fills
// padLink_ again. Only after that is a missing link reported as a communications error.
void MainFrame::OnRunDiagnostics(wxCommandEvent&) {
    if (!PadReady()) return;
    if (!padLink_) {
        ShowCommunicationsError(this, MissingDevice::Zuz);
        return;
    }
    ShowPage(PageState::DiagnosticTests);
}

// The combo box position indexes tests_ directly, so the box must list the tests in the same order
// as tests_. BuildDiagnosticsPage fills it that way. No selection, or an index past the end,
// leaves status field 1 as it was.
void MainFrame::OnTestSelected(wxCommandEvent&) {
    const int selection = testChoice_ ? testChoice_->GetSelection() : wxNOT_FOUND;
    if (selection >= 0 && selection < static_cast<int>(tests_.size()))
        SetStatusText(tests_[selection].description, 1);
}

void MainFrame::OnTestStart(wxCommandEvent&) { RunSelectedTest(); }

// The Start and Back buttons are found by id under panel_, and an id with no window is skipped.
// The combo box is reached through its own pointer.
void MainFrame::EnableTestControls(bool enable) {
    for (int id : {static_cast<int>(ID_TEST_START), static_cast<int>(ID_BACK_DIAGNOSTICS)})
        if (wxWindow* control = panel_->FindWindow(id)) control->Enable(enable);
    testChoice_->Enable(enable);
}

void MainFrame::RunSelectedTest() {
    if (testRunning_ || !PadReady()) return;
    if (!padLink_) {
        ShowCommunicationsError(this, MissingDevice::Zuz);
        return;
    }
    const int selection = testChoice_->GetSelection();
    if (selection < 0 || selection >= static_cast<int>(tests_.size()) || testRunning_) return;

    EnableTestControls(false);
    SetStatusText(_("Test running..."), 0);
    SetStatusText(wxEmptyString, 1);
    // Set before the run and cleared only after it: while it is true, OnDeviceWatch returns early,
    // so a device change cannot replace padLink_ under the running test.
    testRunning_ = true;
    bool switchedOff = false;
    {
        // The view and the run live only inside this block, so both are destroyed before
        // testRunning_ is cleared and the controls are enabled again.
        GuiDiagnosticTestView view(*this, *fstCanvas_);
        DiagnosticTestRun run(*padLink_, view);
        run.start(tests_[selection]);
        switchedOff = run.switchedPadOff();
    }
    testRunning_ = false;
    EnableTestControls(true);
    // Reported after the controls are back, so the switched-off message appears over a usable
    // page.
    if (switchedOff) OnPadSwitchedOff();
}

} // namespace velyra
