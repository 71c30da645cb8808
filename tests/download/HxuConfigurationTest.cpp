// The HXU configuration view's values, computed for a fixed "today".
#include "download/HxuConfiguration.h"

#include "download/CardIncidentSource.h"
#include "download/CardTestSupport.h"
#include "support/TempWorkDir.h"
#include "wxUtility/BigEndian.h"

#include <cstring>
#include <functional>

namespace velyra {
namespace {

using Blocks = HxuConfiguration::Blocks;
constexpr int A = 0, B = 512, C = 1024;

void setDate(Blocks& b, int day, int month, int year) {
    const int digits[8] = {day / 10, day % 10, month / 10, month % 10,
                           year / 1000, year / 100 % 10, year / 10 % 10, year % 10};
    for (int i = 0; i < 8; ++i) b[C + 33 + i] = static_cast<uint8_t>(digits[i]);
}

// Settings a device could hold: version 2.4.17, English, High, metronome on,
// CPR 120 s at 110, serial 12P87654321, made 15 August 2024.
Blocks typical() {
    Blocks b{};
    writeBe16(&b[A + 24], 2);
    writeBe16(&b[A + 26], 4);
    writeBe16(&b[A + 28], 17);
    b[B + 0] = 0;
    b[B + 1] = 1;
    b[B + 2] = 3;
    b[B + 9] = 0xE9;
    b[B + 10] = 120;
    b[B + 16] = 110;
    std::memcpy(&b[C + 8], "12P87654321", 11);
    setDate(b, 15, 8, 2024);
    return b;
}

wxDateTime date(int day, wxDateTime::Month month, int year) {
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), month, year);
}

TEST(HxuConfiguration, BatteryAndExpiry) {
    struct Case {
        const char* name;
        std::function<void(Blocks&)> change;
        wxDateTime today;
        float use;
        int padsOn;
        int age;
        int gauge;
        bool enabled;
        const char* note;
        const char* expiry;
    };
    const Case cases[] = {
        {"made 15/08/2008, today 20/03/2014", [](Blocks& b) { setDate(b, 15, 8, 2008); },
         date(20, wxDateTime::Mar, 2014), 0, 0, 67, 0, false, "Unknown", "01/03/2014"},
        {"made in month 10 of 2010", [](Blocks& b) { setDate(b, 1, 10, 2010); },
         date(1, wxDateTime::Oct, 2013), 10, 0, 36, 45, true, "", "01/05/2016"},
        {"made in month 3 of 2010", [](Blocks& b) { setDate(b, 1, 3, 2010); },
         date(1, wxDateTime::Mar, 2011), 0, 0, 12, 90, true, "", "01/10/2015"},
        {"more than 15 days past the day of the month adds a month", [](Blocks& b) { setDate(b, 2, 1, 2020); },
         date(18, wxDateTime::Jan, 2021), 0, 0, 13, 88, true, "", "01/08/2025"},
        {"seven months count as new", [](Blocks& b) { setDate(b, 15, 8, 2024); },
         date(15, wxDateTime::Mar, 2025), 20, 0, 0, 80, true, "", "01/03/2030"},
        {"pads on: expired whatever the age", [](Blocks&) {},
         date(15, wxDateTime::Mar, 2025), 0, 1, 66, 0, true, "Battery Expired", "01/03/2030"},
        {"used up", [](Blocks&) {}, date(15, wxDateTime::Mar, 2025), 100, 0, 0, 0, true, "Battery Expired",
         "01/03/2030"},
        {"expiry after 2030", [](Blocks& b) { setDate(b, 1, 7, 2025); },
         date(1, wxDateTime::Jul, 2025), 0, 0, 0, 100, true, "", "Unknown"},
        {"an unwritten date", [](Blocks& b) { std::memset(&b[C + 33], 0xFF, 8); },
         date(15, wxDateTime::Mar, 2025), 0, 0, 0, 0, false, "Unknown", "Unknown"},
        {"month 13", [](Blocks& b) { setDate(b, 1, 13, 2020); },
         date(15, wxDateTime::Mar, 2025), 0, 0, 0, 0, false, "Unknown", "Unknown"},
        {"no usage figure (-1)", [](Blocks&) {}, date(15, wxDateTime::Mar, 2025), -1, 0, 0, 100, true, "",
         "01/03/2030"},
    };
    wxLogNull quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Blocks b = typical();
        c.change(b);
        const HxuConfiguration v(b, c.today, c.use, c.padsOn);
        EXPECT_EQ(c.age, v.ageMonths);
        EXPECT_EQ(c.gauge, v.gaugeValue);
        EXPECT_EQ(c.enabled, v.gaugeEnabled);
        EXPECT_EQ(c.note, v.batteryNote);
        EXPECT_EQ(c.expiry, v.expiryDate);
    }
}

TEST(HxuConfiguration, Texts) {
    struct Case {
        const char* name;
        std::function<void(Blocks&)> change;
        std::function<wxString(const HxuConfiguration&)> field;
        const char* expected;
    };
    using V = const HxuConfiguration&;
    const auto language = [](V v) { return v.language; };
    const auto volume = [](V v) { return v.volume; };
    const auto serial = [](V v) { return v.serialNumber; };
    const auto software = [](V v) { return v.softwareVersion; };
    const auto duration = [](V v) { return v.cprDuration; };
    const auto rate = [](V v) { return v.cprRate; };
    const auto metronome = [](V v) { return v.metronome; };
    const Case cases[] = {
        {"language 05 05", [](Blocks& b) { b[B] = 5; b[B + 1] = 5; }, language, "English"},
        {"language 07 02", [](Blocks& b) { b[B] = 7; b[B + 1] = 2; }, language, "Undefined"},
        {"language 5 3", [](Blocks& b) { b[B] = 5; b[B + 1] = 3; }, language, "Italian"},
        {"language 22", [](Blocks& b) { b[B] = 2; b[B + 1] = 2; }, language, "Undefined"},
        {"language 71", [](Blocks& b) { b[B] = 7; b[B + 1] = 1; }, language, "Dutch"},
        {"volume 2", [](Blocks& b) { b[B + 2] = 2; }, volume, "Med"},
        {"volume 5", [](Blocks& b) { b[B + 2] = 5; }, volume, "Max"},
        {"volume 9", [](Blocks& b) { b[B + 2] = 9; }, volume, "Max"},
        {"metronome 0x18", [](Blocks& b) { b[B + 9] = 0x18; }, metronome, "Disabled"},
        {"metronome 0xFF", [](Blocks& b) { b[B + 9] = 0xFF; }, metronome, "Enabled"},
        {"CPR duration 0xFF", [](Blocks& b) { b[B + 10] = 0xFF; }, duration, "125 Secs"},
        {"CPR duration 254", [](Blocks& b) { b[B + 10] = 254; }, duration, "254 Secs"},
        {"CPR rate 80", [](Blocks& b) { b[B + 16] = 80; }, rate, "80 BPM"},
        {"CPR rate 0xFF", [](Blocks& b) { b[B + 16] = 0xFF; }, rate, "100 BPM"},
        {"software 100.100.999",
         [](Blocks& b) { writeBe16(&b[24], 100); writeBe16(&b[26], 100); writeBe16(&b[28], 999); },
         software, "100.100.999"},
        {"software build 1000", [](Blocks& b) { writeBe16(&b[28], 1000); }, software, "Unknown"},
        {"serial at offset 8", [](Blocks&) {}, serial, "12P87654321"},
        {"serial \"12P\" at offsets 0 to 2",
         [](Blocks& b) { std::memset(&b[C], 0, 20); std::memcpy(&b[C], "12P3456789A", 11); }, serial,
         "12P3456789A"},
        {"x, x, 1, 2, P, 3 ... 2",
         [](Blocks& b) { std::memset(&b[C], 0, 20); std::memcpy(&b[C], "xx12P3456789012", 15); }, serial,
         "12P34567890"},
        {"no serial", [](Blocks& b) { std::memset(&b[C], 0, 20); }, serial, "Unknown"},
        {"a serial with a path in it", [](Blocks& b) { std::memcpy(&b[C + 8], "12P../x\n\"\x01", 11); },
         serial, "12P___x____"},
    };
    wxLogNull quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Blocks b = typical();
        c.change(b);
        EXPECT_EQ(c.expected, c.field(HxuConfiguration(b, date(1, wxDateTime::Jan, 2025), 0, 0)));
    }
}

TEST(HxuConfiguration, LogLines) {
    Blocks b = typical();
    b[B] = 5;
    b[B + 1] = 5;
    b[B + 2] = 7;
    cardtest::LogCapture log;
    HxuConfiguration(b, date(1, wxDateTime::Jan, 2025), 12.9f, 0);
    EXPECT_EQ((std::vector<std::string>{"Language value is: 55", "Manufacture day is: 15", "Manufacture month is: 8",
                                         "Manufacture year is: 2024", "percUse: 12"}),
              log.at(wxLOG_Info));
    EXPECT_EQ((std::vector<std::string>{"Unknown speaker volume setting (7)", "Setting speaker volume to 4 "}),
              log.at(wxLOG_Error));
}

// From a generated card: its settings, and its event log for usage and pads-on.
TEST(HxuConfiguration, LoadsACard) {
    test::TempWorkDir dir;
    const wxString folder = wxString::FromUTF8(dir.path().c_str());
    CardIncidentSource source(cardtest::shippedCatalogue());
    HxuConfiguration v;
    EXPECT_FALSE(HxuConfiguration::load(folder, source, date(1, wxDateTime::Jan, 2025), v));

    sim::HxuCardImage card(false, cardtest::cardSettings());
    cardtest::place(card, cardtest::Kind::Rescue);
    cardtest::writeCard(card, dir.path());
    ASSERT_TRUE(HxuConfiguration::load(folder, source, date(1, wxDateTime::Jan, 2025), v));
    EXPECT_EQ("12P24681357", v.serialNumber);
    EXPECT_EQ("2.4.17", v.softwareVersion);
    EXPECT_EQ("01/03/2030", v.expiryDate);
    EXPECT_EQ("Battery Expired", v.batteryNote);   // the rescue put the pads on
}

} // namespace
} // namespace velyra
