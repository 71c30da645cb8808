// Incident lists and reads from ZUZ memory images packed from synthetic
// incidents, through a stand-in device and once through the emulated link.
#include "download/PadIncidentSource.h"

#include "devices/Clock.h"
#include "devices/zuz/PadLink.h"
#include "download/NotDownloaded.h"
#include "devices/ZuzTestSupport.h"
#include "events/Incident.h"
#include "events/TestCatalogue.h"
#include "simulation/ZuzEmulator.h"
#include "simulation/ZuzMemoryImage.h"
#include "storage/RecordsIndex.h"
#include "support/TempWorkDir.h"
#include "wxUtility/BigEndian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace velyra {
namespace {

using sim::ZuzMemoryImage;
using zuztest::codeOf;
using zuztest::shippedCatalogue;

constexpr char kSerial[] = "24681357";

// Serves an image as the link would, counting fetches.
class FakePad : public PadDevice {
public:
    bool downloadMemory(uint8_t* image, ProgressReporter& progress) override {
        ++fetches;
        if (fetchFails) {
            std::fill_n(image, 4096, 0x5A);  // what arrived before the dump broke off
            return false;
        }
        std::copy(memory.bytes().begin(), memory.bytes().end(), image);
        progress.update(106);
        return true;
    }
    int readClockMemory(ClockMemory& record) override {
        ++clockReads;
        record = memory.clockMemory();
        return clockFails ? 103 : 100;
    }

    ZuzMemoryImage memory;
    int fetches = 0, clockReads = 0;
    bool fetchFails = false, clockFails = false;
};

sim::SyntheticIncident synthesise(const sim::Scenario& scenario) {
    sim::SyntheticIncident incident;
    std::string error;
    EXPECT_TRUE(sim::buildIncident(shippedCatalogue(), scenario, incident, &error)) << error;
    return incident;
}

wxDateTime day(int d) { return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(d), wxDateTime::Mar, 2026, 10, 15, 30); }
sim::SyntheticIncident rescue(int d) { return synthesise(sim::typicalRescue(sim::DeviceKind::Zuz, kSerial, day(d))); }
sim::SyntheticIncident noShock(int d) { return synthesise(sim::noShockRescue(sim::DeviceKind::Zuz, kSerial, day(d))); }
sim::SyntheticIncident selfTest(int d, bool passed) {
    return synthesise(sim::selfTestStart(sim::DeviceKind::Zuz, kSerial, day(d), passed));
}

void place(ZuzMemoryImage& memory, sim::SyntheticIncident incident, int firstEventSector = -1) {
    std::string error;
    ASSERT_TRUE(memory.add(std::move(incident), &error, firstEventSector)) << error;
}

// The code of record `index` of an event sector.
void setCode(ZuzMemoryImage& memory, int sector, int index, int code) {
    writeBe16(memory.sector(sector) + 10 + index * RawEvent::kSize, static_cast<uint16_t>(code));
}

void setEventMark(ZuzMemoryImage& memory, int value) {
    writeBe16(memory.clockMemory().data() + 4, static_cast<uint16_t>(value));
}

struct Expected {
    int evtSector, evtEnd;
    bool autostart, passed;
};

class PadIncidentSourceTest : public ::testing::Test {
protected:
    int build() { return source.buildFromPad(progress); }

    test::TempWorkDir dir;
    FakePad pad;
    PadIncidentSource source{shippedCatalogue()};
    zuztest::RecordingProgress progress;
};

TEST_F(PadIncidentSourceTest, ScanCases) {
    struct Case {
        const char* name;
        std::function<void(ZuzMemoryImage&)> layout;
        std::vector<Expected> expected;
        const char* warning;
    };
    const Case cases[] = {
        {"no start-up sector", [](ZuzMemoryImage& m) { setEventMark(m, 5); }, {}, nullptr},
        {"year at index 4",
         [](ZuzMemoryImage& m) {
             place(m, rescue(2));  // the year is record 1
             setCode(m, 0, 1, 0);
             setCode(m, 0, 4, codeOf("EV_START_UP_YEAR"));
         },
         {}, nullptr},
        {"fill marks of 200",
         [](ZuzMemoryImage& m) {
             place(m, rescue(2), 120);
             setEventMark(m, 200);
         },
         {{120, 127, false, false}}, "Event Sector out of range"},
        {"an autostart skips its second sector",
         [](ZuzMemoryImage& m) {
             place(m, selfTest(1, true));   // sectors 0 and 1
             place(m, rescue(2));           // from 2
             // A start-up block in the skipped sector is never looked at.
             std::copy_n(m.sector(2), ZuzMemoryImage::kSectorSize, m.sector(1));
         },
         {{0, 1, true, true}, {2, 4, false, false}}, nullptr},
        {"first sectors 0 and 3",
         [](ZuzMemoryImage& m) {
             place(m, noShock(1));          // two sectors
             place(m, selfTest(2, false), 3);
         },
         {{0, 2, false, false}, {3, 4, true, false}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pad.memory = ZuzMemoryImage();
        c.layout(pad.memory);
        source.setLink(&pad);
        zuztest::LogCapture log;
        progress = {};

        ASSERT_EQ(0, build());
        const auto& list = source.incidents();
        ASSERT_EQ(c.expected.size(), list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(c.expected[i].evtSector, list[i].evtSector());
            EXPECT_EQ(c.expected[i].evtEnd, list[i].evtEnd());
            EXPECT_EQ(c.expected[i].autostart, list[i].autostart());
            EXPECT_EQ(c.expected[i].passed, list[i].selfTestPassed());
            EXPECT_EQ(kSerial, list[i].serial());
            EXPECT_TRUE(list[i].isPad() && list[i].hasIcg());
        }
        EXPECT_EQ(c.warning ? 1 : 0, log.count(wxLOG_Warning));
        if (c.warning) {
            EXPECT_TRUE(log.has(wxLOG_Warning, c.warning));
        }
        EXPECT_EQ("Progress...", progress.title);
        EXPECT_EQ("Building event list", progress.message);
        EXPECT_EQ(110, progress.range);
        EXPECT_LE(progress.maxValue(), 110);
        EXPECT_EQ(1, progress.closed);
    }
}

// The ranges, times and names of consecutive incidents follow one another
// and end at the fill marks.
TEST_F(PadIncidentSourceTest, RangesFollowTheFillMarks) {
    place(pad.memory, rescue(3));
    place(pad.memory, selfTest(4, true));
    const int firstEcgOfSecond = 128 + static_cast<int>((rescue(3).ecg.size() + 255) / 256);
    source.setLink(&pad);
    ASSERT_EQ(0, build());
    const auto& list = source.incidents();
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(128, list[0].ecgSector());
    EXPECT_EQ(firstEcgOfSecond - 1, list[0].ecgEnd());
    EXPECT_EQ(firstEcgOfSecond, list[1].ecgSector());
    EXPECT_EQ(pad.memory.nextEcgSector() - 1, list[1].ecgEnd());
    EXPECT_EQ(pad.memory.nextEventSector() - 1, list[1].evtEnd());
    EXPECT_EQ(wxString("ZUZ24681357030326101530"), list[0].name());
    EXPECT_EQ((3 * (list[0].ecgEnd() - 128)) / 2, list[0].durationSeconds());
}

TEST_F(PadIncidentSourceTest, EveryWarningNamesWhatIsMissing) {
    struct Case {
        bool autostart;
        const char* removed;  // its record in the first sector loses its code
        const char* warning;
    };
    const Case cases[] = {
        {false, "EV_START_UP_SECOND", "expected EV_START_UP_SECOND not found"},
        {false, "EV_AUTOSTART", "expected EV_AUTOSTART not found"},
        {false, "EV_START_UP_ECG_SECTOR", "expected EV_START_UP_ECG_SECTOR not found"},
        {false, "EV_SN_1", "expected EV_SN_1 not found in first 65 events"},
        {true, "EV_SN_8", "expected EV_SN_8 not found"},
        {true, "EV_BASIC_ST_PASSED", "expected EV_BASIC_ST_PASSED not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        pad.memory = ZuzMemoryImage();
        sim::SyntheticIncident incident = c.autostart ? selfTest(5, true) : rescue(5);
        const int at = findCode(incident.events, codeOf(c.removed), 0, kEventsPerSector);
        ASSERT_GE(at, 0);
        place(pad.memory, std::move(incident));
        setCode(pad.memory, 0, at, 0);
        source.setLink(&pad);
        zuztest::LogCapture log;

        ASSERT_EQ(0, build());
        ASSERT_EQ(1u, source.incidents().size()) << "the incident stays, with what was found";
        EXPECT_TRUE(log.has(wxLOG_Warning, c.warning));
        EXPECT_EQ(1, log.count(wxLOG_Warning));
    }
}

// Incidents whose start time is lost must not share a name: saving one would
// mark the others saved, and an erase would count them as downloaded.
TEST_F(PadIncidentSourceTest, UndatedIncidentsKeepNamesOfTheirOwn) {
    const int second = findCode(rescue(3).events, codeOf("EV_START_UP_SECOND"), 0, kEventsPerSector);
    ASSERT_GE(second, 0);
    place(pad.memory, rescue(3));
    const int next = pad.memory.nextEventSector();
    place(pad.memory, rescue(3));
    for (int sector : {0, next}) setCode(pad.memory, sector, second, 0);
    source.setLink(&pad);
    ASSERT_EQ(0, build());
    const std::vector<IncidentInfo> first = source.incidents();
    ASSERT_EQ(2u, first.size());
    EXPECT_FALSE(first[0].startTime().IsValid());
    EXPECT_NE(first[0].name(), first[1].name());

    source.requestFetch();
    ASSERT_EQ(0, build());
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].name(), source.incidents()[i].name());

    RecordsIndex index;
    EXPECT_EQ(2, countNotDownloaded(first, index));
    RecordEntry saved;
    saved.key = first[0].name();
    saved.recordName = "Subject0001";
    ASSERT_EQ(0, index.AddRecord(saved));
    EXPECT_EQ(1, countNotDownloaded(first, index)) << "the other undated incident is still unsaved";
}

TEST_F(PadIncidentSourceTest, ImageIsFetchedOncePerConnection) {
    place(pad.memory, rescue(6));
    source.setLink(&pad);
    ASSERT_EQ(0, build());
    ASSERT_EQ(0, build());
    EXPECT_EQ(1, pad.fetches) << "a second build reuses the image";
    EXPECT_EQ(2, pad.clockReads);

    source.requestFetch();
    ASSERT_EQ(0, build());
    EXPECT_EQ(2, pad.fetches);
    source.setLink(&pad);
    EXPECT_TRUE(source.fetchNeeded());

    // A failed fetch is warned about; the last image stays whole and is used.
    const std::vector<uint8_t> before = source.memoryImage();
    pad.fetchFails = true;
    zuztest::LogCapture log;
    ASSERT_EQ(0, build());
    EXPECT_TRUE(log.has(wxLOG_Warning, "Failed download"));
    EXPECT_TRUE(before == source.memoryImage());
    EXPECT_EQ(1u, source.incidents().size());
    EXPECT_TRUE(source.fetchNeeded());
}

TEST_F(PadIncidentSourceTest, FailuresBeforeTheScan) {
    EXPECT_EQ(PadIncidentSource::kNoLink, build());
    Incident incident(shippedCatalogue(), "x");
    EXPECT_EQ(PadIncidentSource::kNoLink, source.readFromPad(0, incident, progress));

    source.setLink(&pad);
    pad.clockFails = true;
    {
        zuztest::LogCapture log;
        EXPECT_EQ(PadIncidentSource::kClockMemoryUnreadable, build());
        EXPECT_TRUE(log.has(wxLOG_Message, "couldn't read RTC mem"));
        EXPECT_EQ(progress.opened, progress.closed);
    }

    // A first fetch that fails leaves a blank memory to scan: nothing is listed.
    place(pad.memory, rescue(6));
    pad.clockFails = false;
    pad.fetchFails = true;
    PadIncidentSource unfetched{shippedCatalogue()};
    unfetched.setLink(&pad);
    {
        zuztest::LogCapture log;
        EXPECT_EQ(0, unfetched.buildFromPad(progress));
        EXPECT_TRUE(log.has(wxLOG_Warning, "Failed download"));
        EXPECT_TRUE(unfetched.incidents().empty());
    }

    const auto small = test::loadTestCatalogue(dir);  // has no start-up mnemonics
    PadIncidentSource lacking(*small);
    lacking.setLink(&pad);
    zuztest::LogCapture log;
    EXPECT_EQ(PadIncidentSource::kMissingMnemonic, lacking.buildFromPad(progress));
    EXPECT_TRUE(log.has(wxLOG_Warning, "couldn't find required mnemonic in zeloptions"));
}

TEST_F(PadIncidentSourceTest, ReadsEventsEcgAndIcg) {
    const sim::SyntheticIncident original = rescue(7);
    place(pad.memory, selfTest(6, true));
    place(pad.memory, original);
    source.setLink(&pad);
    ASSERT_EQ(0, build());
    ASSERT_EQ(2u, source.incidents().size());
    const IncidentInfo info = source.incidents()[1];

    Incident incident(shippedCatalogue(), info.name());
    zuztest::LogCapture log;
    zuztest::RecordingProgress reading;
    ASSERT_EQ(0, source.readFromPad(1, incident, reading));
    EXPECT_TRUE(log.has(wxLOG_Message, "Is an ICG incident"));

    const RawEventList& events = incident.rawEvents();
    ASSERT_EQ(static_cast<std::size_t>(info.evtEnd() - info.evtSector() + 1) * kEventsPerSector, events.size());
    for (std::size_t i = 0; i < original.events.size(); ++i) {
        EXPECT_EQ(original.events[i].code, events[i].code) << i;
        EXPECT_EQ(original.events[i].time, events[i].time) << i;
    }
    EXPECT_EQ(info.ecgSector(), events[findCode(events, codeOf("EV_START_UP_ECG_SECTOR"), 0, 50)].parameter);
    const std::size_t samples = static_cast<std::size_t>(info.ecgEnd() - info.ecgSector() + 1) * 256;
    ASSERT_EQ(samples, incident.ecg().size());
    ASSERT_EQ(samples, incident.icg().size());
    EXPECT_TRUE(std::equal(original.ecg.begin(), original.ecg.end(), incident.ecg().begin()));
    EXPECT_TRUE(std::equal(original.icg.begin(), original.icg.end(), incident.icg().begin()));
    EXPECT_EQ("Retrieving data from ZUZ", reading.message);
    EXPECT_EQ(reading.range, reading.values.back());

    // Sector numbers come from the device's records: one beyond the image is refused.
    writeBe32(pad.memory.sector(info.evtSector()) + 10 + 9 * RawEvent::kSize + 2, 5000);
    source.requestFetch();
    ASSERT_EQ(0, build());
    EXPECT_EQ(PadIncidentSource::kBadIncident, source.readFromPad(1, incident, reading));
    EXPECT_EQ(PadIncidentSource::kBadIncident, source.readFromPad(2, incident, reading));
}

// The whole road: the emulated ZUZ, the link and the source.
TEST(PadIncidentSourceOverLink, ListsTheEmulatedZuz) {
    test::TempWorkDir dir;
    ManualClock clock;
    sim::ZuzEmulator zuz(clock, sim::ZuzFirmware::earlier());
    std::string error;
    ASSERT_TRUE(sim::buildDemoZuzMemory(shippedCatalogue(), kSerial, day(9), zuz.memory(), &error)) << error;
    zuz.setSerial(kSerial);
    PadLink link(PadLink::kConnect, {&zuz, &clock, nullptr});
    ASSERT_TRUE(link.isConnected());

    PadIncidentSource source(shippedCatalogue());
    source.setLink(&link);
    zuztest::RecordingProgress progress;
    ASSERT_EQ(0, source.buildFromPad(progress));
    EXPECT_EQ(4u, source.incidents().size());
    EXPECT_NE(progress.values.end(), std::find(progress.values.begin(), progress.values.end(), 99));
    EXPECT_LE(progress.maxValue(), 110);
    EXPECT_TRUE(dir.exists(std::string(kSerial) + ".bin"));
    EXPECT_EQ(wxString("ZUZ24681357090326101530"), source.incidents().back().name());
    EXPECT_TRUE(zuz.protocolErrors().empty());
}

} // namespace
} // namespace velyra
