#pragma once

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <vector>

namespace velyra {

class EventCatalogue;
class PadLink;

// The ZUZ's 64-byte configuration sector and what the configuration dialog
// reads from it and writes into it.
namespace padconfig {

using Sector = std::array<uint8_t, 64>;

constexpr int kLanguageTens = 0;
constexpr int kLanguageUnits = 1;
constexpr int kVolume = 2;
constexpr int kFirstEnergy = 3;
constexpr int kMetronomeAlias = 8;
constexpr int kMetronome = 9;
constexpr uint8_t kMetronomeOn = 0xE9;
constexpr uint8_t kMetronomeOff = 0x18;

enum Volume { VolumeNone = 0, VolumeLow = 1, VolumeMed = 2, VolumeHigh = 3, VolumeMax = 4 };

// "100J", "150J", "200J"; "- - -" in all three unless the sequence is valid.
std::array<wxString, 3> energyTexts(const Sector& sector);
// 0 unset, -1 illegal, else tens * 10 + units.
int languageNumber(const Sector& sector);
bool metronomeOn(const Sector& sector);
// Byte 2 as a volume; an unknown value is logged and taken as High.
int volumeSetting(const Sector& sector);

// The voice languages the ZUZ's chip can speak, from the catalogue.
struct LanguageList {
    bool available = false;         // the ZUZ's language has an entry
    std::vector<wxString> labels;   // translated
    std::vector<int> numbers;       // the language number of each label
    int selection = -1;             // the ZUZ's language in the list
};
LanguageList languageList(const EventCatalogue& catalogue, int language);

// The user's choices written into the sector; `language` 0 keeps the sector's.
void applyChoices(Sector& sector, int volume, bool metronomeEnabled, bool legacy, int language);

// What the configuration command reads from a connected ZUZ before its
// dialog shows: the software version (also the sector's first three bytes
// on the first firmware, which keeps no configuration sector), the sector and
// the language. A ZUZ without a language is told to speak the first one.
struct Reading {
    Sector sector{};
    std::array<uint8_t, 3> version{};
    bool legacy = false; // firmware 1.0: no metronome, the short configuration form
    int language = 0;
};
enum class ReadResult {
    Ok,
    NoVersion,       // logged "Failed to get SW Version from ZUZ"
    NoSector,        // logged "Failed to get configSector from ZUZ" / "Failed to get config from ZUZ"
    LanguageNotSet,  // the first language could not be set: a communications error
    IllegalLanguage, // "The language detected is illegal."
};
ReadResult readConfiguration(PadLink& link, Reading& reading);

// The user's choices written as the dialog's OK writes them; false (logged)
// when the ZUZ did not take them.
bool writeConfiguration(PadLink& link, Sector& sector, bool legacy, int volume, bool metronomeEnabled, int language);

} // namespace padconfig
} // namespace velyra
