#include "storage/RecordListQuery.h"

#include "wxUtility/ListText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velyra {
namespace {

RecordEntry record(const char* key, const char* name, const char* id, const char* forename, const char* surname,
                   const char* date, const char* source = "") {
    RecordEntry e;
    e.key = key;
    e.recordName = name;
    e.patientId = id;
    e.forename = wxString::FromUTF8(forename);
    e.surname = wxString::FromUTF8(surname);
    e.eventDateTime = date;
    e.sourceId = source;
    return e;
}

// In the index's order (the order of saving), as the page shows them.
const std::vector<RecordEntry>& records() {
    static const std::vector<RecordEntry> kRecords = {
        record("AED12345678010326143005", "Subject0010", "10", "Anna", "Weber", "01 Mar 2026 14:30:05 CET", "B778"),
        record("ZUZ555120225090000", "Subject0009", "9", "Bruno", "Adler", "12 Feb 2025 09:00:00 CET"),
        record("HXU99887766311226235959", "Training0002", "", "", "", "31 Dec 2026 23:59:59 CET"),
        record("imported_old", "Subject0011", "ID-7", "Çelik", "Öztürk", "garbled"),
        record("AED12345678150126080000", "Training0001", "10", "Anna", "weber", "15 Jan 2026 08:00:00 CET"),
    };
    return kRecords;
}

struct FilterCase {
    const char* filter;
    std::vector<int> rows;
};

TEST(RecordListQuery, FilterFindsRecordsByNamePatientIdDateOrDevice) {
    const FilterCase cases[] = {
        {"", {0, 1, 2, 3, 4}},
        {"   ", {0, 1, 2, 3, 4}},
        {"subject", {0, 1, 3}},       // record name, any case
        {"training0002", {2}},
        {"weber", {0, 4}},            // surname
        {"anna WEBER", {0, 4}},       // every word, anywhere in the record
        {"anna adler", {}},
        {"ID-7", {3}},                // patient ID
        {"öztürk", {3}},              // non-ASCII names, case ignored in any locale
        {"ÇELİK", {3}},
        {"2026-03-01", {0}},          // the start, as ISO date
        {"01/03/2026", {0}},          // ... and as written by hand
        {"Feb 2025", {1}},            // the date as shown
        {"2026", {0, 2, 4}},
        {"zuz", {1}},                 // device kind
        {"99887766", {2}},            // device serial
        {"aed 12345678", {0, 4}},
        {"B778", {0}},                // source identity
        {"nothing like it", {}},
    };
    for (const FilterCase& c : cases) EXPECT_EQ(c.rows, SelectRecords(records(), wxString::FromUTF8(c.filter))) << c.filter;
}

// The Find box and records list --filter: a name is found as people type it,
// without its accents, in any case.
TEST(ListText, MatchesLettersWithoutTheirAccentsInAnyCase) {
    struct Case {
        const char* field;
        const char* filter;
        bool found;
    };
    const Case cases[] = {
        {"Öztürk", "ozturk", true},
        {"Öztürk", "OZTURK", true},
        {"ozturk", "Öztürk", true},          // the other way round as well
        {"Çelik", "celik", true},
        {"Müller", "muller", true},
        {"José García", "jose garcia", true},
        {"François", "francois", true},
        {"Işık", "isik", true},               // Turkish dotless i
        {"İpek", "ipek", true},               // Turkish capital I with dot
        {"Søren Łukasz", "soren lukasz", true},
        {"Straße", "strasse", true},
        {"Zoë", "zoe", true},
        {"Ärztin", "ÄRZTIN", true},
        {"ИВАНОВ Пётр", "иванов петр", true}, // Cyrillic: case and the diaeresis
        {"Öztürk", "oztruk", false},
        {"Иванов", "ivanov", false},          // no transliteration between scripts
        {"Subject0011", "subject0011", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.found, MatchesAllWords({wxString::FromUTF8(c.field)}, wxString::FromUTF8(c.filter)))
            << c.field << " / " << c.filter;
    // As the saved-records page and records list find them.
    EXPECT_EQ(std::vector<int>{3}, SelectRecords(records(), "ozturk celik"));
}

struct SortCase {
    RecordColumn column;
    bool ascending;
    std::vector<int> rows;
};

TEST(RecordListQuery, SortsByEveryColumnWithDatesAndNumbersByValue) {
    const SortCase cases[] = {
        // Record numbers by value; types by name.
        {RecordColumn::Name, true, {1, 0, 3, 4, 2}},
        {RecordColumn::Name, false, {2, 4, 3, 0, 1}},
        // "9" before "10"; equal IDs keep the index order; the empty ID first.
        {RecordColumn::PatientId, true, {2, 1, 0, 4, 3}},
        {RecordColumn::PatientId, false, {3, 0, 4, 1, 2}},
        // By the moment, not the text ("31 Dec" is not before "12 Feb"); undated last both ways.
        {RecordColumn::Date, true, {1, 4, 0, 2, 3}},
        {RecordColumn::Date, false, {2, 0, 4, 1, 3}},
        // Surname, then forename; case ignored.
        {RecordColumn::PatientName, true, {2, 1, 0, 4, 3}},
        {RecordColumn::Device, true, {4, 0, 2, 1, 3}}, // then by date; unknown device last
    };
    for (const SortCase& c : cases)
        EXPECT_EQ(c.rows, SelectRecords(records(), "", {c.column, c.ascending}))
            << static_cast<int>(c.column) << (c.ascending ? " up" : " down");
}

TEST(RecordListQuery, SortsOnlyWhatTheFilterFoundAndTheSharedStateTheWindowGives) {
    EXPECT_EQ((std::vector<int>{4, 0}), SelectRecords(records(), "weber", {RecordColumn::Date, true}));
    const auto shared = [](const RecordEntry& e) { return e.patientId == "10" ? wxString("Uploaded") : wxString("Not uploaded"); };
    EXPECT_EQ((std::vector<int>{1, 2, 3, 0, 4}), SelectRecords(records(), "", {RecordColumn::Shared, true}, shared));
}

TEST(RecordListQuery, DateKeyComesFromTheKeyElseFromTheShownDate) {
    EXPECT_EQ("2026-03-01 14:30:05", RecordStartSortKey(records()[0]));
    RecordEntry entry = record("imported_old", "Subject0001", "", "", "", "05 Apr 2024 07:08:09 CEST");
    EXPECT_EQ("2024-04-05 07:08:09", RecordStartSortKey(entry));
    entry.eventDateTime = "";
    EXPECT_EQ("", RecordStartSortKey(entry));
}

TEST(RecordListQuery, ColumnNamesOfTheCommandLine) {
    const struct { const char* name; bool known; RecordColumn column; } cases[] = {
        {"name", true, RecordColumn::Name},     {"id", true, RecordColumn::PatientId},
        {"date", true, RecordColumn::Date},     {"patient", true, RecordColumn::PatientName},
        {"device", true, RecordColumn::Device}, {"Date", false, RecordColumn::Name},
        {"shared", false, RecordColumn::Name},  {"", false, RecordColumn::Name},
    };
    for (const auto& c : cases) {
        RecordColumn column = RecordColumn::Name;
        EXPECT_EQ(c.known, RecordColumnFromName(c.name, column)) << c.name;
        if (c.known) {
            EXPECT_EQ(c.column, column) << c.name;
        }
    }
}

TEST(ListText, NaturalOrderReadsNumbersByValue) {
    const struct { const char* a; const char* b; int sign; } cases[] = {
        {"Subject9", "Subject10", -1}, {"subject0010", "Subject10", 1}, // equal by value: exact text decides
        {"10", "9", 1},                {"007", "7", -1},
        {"a", "B", -1},                {"abc", "ab", 1},
        {"x2y10", "x2y9", 1},          {"", "", 0},
        {"Same", "Same", 0},
    };
    for (const auto& c : cases) {
        const int got = CompareNatural(c.a, c.b);
        EXPECT_EQ(c.sign, (got > 0) - (got < 0)) << c.a << " vs " << c.b;
        EXPECT_EQ(-c.sign, (CompareNatural(c.b, c.a) > 0) - (CompareNatural(c.b, c.a) < 0)) << c.b << " vs " << c.a;
    }
}

} // namespace
} // namespace velyra
