// The AED management page's configuration command.
#include "app/MainFrame.h"

#include "app/CommunicationsError.h"
#include "app/GuiErrorPresenter.h"
#include "devices/datacell/DataCellLink.h"
#include "devices/datacell/DataCellSettings.h"
#include "management/AedConfigDialog.h"

#include <wx/log.h>

namespace velyra {

void MainFrame::OnAedConfig(wxCommandEvent&) { EditAedConfiguration(); }

void MainFrame::EditAedConfiguration() {
    DataCellLink link;
    GuiErrorPresenter errors(this);
    if (!link.open(&errors, false)) return;

    DataCellSettings settings(link);
    int volume = 0, backlight = 0;
    bool recording = false, selfTest = false, metronome = false, rechargeable = false;
    settings.getVolume(volume);
    settings.getBacklight(backlight);
    settings.getRecording(recording);
    settings.getSelfTest(selfTest);
    settings.getMetronome(metronome);
    settings.isRechargeable(rechargeable);
    if (link.hasRechargeableMarker()) rechargeable = true;
    int capacity = -1; // shown as unknown when it cannot be told
    if (!rechargeable && settings.getRemainingCapacity(capacity) < 0) {
        wxLogInfo("Failed to get battery capacity");
        capacity = -1;
    }
    link.close();
    if (settings.transferFailed()) {
        // Settings read from a card that did not answer would show made-up values.
        wxLogWarning("Failed to read the AED settings from the Data-Cell");
        ShowCommunicationsError(this, MissingDevice::DataCell);
        return;
    }

    AedConfigDialog dialog(this, rechargeable);
    dialog.SetVolume(volume);
    dialog.SetRecording(recording);
    dialog.SetBacklight(backlight);
    dialog.SetSelfTest(selfTest);
    dialog.SetMetronome(metronome);
    if (!rechargeable) dialog.SetCapacity(capacity);
    dialog.RememberValues();
    if (dialog.ShowModal() != wxID_OK) return;

    const bool changed = dialog.Volume() != volume || dialog.Recording() != recording ||
                         dialog.SelfTest() != selfTest || dialog.Metronome() != metronome ||
                         dialog.Backlight() != backlight;
    if (!changed || !link.open(&errors, false)) return;
    if (settings.setVolume(dialog.Volume()) < 0) wxLogInfo("Failed to set volume level");
    if (settings.setRecording(dialog.Recording()) < 0) wxLogInfo("Failed to set audio recording mode");
    if (settings.setSelfTest(dialog.SelfTest()) < 0) wxLogInfo("Failed to set full self test mode");
    if (settings.setMetronome(dialog.Metronome()) < 0) wxLogInfo("Failed to set metronome mode");
    if (settings.setBacklight(dialog.Backlight()) < 0) wxLogInfo("Failed to set backlight timer");
    link.close();
    if (settings.transferFailed()) {
        wxLogWarning("Failed to write the AED settings to the Data-Cell");
        ShowCommunicationsError(this, MissingDevice::DataCell);
    }
}

} // namespace velyra
