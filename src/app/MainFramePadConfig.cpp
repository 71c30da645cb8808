// The ZUZ management page's configuration command.
#include "app/MainFrame.h"

#include "app/CommunicationsError.h"
#include "devices/zuz/PadLink.h"
#include "events/EventCatalogue.h"
#include "management/PadConfigDialog.h"

#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include <algorithm>

namespace velyra {

void MainFrame::OnPadConfig(wxCommandEvent&) { EditPadConfiguration(); }

// PadReady may reconnect a ZUZ that was switched off, so it runs before the check for a missing
// link.
void MainFrame::EditPadConfiguration() {
    if (!PadReady()) return;
    if (!padLink_) {
        ShowCommunicationsError(this, MissingDevice::Zuz);
        return;
    }
    padconfig::Reading reading;
    const padconfig::ReadResult read = padconfig::readConfiguration(*padLink_, reading);
    if (read == padconfig::ReadResult::NoVersion || read == padconfig::ReadResult::NoSector) {
        ShowCommunicationsError(this, MissingDevice::Zuz);
        return;
    }
    if (read == padconfig::ReadResult::LanguageNotSet) {
        SetStatusText(_("Communications Error"), 0);
        ShowCommunicationsError(this, MissingDevice::Zuz);
        return;
    }
    PadConfigDialog dialog(this);
    padconfig::Sector& sector = reading.sector;
    // A legacy sector has no metronome setting, so the control is disabled rather than filled.
    const bool legacy = reading.legacy;
    dialog.SetSoftwareVersion(
        wxString::Format("%d.%d.%d", reading.version[0], reading.version[1], reading.version[2]));
    dialog.SetVolume(padconfig::volumeSetting(sector));
    if (legacy) dialog.DisableMetronome();
    else dialog.SetMetronome(padconfig::metronomeOn(sector));
    dialog.SetEnergies(padconfig::energyTexts(sector));
    const int language = reading.language;
    // With an illegal language the dialog is filled but never shown. It is destroyed when the
    // method returns, so nothing can be written to the ZUZ.
    if (read == padconfig::ReadResult::IllegalLanguage) {
        dialog.languages()->Clear();
        wxMessageBox(_("The language detected is illegal.\nPlease contact your dealer for further information."),
                     _("Warning"), wxOK | wxICON_WARNING, this);
        return;
    }
    const padconfig::LanguageList languages = padconfig::languageList(*catalogue_, language);
    // A missing language option only warns. The dialog still opens with whatever list was built.
    if (!languages.available)
        wxMessageBox(_("Your current version of zeloptions.conf does not contain the language option for this "
                       "device.\nPlease contact your dealer for an update."),
                     _("Warning"), wxOK | wxICON_WARNING, this);
    dialog.SetLanguages(languages);

    // Recorded after every Set call, so the initial values are those read from the ZUZ. SetTarget
    // gets a reference to the local sector, which outlives ShowModal.
    dialog.RememberInitialValues();
    dialog.SetTarget(*padLink_, sector, legacy);
    // An error is shown only when the user pressed OK and the dialog reports that its write
    // failed.
    if (dialog.ShowModal() == wxID_OK && dialog.writeFailed()) ShowCommunicationsError(this, MissingDevice::Zuz);
}

} // namespace velyra
