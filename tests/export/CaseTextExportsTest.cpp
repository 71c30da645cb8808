#include "export/CaseSummary.h"
#include "export/CaseTextExports.h"
#include "export/CprFigures.h"
#include "export/ExportFixture.h"
#include "export/MitAnnotations.h"

#include <clocale>
#include <sstream>

namespace velyra {
namespace {

using namespace test;

ExportRecord recordWithEvents(const RawEventList& events) {
    ExportRecord record;
    record.incident = std::make_unique<Incident>(shippedCatalogue(), "AED12345678010326143005");
    record.incident->ecg().assign(1000, 128);
    record.incident->rawEvents() = events;
    record.incident->buildEventList();
    return record;
}

// The facts come from the whole log, listed events or not; only the first of
// each counts, energies follow the last setting, outcomes the analysis before.
TEST(CaseSummary, EventLogFacts) {
    const int energy = codeOf("EV_SET_ENERGY_LEVEL"), algo = codeOf("EV_ALGO_CHANGE");
    const RawEventList log = {
        {codeOf("EV_POWER_ON"), 0, 0},      {codeOf("EV_PADS_ON"), 0, 1707},     {codeOf("EV_PADS_ON"), 0, 2000},
        {codeOf("EV_SYS_ANALYSE"), 0, 3000}, {algo, 3, 3500},                      {energy, 150, 3600},
        {codeOf("EV_SYS_SHOCK"), 0, 4000},   {codeOf("EV_SYS_ANALYSE"), 0, 9000}, {codeOf("EV_SYS_NO_SHOCK"), 0, 9500},
        {codeOf("EV_SYS_ANALYSE"), 0, 12000}, {energy, 200, 12100},               {codeOf("EV_SYS_SHOCK"), 0, 12500}};
    const CaseSummary s = summariseCase(recordWithEvents(log));
    EXPECT_EQ(0, s.switchOn);
    EXPECT_EQ(1707, s.padsOn);
    EXPECT_EQ(3000, s.firstAnalysis);
    EXPECT_EQ(4000, s.firstShock);
    ASSERT_EQ(2u, s.shocks.size());
    EXPECT_EQ("150J", s.shocks[0].energy);
    EXPECT_EQ("200J", s.shocks[1].energy);
    EXPECT_EQ(2, s.shocks[1].number);
    ASSERT_EQ(3u, s.analyses.size());
    EXPECT_EQ("shock advised", s.analyses[0].outcome);
    EXPECT_EQ("no shock advised", s.analyses[1].outcome);
    EXPECT_EQ("", s.analyses[2].outcome); // never decided before the shock
    EXPECT_NEAR(10.0, sampleSeconds(1707), 0.01);

    const CaseSummary none = summariseCase(recordWithEvents({{codeOf("EV_POWER_ON"), 0, 5}}));
    EXPECT_EQ(-1, none.padsOn);
    EXPECT_EQ(-1, none.firstShock);
    EXPECT_TRUE(none.shocks.empty());
}

TEST(CaseTextExports, CsvHasOneQuotedLinePerListedEvent) {
    const ExportRecord record = syntheticRecord(sim::DeviceKind::Aed, "AED12345678010326143005");
    std::istringstream csv(eventCsv(record));
    std::string line;
    std::getline(csv, line);
    EXPECT_EQ("time,seconds,label,parameter\r", line);
    std::size_t rows = 0;
    bool sawShock = false;
    while (std::getline(csv, line)) {
        ++rows;
        if (line.rfind("00 : 00 : 42.001,42.002,SHOCK #1 (150J),0\r", 0) == 0) sawShock = true;
    }
    EXPECT_EQ(record.incident->events().size(), rows);
    EXPECT_TRUE(sawShock) << eventCsv(record);
}

TEST(CaseTextExports, JsonSummaryFieldsAndPatientOnlyWhenAsked) {
    const ExportRecord record = syntheticRecord(sim::DeviceKind::Aed, "AED12345678010326143005");
    const std::string plain = caseJson(record, false);
    for (const char* expected :
         {"\"start\": \"2026-03-01T14:30:05\"", "\"patient\": null", "\"first_shock_s\": 42.002",
          "{\"number\": 1, \"time_s\": 42.002, \"time\": \"00 : 00 : 42.001\", \"energy\": \"150J\"}",
          "\"outcome\": \"shock advised\"", "\"cpr\": null", "\"impedance_recorded\": false"})
        EXPECT_NE(std::string::npos, plain.find(expected)) << expected << "\n" << plain;
    EXPECT_EQ(std::string::npos, plain.find("Zimmermann"));
    EXPECT_NE(std::string::npos, caseJson(record, true).find("\"surname\": \"Zimmermann\""));
}

// Written from the published description: the word layout of an annotation,
// a SKIP for long intervals, AUX text padded to even, the closing zero word.
TEST(MitAnnotations, WordLayout) {
    const std::vector<uint8_t> bytes = encodeMitAnnotations({{5, 22, "abc"}, {5 + 70000, 22, ""}});
    const std::vector<uint8_t> expected = {
        0x05, 22 << 2,          // NOTE at +5
        0x03, 63 << 2,          // AUX, 3 bytes
        'a',  'b', 'c', 0,      // padded
        0x00, 59 << 2,          // SKIP
        0x01, 0x00, 0x70, 0x11, // 70000 = 0x00011170: high word 0x0001, low word 0x1170
        0x00, 22 << 2,          // NOTE at +0 after the skip
        0x00, 0x00};
    EXPECT_EQ(expected, bytes);
}


// The reference library's writer begins a file for a record of 170.66 Hz with
// its time resolution in a NOTE at sample 0 and a null annotation (a SKIP of
// -1, then code 0 at +1) that closes it; readers take what follows at sample
// 0 as an event. The note keeps its point whatever the locale.
TEST(MitAnnotations, TimeResolutionPreambleAsTheReferenceWriterWritesIt) {
    const std::string note = "## time resolution: 170.66";
    std::vector<uint8_t> expected = {0x00, 22 << 2, static_cast<uint8_t>(note.size()), 63 << 2};
    expected.insert(expected.end(), note.begin(), note.end());
    const std::vector<uint8_t> rest = {
        0x00, 59 << 2, 0xff, 0xff, 0xff, 0xff, // SKIP -1
        0x01, 0x00,                            // null annotation at +1: back at sample 0
        0x00, 22 << 2, 0x08, 63 << 2,          // the first event, at sample 0
        'P',  'o',     'w',  'e',  'r',  ' ',  'o', 'n',
        0x00, 0x00};
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(expected, encodeMitAnnotations({{0, 22, "Power on"}}, 170.66));

    const char* const previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string restore = previous ? previous : "C";
    for (const char* comma : {"de_DE.UTF-8", "ru_RU.UTF-8"}) {
        if (!std::setlocale(LC_NUMERIC, comma)) continue;
        EXPECT_EQ(expected, encodeMitAnnotations({{0, 22, "Power on"}}, 170.66)) << comma;
    }
    std::setlocale(LC_NUMERIC, restore.c_str());
}

// With an impedance signal the summary carries the review's CPR figures;
// the synthetic rescue's compressions run at about 110 per minute.
TEST(CaseTextExports, JsonSummaryCarriesTheCprReviewWhenImpedanceWasRecorded) {
    const ExportRecord record = syntheticRecord(sim::DeviceKind::Zuz, "ZUZ12345678010326143005");
    const std::string json = caseJson(record, false);
    EXPECT_EQ(std::string::npos, json.find("\"cpr\": null")) << json;
    const auto cpr = cprFiguresFor(record);
    ASSERT_TRUE(cpr.has_value());
    EXPECT_GT(cpr->compressions, 0);
    EXPECT_GT(cpr->compressionRate, 80);
    EXPECT_LT(cpr->compressionRate, 150);
    EXPECT_GT(cpr->compressionFraction, 0);
    EXPECT_LE(cpr->compressionFraction, 1);
    EXPECT_NE(std::string::npos, json.find("\"cpr\": {\"compressions\": " + std::to_string(cpr->compressions))) << json;
}

} // namespace
} // namespace velyra
