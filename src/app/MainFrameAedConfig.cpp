// The AED management page's configuration command.
#include "app/MainFrame.h"

#include "app/CommunicationsError.h"
#include "app/GuiErrorPresenter.h"
#include "devices/datacell/AedConfiguration.h"
#include "devices/datacell/DataCellLink.h"
#include "management/AedConfigDialog.h"

#include <wx/log.h>

namespace velyra {

void MainFrame::OnAedConfig(wxCommandEvent&) { EditAedConfiguration(); }

void MainFrame::EditAedConfiguration() {
    DataCellLink link;
    GuiErrorPresenter errors(this);
    if (!link.open(&errors, false)) return;

    AedConfiguration shown;
    const bool read = readAedConfiguration(link, shown);
    link.close();
    if (!read) {
        // Settings read from a card that did not answer would show made-up values.
        wxLogWarning("Failed to read the AED settings from the Data-Cell");
        ShowCommunicationsError(this, MissingDevice::DataCell);
        return;
    }

    AedConfigDialog dialog(this, shown.rechargeable);
    dialog.SetVolume(shown.volume);
    dialog.SetRecording(shown.recording);
    dialog.SetBacklight(shown.backlight);
    dialog.SetSelfTest(shown.selfTest);
    dialog.SetMetronome(shown.metronome);
    if (!shown.rechargeable) dialog.SetCapacity(shown.capacity);
    dialog.RememberValues();
    if (dialog.ShowModal() != wxID_OK) return;

    AedConfiguration chosen = shown;
    chosen.volume = dialog.Volume();
    chosen.recording = dialog.Recording();
    chosen.selfTest = dialog.SelfTest();
    chosen.metronome = dialog.Metronome();
    chosen.backlight = dialog.Backlight();
    if (chosen.sameChoices(shown) || !link.open(&errors, false)) return;
    const AedWrite written = writeAedConfiguration(link, chosen);
    link.close();
    if (written == AedWrite::TransferFailed) {
        wxLogWarning("Failed to write the AED settings to the Data-Cell");
        ShowCommunicationsError(this, MissingDevice::DataCell);
    }
}

} // namespace velyra
