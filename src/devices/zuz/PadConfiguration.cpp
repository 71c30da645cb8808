#include "devices/zuz/PadConfiguration.h"

#include "devices/zuz/PadLink.h"
#include "events/EventCatalogue.h"

#include <algorithm>

#include <wx/intl.h>
#include <wx/log.h>

namespace velyra::padconfig {
namespace {

constexpr uint8_t kUnset = 0xFF;
const char* const kLanguageTable = "padLangID";

wxString languageLabel(const EventCodeEntry& entry) {
    std::string label = entry.shortText().empty() ? entry.text() : entry.shortText();
    const std::size_t dash = label.find(" - ");
    if (dash != std::string::npos) label.erase(dash);
    return wxGetTranslation(wxString::FromUTF8(label));
}

} // namespace

std::array<wxString, 3> energyTexts(const Sector& sector) {
    const uint8_t* e = &sector[kFirstEnergy];
    const bool known = e[0] >= 1 && e[0] <= 3 && e[1] >= 1 && e[1] <= 3 && e[2] >= 1 && e[2] <= 3;
    const bool rising = e[1] >= e[0] && e[2] >= e[0] && e[2] >= e[1];
    if (!known || !rising) return {"- - -", "- - -", "- - -"};
    static const char* const joules[] = {"", "100J", "150J", "200J"};
    return {joules[e[0]], joules[e[1]], joules[e[2]]};
}

int languageNumber(const Sector& sector) {
    const uint8_t tens = sector[kLanguageTens], units = sector[kLanguageUnits];
    if (tens == kUnset || units == kUnset) return 0;
    if (tens > 9 || units > 9) return -1;
    return tens * 10 + units;
}

bool metronomeOn(const Sector& sector) {
    if (sector[kMetronome] == kMetronomeOn || sector[kMetronome] == kUnset) return true;
    return !(sector[kMetronome] == kMetronomeOff || sector[kMetronomeAlias] == kMetronomeOff);
}

int volumeSetting(const Sector& sector) {
    const int volume = sector[kVolume];
    if (volume >= VolumeLow && volume <= VolumeMax) return volume;
    wxLogError("Unknown speaker volume setting (%d)", volume);
    wxLogError("Setting speaker volume to %d ", static_cast<int>(VolumeHigh));
    return VolumeHigh;
}

LanguageList languageList(const EventCatalogue& catalogue, int language) {
    LanguageList list;
    const EventCodeEntry* current = catalogue.findSubCode(kLanguageTable, language);
    if (!current) return list;
    list.available = true;
    const std::size_t chip = current->mnemonic().find("CHIP");
    const std::string tag = chip == std::string::npos ? std::string() : current->mnemonic().substr(chip);
    for (int i = 1;; ++i) {
        const EventCodeEntry* entry = catalogue.findSubCode(kLanguageTable, i);
        if (!entry) break;
        if (entry->mnemonic().find(tag) == std::string::npos) {
            if (i <= language) continue;
            break;
        }
        if (i == language) list.selection = static_cast<int>(list.labels.size());
        list.labels.push_back(languageLabel(*entry));
        list.numbers.push_back(i);
    }
    return list;
}

void applyChoices(Sector& sector, int volume, bool metronomeEnabled, bool legacy, int language) {
    sector[kVolume] = static_cast<uint8_t>(volume);
    if (!legacy) {
        if (metronomeEnabled && sector[kMetronome] != kMetronomeOn) sector[kMetronome] = kMetronomeOn;
        if (!metronomeEnabled && sector[kMetronome] != kMetronomeOff) sector[kMetronome] = kMetronomeOff;
    }
    if (language != 0 && language != languageNumber(sector)) {
        sector[kLanguageTens] = static_cast<uint8_t>(language / 10);
        sector[kLanguageUnits] = static_cast<uint8_t>(language % 10);
    }
}

ReadResult readConfiguration(PadLink& link, Reading& r) {
    PadLink::SoftwareVersion version{};
    if (link.getSoftwareVersion(version) != zuz::kOk) {
        wxLogWarning("Failed to get SW Version from ZUZ");
        return ReadResult::NoVersion;
    }
    std::copy(version.begin(), version.end(), r.version.begin());
    std::copy(version.begin(), version.end(), r.sector.begin());
    r.legacy = version[0] == 1 && version[1] == 0;
    if (!r.legacy && link.readConfigSector(r.sector) != zuz::kOk) {
        wxLogWarning("Failed to get configSector from ZUZ");
        return ReadResult::NoSector;
    }
    if (r.legacy && !link.enterLegacyConfig()) {
        wxLogWarning("Failed to get config from ZUZ");
        return ReadResult::NoSector;
    }
    r.language = languageNumber(r.sector);
    if (r.language == 0) {
        // A ZUZ without a language speaks the first one; it is told so before anything is shown.
        r.language = 1;
        r.sector[kLanguageTens] = 0;
        r.sector[kLanguageUnits] = 1;
        if (!link.setLegacyConfiguration(r.sector)) return ReadResult::LanguageNotSet;
    }
    return r.language < 0 ? ReadResult::IllegalLanguage : ReadResult::Ok;
}

bool writeConfiguration(PadLink& link, Sector& sector, bool legacy, int volume, bool metronomeEnabled, int language) {
    applyChoices(sector, volume, metronomeEnabled, legacy, language);
    if (legacy) {
        if (link.setLegacyConfiguration(sector)) return true;
        wxLogError("Failed to set configuration to ZUZ");
        return false;
    }
    if (link.writeConfigSector(sector) == zuz::kOk) return true;
    wxLogError("Failed to write configuration sector to ZUZ");
    return false;
}

} // namespace velyra::padconfig
