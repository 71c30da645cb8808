// Incident lists and reads from small HXU cards packed from synthetic incidents.
#include "download/CardIncidentSource.h"

#include "download/CardTestSupport.h"
#include "download/HxuCardLayout.h"
#include "events/Incident.h"
#include "support/TempWorkDir.h"
#include "wxUtility/BigEndian.h"

#include <wx/filefn.h>

#include <algorithm>
#include <functional>
#include <random>

namespace velyra {
namespace {

using namespace cardtest;
using sim::HxuCardImage;

constexpr uint32_t kEvt0 = hxu::kFirstEventCardSector;
constexpr uint32_t kEcg0 = hxu::kFirstDataCardSector;

// Moves the seven start-up records (year to second) of the first sector to `to`.
void moveStartUp(HxuCardImage& card, long sector, int to) {
    uint8_t* records = card.eventSector(sector) + 10;
    const int from = findCode(incident(Kind::Rescue).events, codeOf("EV_START_UP_YEAR"), 0, 50);
    uint8_t block[70];
    std::copy_n(records + from * 10, 70, block);
    std::fill_n(records + from * 10, 70, 0);
    std::copy_n(block, 70, records + to * 10);
}

// The record of the mnemonic in the card's event sector loses its code.
void clearCode(HxuCardImage& card, long sector, const char* mnemonic) {
    uint8_t* records = card.eventSector(sector) + 10;
    for (int i = 0; i < 50; ++i)
        if (readBe16(records + i * 10) == codeOf(mnemonic)) return writeBe16(records + i * 10, 0);
    ADD_FAILURE() << mnemonic << " is not in sector " << sector;
}

// The index of the self-test verdict prompt in a self-test start's records.
int verdictIndex(Kind kind) {
    const RawEventList& events = incident(kind).events;
    for (int i = 0; i < static_cast<int>(events.size()); ++i)
        if (events[i].code == codeOf("EV_SPK_PLAY") && (events[i].parameter == 54 || events[i].parameter == 18))
            return i;
    return -1;
}

struct Row {
    bool autostart, passed, dated;
    bool serial = true;  // the card's serial; else "Unknown"
};

// Each expected line begins an actual one, in order.
void expectWarnings(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
    ASSERT_EQ(expected.size(), actual.size()) << (actual.empty() ? "" : actual[0]);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(0u, actual[i].rfind(expected[i], 0)) << actual[i];
}

class CardIncidentSourceTest : public ::testing::Test {
public:
    CardIncidentSourceTest() { source.setNotices(&notices); }
    int build() { return source.buildFromCard(folder(), progress); }
    wxString folder() const { return wxString::FromUTF8(dir.path().c_str()); }
    void remove(const char* file) { wxRemoveFile(hxu::cardPath(folder(), file)); }

    test::TempWorkDir dir;
    CardIncidentSource source{shippedCatalogue()};
    RecordingProgress progress;
    RecordingNotices notices;
};

TEST_F(CardIncidentSourceTest, ListCases) {
    struct Case {
        const char* name;
        std::function<void(HxuCardImage&)> layout;
        int result;
        std::vector<Row> rows;
        std::vector<std::string> warnings;
        int notices;
    };
    const Case cases[] = {
        {"no FAT", [](HxuCardImage& c) { place(c, Kind::Rescue); c.writeTableMark = false; },
         2, {}, {"No FAT Incidents found"}, 0},
        {"first entry 0", [](HxuCardImage&) {}, 2, {}, {"No FAT Incidents found"}, 0},
        {"duplicate entries, consecutive",
         [](HxuCardImage& c) {
             place(c, Kind::Rescue);
             place(c, Kind::NoShock, 2);
             c.table().insert(c.table().begin() + 1, c.table()[0]);
         },
         0, {{false, false, true}, {false, false, true}}, {"Duplicate FAT Table Entry!"}, 0},
        {"duplicate entries, not consecutive",
         [](HxuCardImage& c) {
             place(c, Kind::Rescue);
             place(c, Kind::NoShock, 2);
             c.table().push_back(c.table()[0]);
         },
         0, {{false, false, true}, {false, false, true}, {false, false, true}}, {}, 0},
        {"51 entries in two table sectors",
         [](HxuCardImage& c) {
             for (int i = 0; i < 51; ++i) place(c, Kind::SelfTestPassed);
         },
         0, std::vector<Row>(51, Row{true, true, true}), {}, 0},
        {"start flags 0x0100, 0x1100, 0x0200",
         [](HxuCardImage& c) {
             for (int i = 0; i < 3; ++i) place(c, Kind::SelfTestPassed);
             c.table()[0].startFlags = 0x0100;
             c.table()[1].startFlags = 0x1100;
             c.table()[2].startFlags = 0x0200;
         },
         0, {{true, true, true}, {true, true, true}, {false, false, true}}, {}, 0},
        {"autostart with EV_SN_1 in its first sector: verdict in the second",
         [](HxuCardImage& c) {
             for (Kind k : {Kind::SelfTestPassed, Kind::SelfTestFailed}) {
                 EXPECT_LT(findCode(incident(k).events, codeOf("EV_SN_1"), 0, 39), 39);
                 EXPECT_GE(verdictIndex(k), 50);
                 EXPECT_LT(verdictIndex(k), 100);
             }
             place(c, Kind::SelfTestPassed);
             place(c, Kind::SelfTestFailed, 2);
         },
         0, {{true, true, true}, {true, false, true}}, {}, 0},
        {"EV_START_UP_YEAR at index 38", [](HxuCardImage& c) { place(c, Kind::Rescue); moveStartUp(c, 0, 38); },
         0, {{false, false, true}}, {}, 0},
        {"EV_START_UP_YEAR at index 39", [](HxuCardImage& c) { place(c, Kind::Rescue); moveStartUp(c, 0, 39); },
         0, {{false, false, false, false}}, {"expected EV_START_UP_YEAR not found in first 40 events"}, 0},
        {"no EV_START_UP_SECOND",
         [](HxuCardImage& c) { place(c, Kind::Rescue); clearCode(c, 0, "EV_START_UP_SECOND"); },
         0, {{false, false, false, false}}, {"expected EV_START_UP_SECOND not found"}, 0},
        {"no EV_SN_1 in two sectors", [](HxuCardImage& c) { place(c, Kind::Rescue); clearCode(c, 0, "EV_SN_1"); },
         0, {{false, false, true, false}}, {"expected EV_SN_1 not found in first 65 events"}, 0},
        {"no EV_SN_8 after EV_SN_1",
         [](HxuCardImage& c) { place(c, Kind::SelfTestPassed); clearCode(c, 0, "EV_SN_8"); },
         0, {{true, false, true, false}}, {"expected EV_SN_8 not found"}, 0},
        {"an autostart whose next incident follows its first sector",
         [](HxuCardImage& c) {
             place(c, Kind::Rescue);
             place(c, Kind::SelfTestPassed, 2);
             place(c, Kind::Rescue, 3);
             c.table()[2].eventSector = c.table()[1].eventSector + 1;
         },
         -12, {{false, false, true}, {true, false, true, false}, {false, false, false, false}},
         {"FAT table indicates next incident begins before all parameters have been found"}, 0},
        {"a self-test without verdict does not take the next incident's",
         [](HxuCardImage& c) {
             place(c, Kind::SelfTestPassed);
             place(c, Kind::SelfTestPassed, 2);
             // The first loses its verdict; the second gets one in its first sector.
             const long second = c.table()[1].eventSector - kEvt0;
             EXPECT_EQ(2, second) << "the third sector must be the next incident's";
             const int at = verdictIndex(Kind::SelfTestPassed);
             writeBe16(c.eventSector(at / 50) + 10 + (at % 50) * 10, 0);
             uint8_t* slot = c.eventSector(second) + 10 + 45 * 10;
             writeBe16(slot, static_cast<uint16_t>(codeOf("EV_SPK_PLAY")));
             writeBe32(slot + 2, 54);
         },
         0, {{true, false, true}, {true, true, true}}, {}, 0},
        {"an entry past the end of events.dat",
         [](HxuCardImage& c) {
             place(c, Kind::Rescue);
             place(c, Kind::NoShock, 2);
             c.table()[1].eventSector = kEvt0 + 5000;
         },
         0, {{false, false, true}, {false, false, false, false}},
         {"Incident 0: event sectors 0 to 4999 go beyond the ",
          "Incident 1: event sectors 5000 to 5000 go beyond the "},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HxuCardImage card(false, cardSettings());
        c.layout(card);
        writeCard(card, dir.path());
        notices = {};
        progress = {};
        LogCapture log;

        ASSERT_EQ(c.result, build());
        const auto& list = source.incidents();
        ASSERT_EQ(c.rows.size(), list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(c.rows[i].autostart, list[i].autostart());
            EXPECT_EQ(c.rows[i].passed, list[i].selfTestPassed());
            EXPECT_EQ(c.rows[i].dated, list[i].startTime().IsValid());
            EXPECT_EQ(c.rows[i].serial ? wxString(kSerial) : wxString("Unknown"), list[i].serial());
            if (c.result == 0) {
                EXPECT_TRUE(list[i].isHxu() && list[i].hasIcg() && !list[i].isPad());
                EXPECT_LE(list[i].evtSector(), list[i].evtEnd());
            }
        }
        expectWarnings(c.warnings, log.at(wxLOG_Warning));
        EXPECT_EQ(static_cast<std::size_t>(c.notices), notices.texts.size());
        EXPECT_EQ("Progress...", progress.title);
        EXPECT_EQ("Building event list", progress.message);
        EXPECT_EQ(1000, progress.range);
        EXPECT_FALSE(progress.cancellable);
        EXPECT_TRUE(std::is_sorted(progress.values.begin(), progress.values.end()));
        EXPECT_LE(progress.values.empty() ? 0 : progress.values.back(), 1000);
        EXPECT_EQ(1, progress.closed);
    }
}

// Each incident ends where the next begins; the last at the fill marks of
// "config.dat", which may say less than the sectors written.
TEST_F(CardIncidentSourceTest, RangesFollowTheTableAndTheFillMarks) {
    HxuCardImage card(false, cardSettings());
    place(card, Kind::Rescue, 3);
    place(card, Kind::SelfTestPassed, 4);
    const uint32_t lastEcg = card.table()[1].ecgSector;
    card.setFillMarks(lastEcg + 5, card.table()[1].eventSector + 1);
    writeCard(card, dir.path());

    ASSERT_EQ(0, build());
    const auto& list = source.incidents();
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(0, list[0].evtSector());
    EXPECT_EQ(0, list[0].ecgSector());
    EXPECT_EQ(list[1].evtSector() - 1, list[0].evtEnd());
    EXPECT_EQ(list[1].ecgSector() - 1, list[0].ecgEnd());
    EXPECT_EQ(static_cast<int>(lastEcg - kEcg0 + 5), list[1].ecgEnd());
    EXPECT_EQ((3 * 5 + 3) / 2 - 1, list[1].durationSeconds());
    EXPECT_EQ(list[1].evtSector() + 1, list[1].evtEnd());
    EXPECT_EQ(wxString("HXU24681357030326101530"), list[0].name());
    EXPECT_TRUE(source.twoSectors());
    EXPECT_EQ(100u, source.workingEvents().size());
}

// A fill mark past the end of data.dat: the last incident keeps the sectors
// the card holds, and a read of it gives exactly those.
TEST_F(CardIncidentSourceTest, FillMarkPastTheEndShortensTheIncident) {
    HxuCardImage card(false, cardSettings());
    place(card, Kind::Rescue);
    const long ecgSectors = card.nextEcgSector();
    card.setFillMarks(kEcg0 + 200000, static_cast<uint32_t>(kEvt0 + card.nextEventSector() - 1));
    writeCard(card, dir.path());

    ASSERT_EQ(0, build());
    ASSERT_EQ(1u, source.incidents().size());
    EXPECT_EQ(ecgSectors - 1, source.incidents()[0].ecgEnd());
    EXPECT_EQ(1u, notices.texts.size());
    Incident read(shippedCatalogue(), source.incidents()[0].name());
    ASSERT_EQ(0, source.readFromCard(0, read, folder(), progress));
    EXPECT_EQ(static_cast<std::size_t>(ecgSectors) * 256, read.ecg().size());
}

TEST_F(CardIncidentSourceTest, ReadGivesTheRecordedEventsAndSignals) {
    HxuCardImage card(false, cardSettings());
    place(card, Kind::SelfTestPassed, 1);
    place(card, Kind::Rescue, 2);
    place(card, Kind::NoShock, 3);
    writeCard(card, dir.path());
    ASSERT_EQ(0, build());

    const sim::SyntheticIncident& expected = incident(Kind::Rescue, 2);
    const IncidentInfo& info = source.incidents()[1];
    Incident read(shippedCatalogue(), info.name());
    LogCapture log;
    progress = {};
    ASSERT_EQ(0, source.readFromCard(1, read, folder(), progress));
    EXPECT_EQ(std::vector<std::string>{"Is an ICG incident"}, log.at(wxLOG_Message));

    const std::size_t n = expected.ecg.size();
    ASSERT_GE(read.ecg().size(), n);
    EXPECT_TRUE(std::equal(expected.ecg.begin(), expected.ecg.end(), read.ecg().begin()));
    EXPECT_TRUE(std::equal(expected.icg.begin(), expected.icg.end(), read.icg().begin()));
    EXPECT_EQ(read.ecg().size(), read.icg().size());
    EXPECT_EQ(static_cast<std::size_t>(info.ecgEnd() - info.ecgSector() + 1) * 256, read.ecg().size());
    // The sector records were filled by the packer; every other record is as synthesised.
    const RawEventList& raw = read.rawEvents();
    ASSERT_GE(raw.size(), expected.events.size());
    EXPECT_EQ(0u, raw.size() % 50);
    for (std::size_t i = 0; i < expected.events.size(); ++i) {
        EXPECT_EQ(expected.events[i].code, raw[i].code) << i;
        EXPECT_EQ(expected.events[i].time, raw[i].time) << i;
    }
    EXPECT_EQ(static_cast<int>(kEcg0) + info.ecgSector(), raw[expected.sectorRecords.ecgStart].parameter);
    EXPECT_FALSE(read.hasVoice());
    EXPECT_EQ(1, read.buildEventList());

    EXPECT_EQ("Retrieving data from Memory Card", progress.message);
    EXPECT_EQ((info.evtEnd() - info.evtSector()) + (info.ecgEnd() - info.ecgSector()), progress.range);
    EXPECT_TRUE(progress.cancellable);
    EXPECT_EQ(1, progress.closed);
}

TEST_F(CardIncidentSourceTest, ReadOutcomes) {
    struct Case {
        const char* name;
        std::function<void(CardIncidentSourceTest&)> change;  // after the build
        int cancelAt;
        int result;
        const char* error;
    };
    const Case cases[] = {
        {"cancelled in the events", [](CardIncidentSourceTest&) {}, 1, 1, nullptr},
        {"cancelled in the ECG", [](CardIncidentSourceTest&) {}, 10, 1, nullptr},
        {"events.dat gone", [](CardIncidentSourceTest& t) { t.remove(hxu::kEventsFile); }, -1, -1, nullptr},
        {"data.dat gone", [](CardIncidentSourceTest& t) { t.remove(hxu::kDataFile); }, -1, -1, nullptr},
        {"another card",
         [](CardIncidentSourceTest& t) {
             HxuCardImage other(false, cardSettings());
             place(other, Kind::Rescue, 5);   // the same sectors, another start time
             place(other, Kind::NoShock, 6);
             writeCard(other, t.dir.path());
         },
         -1, -9, "This is not the same card that was used to build list"},
        {"a new incident since the build",
         [](CardIncidentSourceTest& t) {
             HxuCardImage more(false, cardSettings());
             place(more, Kind::Rescue, 1);
             place(more, Kind::NoShock, 2);
             place(more, Kind::SelfTestPassed, 3);
             writeCard(more, t.dir.path());
         },
         -1, -9, "This is not the same card that was used to build list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HxuCardImage card(false, cardSettings());
        place(card, Kind::Rescue, 1);
        place(card, Kind::NoShock, 2);
        writeCard(card, dir.path());
        ASSERT_EQ(0, build());
        c.change(*this);
        progress = {};
        progress.cancelAt = c.cancelAt;
        LogCapture log;
        Incident read(shippedCatalogue(), source.incidents()[0].name());
        EXPECT_EQ(c.result, source.readFromCard(0, read, folder(), progress));
        EXPECT_EQ(c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{}, log.at(wxLOG_Error));
        EXPECT_EQ(progress.opened, progress.closed);
    }
}

// Tables and fill marks with any values: every list entry stays inside the
// files, and a read gives no more than the card holds.
TEST_F(CardIncidentSourceTest, WildTablesStayInsideTheFiles) {
    std::mt19937 random(20260301);
    const auto wild = [&](uint32_t first, std::int64_t count) -> uint32_t {
        switch (random() % 5) {
        case 0: return 0xFFFFFFFFu;
        case 1: return static_cast<uint32_t>(random());
        case 2: return first - 1 - random() % 3;
        default: return first + static_cast<uint32_t>(random() % (count + 4));
        }
    };
    HxuCardImage base(false, cardSettings());
    place(base, Kind::SelfTestPassed);
    place(base, Kind::Rescue, 2);
    place(base, Kind::SelfTestFailed, 3);
    const std::int64_t events = base.nextEventSector(), ecg = base.nextEcgSector();
    wxLogNull quiet;
    for (int round = 0; round < 80; ++round) {
        SCOPED_TRACE(round);
        HxuCardImage card = base;
        for (sim::HxuTableEntry& e : card.table()) {
            if (random() % 2) e.eventSector = wild(kEvt0, events);
            if (random() % 2) e.ecgSector = wild(kEcg0, ecg);
            if (random() % 3 == 0) e.startFlags = static_cast<uint16_t>(random());
        }
        if (random() % 2) card.setFillMarks(wild(kEcg0, ecg), wild(kEvt0, events));
        writeCard(card, dir.path());
        const int built = build();
        ASSERT_TRUE(built == 0 || built == 2 || built == -12) << built;
        if (built != 0) continue;
        for (int i = 0; i < static_cast<int>(source.incidents().size()); ++i) {
            const IncidentInfo& info = source.incidents()[i];
            ASSERT_LT(info.evtEnd(), std::max<std::int64_t>(events, info.evtSector() + std::int64_t{1}));
            ASSERT_LT(info.ecgEnd(), std::max<std::int64_t>(ecg, info.ecgSector() + std::int64_t{1}));
            Incident read(shippedCatalogue(), info.name());
            const int rc = source.readFromCard(i, read, folder(), progress);
            ASSERT_TRUE(rc == 0 || rc == -1) << rc;
            if (rc != 0) continue;
            EXPECT_LE(read.rawEvents().size(), static_cast<std::size_t>(events) * 50);
            EXPECT_LE(read.ecg().size(), static_cast<std::size_t>(ecg) * 256);
        }
    }
}

TEST_F(CardIncidentSourceTest, MissingFiles) {
    HxuCardImage card(false, cardSettings());
    place(card, Kind::Rescue);
    place(card, Kind::SelfTestPassed, 2);
    writeCard(card, dir.path());
    remove(hxu::kEventsFile);
    // Without events.dat the table still lists the incidents, undated, and the user is told.
    ASSERT_EQ(0, build());
    ASSERT_EQ(2u, source.incidents().size());
    EXPECT_FALSE(source.incidents()[0].startTime().IsValid());
    EXPECT_EQ(1u, notices.texts.size());
    EXPECT_EQ("Memory Card", notices.captions.at(0));
    Incident read(shippedCatalogue(), source.incidents()[0].name());
    EXPECT_EQ(-1, source.readFromCard(0, read, folder(), progress));
    EXPECT_EQ(0, source.cardHasPadsOn(folder()));
    EXPECT_EQ(0.0f, source.cardUsage(folder()));

    for (const char* file : {hxu::kConfigFile, hxu::kDataFile}) {
        SCOPED_TRACE(file);
        writeCard(card, dir.path());
        remove(file);
        EXPECT_EQ(-1, build());
        EXPECT_TRUE(source.incidents().empty());
        EXPECT_EQ(progress.opened, progress.closed);
    }
}

TEST_F(CardIncidentSourceTest, MissingMnemonics) {
    dir.write("small.conf", "event\t30\tEV_START_UP_YEAR\ti\tfalse\tfalse\tYear\t-\ttrue\t0\n");
    const EventCatalogue small(dir.path() + "/small.conf");
    CardIncidentSource bare(small);
    LogCapture log;
    EXPECT_EQ(-1, bare.buildFromCard(folder(), progress));
    EXPECT_EQ(-1, bare.cardHasPadsOn(folder()));
    EXPECT_EQ(-1.0f, bare.cardUsage(folder()));
    EXPECT_EQ(-1, bare.analyseAutostart());
    EXPECT_EQ((std::vector<std::string>{"couldn't find required mnemonic in zeloptions",
                                         "couldn't find required mnemonic for EV_PADS_ON in zeloptions",
                                         "couldn't find required mnemonic for EV_START_UP_ECG_SECTOR in zeloptions"}),
              log.at(wxLOG_Warning));
    EXPECT_EQ(0, progress.opened);
}

// Recorded time: from each sector's EV_START_UP_ECG_SECTOR to its
// EV_END_SPEECH_SECTOR; 0 below 2160 s (36 min), else 5 per 2160 s.
TEST_F(CardIncidentSourceTest, UsageAndPadsOn) {
    struct Case {
        const char* name;
        int rescues, selfTests;
        bool padsOn;
        float usage;
    };
    // A rescue lasts 250 s and a self-test 16 s.
    const Case cases[] = {
        {"self-tests only", 0, 3, false, 0.0f},
        {"eight rescues: 2000 s", 8, 0, true, 0.0f},
        {"nine rescues: 2250 s", 9, 0, true, 2250.0f * 5 / 2160},
        {"nine rescues and ten self-tests: 2410 s", 9, 10, true, 2410.0f * 5 / 2160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HxuCardImage card(false, cardSettings());
        for (int i = 0; i < c.selfTests; ++i) place(card, Kind::SelfTestPassed);
        for (int i = 0; i < c.rescues; ++i) place(card, Kind::Rescue);
        writeCard(card, dir.path());
        EXPECT_EQ(c.padsOn ? 1 : 0, source.cardHasPadsOn(folder()));
        EXPECT_NEAR(c.usage, source.cardUsage(folder()), 0.02f);
    }
}

} // namespace
} // namespace velyra
