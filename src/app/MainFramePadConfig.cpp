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

void MainFrame::EditPadConfiguration() {
    if (!PadReady()) return;
    if (!padLink_) {
        ShowCommunicationsError(this, MissingDevice::Zuz);
        return;
    }
    padconfig::Sector sector{};
    PadConfigDialog dialog(this);

    PadLink::SoftwareVersion version{};
    if (padLink_->getSoftwareVersion(version) != zuz::kOk) {
        wxLogWarning("Failed to get SW Version from ZUZ");
        ShowCommunicationsError(this, MissingDevice::Zuz);
        return;
    }
    std::copy(version.begin(), version.end(), sector.begin());
    dialog.SetSoftwareVersion(wxString::Format("%d.%d.%d", version[0], version[1], version[2]));

    const bool legacy = version[0] == 1 && version[1] == 0;
    if (!legacy) {
        if (padLink_->readConfigSector(sector) != zuz::kOk) {
            wxLogWarning("Failed to get configSector from ZUZ");
            ShowCommunicationsError(this, MissingDevice::Zuz);
            return;
        }
        dialog.SetVolume(padconfig::volumeSetting(sector));
        dialog.SetMetronome(padconfig::metronomeOn(sector));
    } else {
        dialog.DisableMetronome();
        if (!padLink_->enterLegacyConfig()) {
            wxLogWarning("Failed to get config from ZUZ");
            ShowCommunicationsError(this, MissingDevice::Zuz);
            return;
        }
        dialog.SetVolume(padconfig::volumeSetting(sector));
    }
    dialog.SetEnergies(padconfig::energyTexts(sector));

    int language = padconfig::languageNumber(sector);
    if (language == 0) {
        // A ZUZ without a language speaks the first one; it is told so before anything is shown.
        language = 1;
        sector[padconfig::kLanguageTens] = 0;
        sector[padconfig::kLanguageUnits] = 1;
        if (!padLink_->setLegacyConfiguration(sector)) {
            SetStatusText(_("Communications Error"), 0);
            ShowCommunicationsError(this, MissingDevice::Zuz);
            return;
        }
    }
    if (language < 0) {
        dialog.languages()->Clear();
        wxMessageBox(_("The language detected is illegal.\nPlease contact your dealer for further information."),
                     _("Warning"), wxOK | wxICON_WARNING, this);
        return;
    }
    const padconfig::LanguageList languages = padconfig::languageList(*catalogue_, language);
    if (!languages.available)
        wxMessageBox(_("Your current version of zeloptions.conf does not contain the language option for this "
                       "device.\nPlease contact your dealer for an update."),
                     _("Warning"), wxOK | wxICON_WARNING, this);
    dialog.SetLanguages(languages);

    dialog.RememberInitialValues();
    dialog.SetTarget(*padLink_, sector, legacy);
    if (dialog.ShowModal() == wxID_OK && dialog.writeFailed()) ShowCommunicationsError(this, MissingDevice::Zuz);
}

} // namespace velyra
