#pragma once

#include <wx/datetime.h>
#include <wx/string.h>

#include <array>
#include <cstdint>

namespace velyra {

class CardIncidentSource;

// What the HXU configuration view shows, computed from the card's
// "config.dat" (blocks A, B, C of 512 bytes) and its event log, without a
// window: the view only puts these texts and the gauge on screen. Texts are
// translated; opening logs the lines the program log keeps.
class HxuConfiguration {
public:
    static constexpr int kBlockSize = 512;
    using Blocks = std::array<uint8_t, 3 * kBlockSize>;

    // The view's values for the card in `folder`, with `today` the local date
    // the age counts to. False, without logging, when "config.dat" does not
    // exist (the view then shows the "Communications Error" box).
    static bool load(const wxString& folder, CardIncidentSource& source, const wxDateTime& today,
                     HxuConfiguration& out);

    // usePercent: the card's usage figure (cardUsage); padsOn: cardHasPadsOn.
    HxuConfiguration(const Blocks& blocks, const wxDateTime& today, float usePercent, int padsOn);
    HxuConfiguration() = default;

    // The view's texts.
    wxString volume;
    wxString language;
    wxString metronome;
    wxString cprRate;
    wxString cprDuration;
    wxString expiryDate;
    wxString softwareVersion;
    wxString serialNumber;

    // The gauge (range 100): its value, whether it is enabled, and the text
    // below it: empty, "Unknown" or "Battery Expired".
    int gaugeValue = 0;
    bool gaugeEnabled = true;
    wxString batteryNote;

    // What they were computed from.
    int languageNumber = 0;
    int manufactureDay = 0, manufactureMonth = 0, manufactureYear = 0;
    bool manufactureDateValid = false;
    int ageMonths = 0;
    double lifeFraction = 0;
    float usePercent = 0;
};

// The HXU's serial text from block C of the card's "config.dat" (the card's
// identity, stamped on its list). False when "config.dat" does not exist;
// `serial` is empty when the block holds none.
bool readHxuSerial(const wxString& folder, wxString& serial);

// The language name of a language number, translated ("Undefined" above 71).
wxString hxuLanguageName(int number);

} // namespace velyra
