#include "download/HxuConfiguration.h"

#include "download/CardFile.h"
#include "download/CardIncidentSource.h"
#include "download/HxuCardLayout.h"
#include "wxUtility/BigEndian.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>

namespace velyra {
namespace {

constexpr int kLifeMonths = 66;         // from manufacture to the end of the battery's life
constexpr int kUsableMonths = 60;
constexpr int kGraceMonths = 7;         // an age up to this counts as new

wxString unknownText() { return _("Unknown"); }

} // namespace

wxString hxuLanguageName(int number) {
    // Language names by number 0 to 71.
    static const char* const kNames[72] = {
        wxTRANSLATE("Undefined"), wxTRANSLATE("English"), wxTRANSLATE("English"), wxTRANSLATE("French"),  // 0-3
        wxTRANSLATE("Austrian"), wxTRANSLATE("Italian"), wxTRANSLATE("German"), wxTRANSLATE("English"),  // 4-7
        wxTRANSLATE("Spanish"), wxTRANSLATE("Dutch"), wxTRANSLATE("English"), wxTRANSLATE("Sweedish"),  // 8-11
        wxTRANSLATE("Danish"), wxTRANSLATE("Finnish"), wxTRANSLATE("English"), wxTRANSLATE("Estonian"),  // 12-15
        wxTRANSLATE("Latvian"), wxTRANSLATE("Lithuanian"), wxTRANSLATE("German"), wxTRANSLATE("English"),  // 16-19
        wxTRANSLATE("Hungarian"), wxTRANSLATE("Polish"), wxTRANSLATE("Undefined"), wxTRANSLATE("Korean"),  // 20-23
        wxTRANSLATE("Japanese"), wxTRANSLATE("English"), wxTRANSLATE("Hebrew"), wxTRANSLATE("Turkish"),  // 24-27
        wxTRANSLATE("Greek"), wxTRANSLATE("English"), wxTRANSLATE("Danish"), wxTRANSLATE("Icelandic"),  // 28-31
        wxTRANSLATE("Norwegian"), wxTRANSLATE("Sweedish"), wxTRANSLATE("English"), wxTRANSLATE("Estonian"),  // 32-35
        wxTRANSLATE("Latvian"), wxTRANSLATE("Lithuanian"), wxTRANSLATE("German"), wxTRANSLATE("English"),  // 36-39
        wxTRANSLATE("Danish"), wxTRANSLATE("Icelandic"), wxTRANSLATE("Norwegian"), wxTRANSLATE("Sweedish"),  // 40-43
        wxTRANSLATE("English"), wxTRANSLATE("Sweedish"), wxTRANSLATE("Finnish"), wxTRANSLATE("English"),  // 44-47
        wxTRANSLATE("Spanish"), wxTRANSLATE("Dutch"), wxTRANSLATE("English"), wxTRANSLATE("French"),  // 48-51
        wxTRANSLATE("German"), wxTRANSLATE("Italian"), wxTRANSLATE("Spanish"), wxTRANSLATE("English"),  // 52-55
        wxTRANSLATE("Portugese"), wxTRANSLATE("Spanish"), wxTRANSLATE("Romanian"), wxTRANSLATE("English"),  // 56-59
        wxTRANSLATE("Arabic"), wxTRANSLATE("Persian"), wxTRANSLATE("English"), wxTRANSLATE("Korean"),  // 60-63
        wxTRANSLATE("Japanese"), wxTRANSLATE("Russian"), wxTRANSLATE("Slovakian"), wxTRANSLATE("English"),  // 64-67
        wxTRANSLATE("French"), wxTRANSLATE("German"), wxTRANSLATE("Spanish"), wxTRANSLATE("Dutch"),  // 68-71
    };
    const char* name = number >= 0 && number < 72 ? kNames[number] : "Undefined";
    return wxGetTranslation(name);
}

bool readHxuSerial(const wxString& folder, wxString& serial) {
    CardFile config(hxu::cardPath(folder, hxu::kConfigFile));
    serial.clear();
    if (!config.exists()) return false;
    HxuConfiguration::Blocks blocks{};
    const std::size_t got = config.readHead(blocks.data(), blocks.size());
    const std::size_t c = 2 * HxuConfiguration::kBlockSize;
    if (got > c) serial = hxu::scanHxuSerial(blocks.data() + c, got - c);
    return true;
}

bool HxuConfiguration::load(const wxString& folder, CardIncidentSource& source, const wxDateTime& today,
                            HxuConfiguration& out) {
    CardFile config(hxu::cardPath(folder, hxu::kConfigFile));
    if (!config.exists()) return false;
    Blocks blocks{};
    config.readHead(blocks.data(), blocks.size());
    // The event log is read before the values are computed so the log lines keep their order.
    const float use = source.cardUsage(folder);
    const int padsOn = source.cardHasPadsOn(folder);
    out = HxuConfiguration(blocks, today, use, padsOn);
    return true;
}

HxuConfiguration::HxuConfiguration(const Blocks& blocks, const wxDateTime& today, float use, int padsOn)
    : usePercent(use) {
    const uint8_t* a = blocks.data();
    const uint8_t* b = a + kBlockSize;
    const uint8_t* c = b + kBlockSize;

    languageNumber = b[0] * 10 + b[1];
    wxLogInfo("Language value is: %d", languageNumber);

    serialNumber = hxu::scanHxuSerial(c, kBlockSize);
    if (serialNumber.empty()) serialNumber = unknownText();

    const int major = readBe16(a + 24), minor = readBe16(a + 26), build = readBe16(a + 28);
    softwareVersion = major <= 100 && minor <= 100 && build <= 999 ? wxString::Format("%d.%d.%d", major, minor, build)
                                                                   : unknownText();

    manufactureDay = c[33] * 10 + c[34];
    manufactureMonth = c[35] * 10 + c[36];
    manufactureYear = c[37] * 1000 + c[38] * 100 + c[39] * 10 + c[40];
    wxLogInfo("Manufacture day is: %d", manufactureDay);
    wxLogInfo("Manufacture month is: %d", manufactureMonth);
    wxLogInfo("Manufacture year is: %d", manufactureYear);
    // Bytes that are not digits, or no calendar month, are no date: an
    // unwritten card must not show a full battery or a plausible expiry.
    manufactureDateValid = std::all_of(c + 33, c + 41, [](uint8_t d) { return d <= 9; }) && manufactureMonth >= 1 &&
                           manufactureMonth <= 12;

    wxLogInfo("percUse: %d", static_cast<int>(use));

    const bool ageKnown = manufactureDateValid || padsOn == 1;
    if (padsOn == 1) {
        ageMonths = kLifeMonths;  // used on a patient: the battery has done its work
    } else if (manufactureDateValid) {
        const int thisMonth = static_cast<int>(today.GetMonth()) + 1;
        ageMonths = (today.GetYear() - manufactureYear) * 12 + (thisMonth - manufactureMonth);
        if (today.GetDay() - manufactureDay > 15) ++ageMonths;
    }
    if (ageKnown && ageMonths <= kGraceMonths) ageMonths = 0;
    lifeFraction = std::min(1.0, static_cast<double>(kLifeMonths - ageMonths) / kUsableMonths);

    if (!ageKnown || lifeFraction < 0 || lifeFraction > 5) {
        gaugeValue = 0;
        gaugeEnabled = false;
        batteryNote = unknownText();
    } else {
        // A usage figure above 100 or below 0 (none found) keeps the gauge in its range.
        gaugeValue = static_cast<int>(std::clamp((100.0 - use) * lifeFraction, 0.0, 100.0));
        if (gaugeValue == 0) batteryNote = _("Battery Expired");
    }

    int expiryMonth, expiryYear;
    if (manufactureMonth <= 5) {
        expiryMonth = manufactureMonth + 7;
        expiryYear = manufactureYear + 5;
    } else {
        expiryMonth = manufactureMonth - 5;
        expiryYear = manufactureYear + 6;
    }
    expiryDate = manufactureDateValid && expiryMonth >= 1 && expiryMonth <= 12 && expiryYear >= 2010 &&
                         expiryYear <= 2030
                     ? wxString::Format("%02d/%02d/%04d", 1, expiryMonth, expiryYear)
                     : unknownText();

    switch (b[2]) {
    case 1: volume = _("Low"); break;
    case 2: volume = _("Med"); break;
    case 3: volume = _("High"); break;
    case 4:
    case 5: volume = _("Max"); break;
    default:
        wxLogError("Unknown speaker volume setting (%d)", int(b[2]));
        wxLogError("Setting speaker volume to %d ", 4);
        volume = _("Max");
        break;
    }
    language = hxuLanguageName(languageNumber);
    metronome = b[9] == 0x18 ? _("Disabled") : _("Enabled");
    cprDuration = wxString::Format("%d", b[10] > 254 ? 125 : int(b[10])) + _(" Secs");
    cprRate = wxString::Format(_("%d BPM"), b[16] > 254 ? 100 : int(b[16]));
}

} // namespace velyra
