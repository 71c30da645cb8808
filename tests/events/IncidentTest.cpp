/*
 * Tests the event list an Incident builds from raw events against a test catalogue, and
 * IncidentInfo's sector ends, durations, flags and names. Each event-list case sets raw events,
 * builds twice and compares code, time and label of every listed item. Other tests cover undated
 * names, the temporary voice file, the ECG display file and clear().
 */
#include "events/Incident.h"
#include "events/IncidentInfo.h"
#include "events/TestCatalogue.h"
#include "wxUtility/ProgressReporter.h"

#include <gtest/gtest.h>

#include <wx/filefn.h>
#include <wx/filename.h>

namespace velyra {
namespace {

using namespace test;

struct Listed {
    int code;
    int32_t time;
    std::string label;
};

std::vector<Listed> listedOf(const Incident& incident) {
    std::vector<Listed> out;
    for (const EventItem& e : incident.events()) out.push_back({e.code(), e.time(), e.label()});
    return out;
}

TEST(Incident, BuildsTheEventListByTheRescueRules) {
    TempWorkDir dir;
    const auto catalogue = loadTestCatalogue(dir);
    struct Case {
        const char* name;
        RawEventList raw;
        std::vector<Listed> expected;
    };
    // Raw events are {code, parameter, sample time}; an energy of 200 is carried into each later
    // shock label, an energy of 7 shows as "XXXJ", and a shock with no energy event shows "()".
    const Case cases[] = {
        {"advised shock not given is marked at the check-patient",
         {{kAlgo, 3, 1000}, {kCheckPatient, 0, 1300}, {kShock, 0, 1500}},
         {{kAlgo, 1000, "Advised"}, {kNotGiven, 1300, "No shock"}, {kCheckPatient, 1300, "Check patient"},
          {kShock, 1500, "SHOCK #1 ()"}}},
        {"unknown energy", {{kEnergy, 7, 10}, {kShock, 0, 20}}, {{kShock, 20, "SHOCK #1 (XXXJ)"}}},
        {"energy carries over and shocks are numbered",
         {{kEnergy, 200, 10}, {kShock, 0, 20}, {kShock, 0, 30}},
         {{kShock, 20, "SHOCK #1 (200J)"}, {kShock, 30, "SHOCK #2 (200J)"}}},
        {"monitor without check-patient is hidden, its mode item is not",
         {{kMonitor, 0, 500}}, {{kMode, 500, "Monitor mode"}}},
        {"check-patient 199 samples after a monitor takes its mode item back",
         {{kCheckPatient, 0, 100}, {kMonitor, 0, 500}, {kCheckPatient, 0, 699}},
         {{kCheckPatient, 100, "Check patient"}, {kMonitor, 500, "Monitoring"}, {kCheckPatient, 699, "Check patient"}}},
        {"at 200 samples it stays",
         {{kMonitor, 0, 500}, {kCheckPatient, 0, 700}},
         {{kMode, 500, "Monitor mode"}, {kCheckPatient, 700, "Check patient"}}},
        {"a check-patient soon after the first event removes nothing when no monitor came",
         {{kPadsOn, 0, 100}, {kCheckPatient, 0, 150}},
         {{kPadsOn, 100, "Pads on"}, {kCheckPatient, 150, "Check patient"}}},
        {"manual mode hides advice and lists every dump until a monitor",
         {{kManual, 0, 10}, {kAlgo, 3, 20}, {kDump, 0, 30}, {kDump, 0, 40}, {kMonitor, 0, 50}, {kDump, 0, 60}},
         {{kManual, 10, "Manual mode"}, {kDump, 30, "Charge dumped"}, {kDump, 40, "Charge dumped"},
          {kMode, 50, "Monitor mode"}}},
        {"a dump after advice is listed once and ends the advice",
         {{kAlgo, 3, 10}, {kDump, 0, 20}, {kCheckPatient, 0, 1000}},
         {{kAlgo, 10, "Advised"}, {kDump, 20, "Charge dumped"}, {kCheckPatient, 1000, "Check patient"}}},
        {"the not-given mark waits 200 samples after the last mark",
         {{kAlgo, 3, 10}, {kDump, 0, 20}, {kAlgo, 3, 30}, {kCheckPatient, 0, 220}, {kCheckPatient, 0, 221}},
         {{kAlgo, 10, "Advised"}, {kDump, 20, "Charge dumped"}, {kAlgo, 30, "Advised"},
          {kCheckPatient, 220, "Check patient"}, {kNotGiven, 221, "No shock"}, {kCheckPatient, 221, "Check patient"}}},
        {"unknown codes are not listed", {{4000, 0, 1}, {kPadsOn, 0, 2}}, {{kPadsOn, 2, "Pads on"}}},
    };
    // Windows are in samples: a check-patient 199 after a monitor shows it as "Monitoring" and
    // drops its mode item, at 200 it does not; the check-patient at 220, exactly 200 after the
    // dump at 20, gets no not-given mark, the one at 221 does.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Incident incident(*catalogue, "AED1");
        incident.rawEvents() = c.raw;
        // buildEventList returns 1 when raw events exist; the second call must leave the same
        // size, so a rebuild replaces the list instead of appending.
        EXPECT_EQ(1, incident.buildEventList());
        const std::vector<Listed> got = listedOf(incident);
        ASSERT_EQ(c.expected.size(), got.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(c.expected[i].code, got[i].code) << i;
            EXPECT_EQ(c.expected[i].time, got[i].time) << i;
            EXPECT_EQ(c.expected[i].label, got[i].label) << i;
        }
        EXPECT_EQ(1, incident.buildEventList()); // a second build changes nothing
        EXPECT_EQ(got.size(), incident.events().size());
    }
}

TEST(Incident, WithoutRawEventsThereIsNoList) {
    TempWorkDir dir;
    const auto catalogue = loadTestCatalogue(dir);
    Incident incident(*catalogue, "AED1");
    EXPECT_EQ(-1, incident.buildEventList());
    EXPECT_TRUE(incident.events().empty());
    EXPECT_FALSE(incident.hasRawEvents());
}

TEST(IncidentInfo, AreaEndsAndDurations) {
    struct Case {
        const char* name;
        int spkSector;
        bool hxu;
        int ecgLast;
        int expectedEnd;
        int seconds;
    };
    const Case cases[] = {
        {"Data-Cell", 30, false, 19, 19, 30},
        {"HXU", 30, true, 19, 19, 14},
        {"ZUZ", -1, false, 19, 19, 13},
        {"end below start", 30, false, 5, 10, 3},
        {"single HXU sector", 30, true, 10, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The setters below clamp to the constructor's event, ECG and speech start sectors; a
        // speech sector of -1 marks a pad (ZUZ) incident.
        IncidentInfo info(2, 10, c.spkSector);
        info.setIsHxu(c.hxu);
        info.setEcgEnd(c.ecgLast);
        EXPECT_EQ(c.expectedEnd, info.ecgEnd());
        // ECG sectors 10 to 19 give 30 s as Data-Cell, 14 s as HXU and 13 s as ZUZ; an end of 5 is
        // raised to the start 10, so one sector gives 3 s, or 0 s as HXU.
        EXPECT_EQ(c.seconds, info.durationSeconds());
    }

    IncidentInfo info(2, 10, 40);
    // Ends below their start are raised to it, and voice exists only once the speech end passes
    // its start.
    info.setEvtEnd(1);
    EXPECT_EQ(2, info.evtEnd());
    info.setSpkEnd(40);
    EXPECT_FALSE(info.hasVoice());
    info.setSpkEnd(39);
    EXPECT_FALSE(info.hasVoice());
    EXPECT_EQ(40, info.spkEnd());
    info.setSpkEnd(41);
    EXPECT_TRUE(info.hasVoice());
    EXPECT_EQ(41, info.spkEnd());

    IncidentInfo pad(2, 10, -1);
    EXPECT_TRUE(pad.isPad());
    EXPECT_TRUE(pad.hasIcg());
    pad.setSpkEnd(100);
    EXPECT_FALSE(pad.hasVoice());
    EXPECT_EQ(-1, pad.spkEnd());

    IncidentInfo aed(2, 10, 40);
    // hasIcg is expected to stay true once HXU has been set, even after it is cleared again.
    EXPECT_FALSE(aed.hasIcg());
    aed.setIsHxu(true);
    EXPECT_TRUE(aed.hasIcg());
    aed.setIsHxu(false);
    EXPECT_TRUE(aed.hasIcg());
}

TEST(IncidentInfo, NamesByDeviceSerialAndStartTime) {
    const wxDateTime start(31, wxDateTime::Jul, 2012, 14, 30, 5);
    struct Case { int spk; bool hxu; bool timed; const char* name; };
    const Case cases[] = {
        {40, false, true, "AED12345678310712143005"},
        {40, true, true, "HXU12345678310712143005"},
        {-1, false, true, "ZUZ12345678310712143005"},
    };
    // The name is prefix, serial and start time as ddmmyyHHMMSS: 31 Jul 2012 14:30:05 gives
    // 310712143005.
    for (const Case& c : cases) {
        IncidentInfo info(0, 1, c.spk);
        info.setIsHxu(c.hxu);
        info.setSerial("12345678");
        if (c.timed) info.setStartTime(start);
        EXPECT_EQ(c.name, info.name());
    }
}

// An undated incident's name must stay its own: a name shared with another
// incident shows that one's patient beside this ECG and lets an erase count
// this one as saved.
TEST(IncidentInfo, UndatedIncidentsGetStableNamesOfTheirOwn) {
    // Builds an undated incident whose first event sector is 512 bytes of one fill value and
    // returns its name.
    auto undated = [](int evtSector, uint8_t fill) {
        IncidentInfo info(evtSector, evtSector + 100, 40);
        info.setSerial("12345678");
        const std::vector<uint8_t> sector(512, fill);
        info.setFirstEventSector(sector.data(), sector.size());
        return info.name();
    };
    const wxString name = undated(7, 0x11);
    // The 12 characters after the serial begin with 'U', use only digits, 'U' and hex letters, and
    // must not parse as a date in the dated-name format.
    ASSERT_EQ(wxString("AED12345678").length() + 12, name.length()) << name;
    EXPECT_TRUE(name.StartsWith("AED12345678U")) << name;
    const wxString datePart = name.Right(12);
    EXPECT_EQ(wxString::npos, datePart.find_first_not_of("U0123456789ABCDEF")) << name;
    wxDateTime parsed;
    wxString::const_iterator end;
    EXPECT_FALSE(parsed.ParseFormat(datePart, "%d%m%y%H%M%S", &end)) << "reads as a date: " << name;

    EXPECT_EQ(name, undated(7, 0x11)) << "not stable";
    for (const wxString& other : {undated(8, 0x11), undated(7, 0x12)}) EXPECT_NE(name, other);

    // Without sector bytes (a card without its event file) the sector number still tells them apart.
    EXPECT_NE(IncidentInfo(0, 1, 2).name(), IncidentInfo(3, 4, 5).name());
    // Without sector bytes only the first constructor argument sets the name, so equal event
    // sectors give equal names.
    EXPECT_EQ(IncidentInfo(3, 1, 2).name(), IncidentInfo(3, 4, 5).name());
}

TEST(Incident, TemporaryVoiceFileAndClear) {
    TempWorkDir dir;
    const auto catalogue = loadTestCatalogue(dir);
    Incident incident(*catalogue, "AED1");
    // With no voice samples the call returns 1; with samples it returns 2 and writes a "SavVlrAU"
    // file, 32 bytes for these four samples, not yet marked stored.
    EXPECT_EQ(1, incident.writeTemporaryVoiceFile());

    incident.voice() = {128, 129, 0, 255};
    ASSERT_EQ(2, incident.writeTemporaryVoiceFile());
    const wxString path = incident.voiceFilePath();
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(wxFileName(path).GetFullName().StartsWith("SavVlrAU"));
    EXPECT_FALSE(incident.voiceFileStored());
    EXPECT_EQ(32u, readFile(path.ToStdString()).size());

    incident.ecg() = SampleBuffer(200, 128);
    // formatEcgForDisplay writes "AED1_ecg.sig", named from the constructor's second argument,
    // into the temporary folder, and clear() deletes it along with voice and ECG data.
    ASSERT_EQ(0, incident.formatEcgForDisplay());
    EXPECT_TRUE(dir.exists("AED1_ecg.sig"));
    incident.clear();
    EXPECT_FALSE(dir.exists("AED1_ecg.sig"));
    EXPECT_FALSE(incident.hasVoice());
    EXPECT_FALSE(incident.hasEcg());
    EXPECT_TRUE(incident.voiceFilePath().empty());
    wxRemoveFile(path);
}

} // namespace
} // namespace velyra
