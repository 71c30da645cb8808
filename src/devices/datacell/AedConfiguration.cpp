#include "devices/datacell/AedConfiguration.h"

#include "devices/datacell/DataCellLink.h"
#include "devices/datacell/DataCellSettings.h"

#include <wx/log.h>

namespace velyra {

bool AedConfiguration::sameChoices(const AedConfiguration& o) const {
    return volume == o.volume && backlight == o.backlight && recording == o.recording && selfTest == o.selfTest &&
           metronome == o.metronome;
}

bool readAedConfiguration(DataCellLink& link, AedConfiguration& v) {
    DataCellSettings settings(link);
    v = AedConfiguration();
    settings.getVolume(v.volume);
    settings.getBacklight(v.backlight);
    settings.getRecording(v.recording);
    settings.getSelfTest(v.selfTest);
    settings.getMetronome(v.metronome);
    settings.isRechargeable(v.rechargeable);
    if (link.hasRechargeableMarker()) v.rechargeable = true;
    if (!v.rechargeable && settings.getRemainingCapacity(v.capacity) < 0) {
        v.capacity = -1; // shown as unknown
        wxLogInfo("Failed to get battery capacity");
    }
    return !settings.transferFailed();
}

AedWrite writeAedConfiguration(DataCellLink& link, const AedConfiguration& chosen) {
    DataCellSettings settings(link);
    bool ok = true;
    const auto check = [&ok](int result, const char* failure) {
        if (result >= 0) return;
        wxLogInfo(failure);
        ok = false;
    };
    check(settings.setVolume(chosen.volume), "Failed to set volume level");
    check(settings.setRecording(chosen.recording), "Failed to set audio recording mode");
    check(settings.setSelfTest(chosen.selfTest), "Failed to set full self test mode");
    check(settings.setMetronome(chosen.metronome), "Failed to set metronome mode");
    check(settings.setBacklight(chosen.backlight), "Failed to set backlight timer");
    if (settings.transferFailed()) return AedWrite::TransferFailed;
    return ok ? AedWrite::Written : AedWrite::SettingRefused;
}

} // namespace velyra
