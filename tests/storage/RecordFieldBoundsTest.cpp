// The bounds every way into the records index keeps, and the index keeping
// the lines it cannot read: a long patient field must never cost a record.
#include "storage/RecordEntry.h"
#include "storage/RecordFieldCheck.h"
#include "storage/RecordLimits.h"
#include "storage/RecordTypeName.h"
#include "storage/RecordsIndex.h"
#include "wxUtility/Utf8Text.h"

#include "storage/StorageTestSupport.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

#include <string>

namespace velyra {
namespace {

std::string repeat(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

wxString utf8(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

std::string line(const std::string& key, const std::string& name, const std::string& surname) {
    return "\"" + key + "\"\t\"" + name + "\"\t\"" + surname + "\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"\"\n";
}

TEST(RecordFieldBounds, FieldsLongerThanTheirLimitAreFoundWhateverTheirScript) {
    const std::size_t n = limits::kPatientFieldChars;
    struct Case {
        const char* name;
        int field;
        std::string value;
        int expected; // the field found, -1 for none
    };
    const Case cases[] = {
        {"a surname at the limit", 2, repeat("a", n), -1},
        {"a surname one past it", 2, repeat("a", n + 1), 2},
        {"a surname of 5,000 letters", 2, repeat("a", 5000), 2},
        {"a Cyrillic patient ID at the limit", 5, repeat("Ж", n), -1},
        {"a patient ID of 3,000 Cyrillic letters", 5, repeat("Ж", 3000), 5},
        {"four-byte letters at the limit", 3, repeat("\xF0\x9D\x90\x80", n), -1},
        {"a long date of birth", 4, repeat("1", n + 1), 4},
        {"a long event date", 6, repeat("x", limits::kEventDateChars + 1), 6},
        {"a long source identity", 7, repeat("x", limits::kSourceIdChars + 1), 7},
        {"a long record name", 1, repeat("x", limits::kTypeNameChars + 5), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordEntry entry;
        entry.key = "AED1";
        entry.field(c.field) = utf8(c.value);
        EXPECT_EQ(c.expected, FirstOverlongField(entry));
        if (c.expected >= 0) EXPECT_FALSE(OverlongFieldMessage(c.expected).empty());
    }
}

// The limits are what makes every entry taken readable: the longest fields
// in the widest characters still come back whole.
TEST(RecordFieldBounds, TheLongestEntryTakenIsReadBackWhole) {
    test::TempWorkDir dir;
    RecordEntry longest;
    longest.key = wxString('K', limits::kKeyLength);
    for (int field : {2, 3, 4, 5}) longest.field(field) = utf8(repeat("\xF0\x9D\x90\x80", limits::kPatientFieldChars));
    longest.eventDateTime = utf8(repeat("\xE2\x82\xAC", limits::kEventDateChars));
    longest.sourceId = utf8(repeat("\xF0\x9D\x90\x80", limits::kSourceIdChars));
    const wxString type = wxString('T', limits::kTypeNameChars);
    ASSERT_EQ(RecordTypeNameProblem::None, checkRecordTypeName(type));
    {
        RecordsIndex index;
        ASSERT_TRUE(index.AddRecordType(type));
        longest.recordName = index.GetNextRecordName(type);
        ASSERT_EQ(-1, FirstOverlongField(longest));
        ASSERT_EQ(0, index.AddRecord(longest));
        ASSERT_TRUE(index.Save());
    }
    test::LogCapture log;
    RecordsIndex reread;
    ASSERT_EQ(1u, reread.GetRecords().size());
    EXPECT_TRUE(reread.GetRecords()[0] == longest);
    EXPECT_TRUE(log.lines().empty());
}

TEST(RecordFieldBounds, TheIndexRefusesAnEntryItCouldNotReadBack) {
    test::TempWorkDir dir;
    RecordsIndex index;
    RecordEntry entry;
    entry.key = "AED1";
    entry.recordName = "Subject0001";
    entry.surname = wxString('a', 5000);
    EXPECT_EQ(-3, index.AddRecord(entry));
    EXPECT_TRUE(index.GetRecords().empty());
    EXPECT_EQ("Subject0001", index.GetNextRecordName("Subject")); // no number used up
}

// Lines an earlier version wrote, or a hand edit left, that this one cannot
// read stay in "cache.db" as they were, in their place, whatever is saved.
TEST(RecordFieldBounds, LinesTheIndexCannotReadAreWrittenBackAsTheyWere) {
    const std::string first = line("k1", "Subject0001", "Doe");
    const std::string longSurname = line("k2", "Subject0002", repeat("a", 5000));
    const std::string cyrillicId =
        "\"k3\"\t\"Subject0003\"\t\"\"\t\"\"\t\"\"\t\"" + repeat("Ж", 3000) + "\"\t\"\"\t\"\"\n";
    const std::string withNul = line("k4", "Subject0004", std::string("Nu\0ll", 5));
    const std::string nineFields = "\"k5\"\t\"Subject0005\"\t\"a\tb\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"\"\n";
    const std::string last = line("k6", "Subject0006", "Roe");
    const std::string veryLong = line("k8", "Subject0008", repeat("b", limits::kIndexLineBytes + 1000));
    const std::string added = line("k7", "Subject0007", "New");
    struct Case {
        const char* name;
        std::string before;
        char step; // 'a': add k7, 'r': remove k1, 'b': both
        std::string after;
    };
    const Case cases[] = {
        {"a 5,000-letter surname survives a save", first + longSurname + last, 'a', first + longSurname + last + added},
        {"a 3,000-letter Cyrillic ID survives a removal before it", first + cyrillicId + last, 'r', cyrillicId + last},
        {"a NUL and a tab inside a field survive", withNul + first + nineFields, 'b', withNul + nineFields + added},
        {"a line longer than any entry stays last", first + veryLong, 'a', first + veryLong + added},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempWorkDir dir;
        dir.write("cache.index", "Subject\t6\n");
        dir.write("cache.db", c.before);
        {
            test::LogCapture log;
            RecordsIndex index;
            EXPECT_FALSE(log.lines().empty()); // the refusal is logged
            if (c.step == 'a' || c.step == 'b') {
                RecordEntry entry;
                entry.key = "k7";
                entry.recordName = "Subject0007";
                entry.surname = "New";
                ASSERT_EQ(0, index.AddRecord(entry));
            }
            if (c.step == 'r' || c.step == 'b') ASSERT_TRUE(index.RemoveRecord("k1"));
            ASSERT_TRUE(index.Save());
        }
        EXPECT_EQ(c.after, dir.read("cache.db"));
    }
}

TEST(RecordFieldBounds, ALineReaderKeepsRefusedLinesOnlyWithinItsBudget) {
    struct Case {
        const char* name;
        std::size_t budget;
        std::string bytes;
        std::size_t kept;
        bool lost;
    };
    const std::string tooLong = repeat("x", limits::kIndexLineBytes + 10);
    const Case cases[] = {
        {"an over-long line within the budget", 2 * tooLong.size(), tooLong + "\n" + line("k", "S0001", "a"), 1, false},
        {"an over-long line past it", tooLong.size() / 2, tooLong + "\n", 0, true},
        {"two lines, the second past what is left", 8, std::string("\"a\0\"\n", 5) + std::string("\"bb\0bb\"\n", 8),
         1, true},
        {"two lines, both within", 11, std::string("\"a\0\"\n", 5) + std::string("\"bb\0bb\"\n", 8), 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> kept;
        RecordLineReader reader([](RecordEntry&&) {});
        reader.keepRefused([&](std::string&& refused) { kept.push_back(refused); }, c.budget);
        // In small pieces, as a file is read.
        for (std::size_t at = 0; at < c.bytes.size(); at += 7) reader.feed(c.bytes.data() + at, std::min<std::size_t>(7, c.bytes.size() - at));
        reader.finish();
        EXPECT_EQ(c.kept, kept.size());
        EXPECT_EQ(c.lost, reader.refusedLost());
        if (!kept.empty() && c.bytes.compare(0, tooLong.size(), tooLong) == 0) {
            EXPECT_EQ(tooLong, kept[0]);
        }
    }
}

TEST(RecordFieldBounds, RecordTypesFollowTheNewRecordTypeRulesWhereverTheyComeFrom) {
    struct Case {
        std::string name;
        RecordTypeNameProblem expected;
    };
    const Case cases[] = {
        {"Ward", RecordTypeNameProblem::None},
        {"Ward2b", RecordTypeNameProblem::None},
        {"../../etc", RecordTypeNameProblem::NotPlain},
        {"..\\..\\etc", RecordTypeNameProblem::NotPlain},
        {"Ward\x1b]0;owned\x07x", RecordTypeNameProblem::NotPlain},
        {"Ward\xC2\x9B" "2J", RecordTypeNameProblem::NotPlain},
        {"Ward 2b", RecordTypeNameProblem::NotStorable},
        {"Ward2", RecordTypeNameProblem::LastNotLetter},
        {std::string(limits::kTypeNameChars, 'W'), RecordTypeNameProblem::None},
        {std::string(limits::kTypeNameChars + 1, 'W'), RecordTypeNameProblem::TooLong},
        {"", RecordTypeNameProblem::Empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString name = utf8(c.name);
        EXPECT_EQ(c.expected, checkRecordTypeName(name));
        EXPECT_EQ(c.expected == RecordTypeNameProblem::None, recordTypeNameMessage(checkRecordTypeName(name), name).empty());
    }
}

TEST(RecordFieldBounds, OnlyUtf8TextIsTakenAsAName) {
    struct Case {
        const char* name;
        std::string bytes;
        bool text;
    };
    const Case cases[] = {
        {"ASCII", "Doe", true},
        {"empty", "", true},
        {"accents", "Caf\xC3\xA9 \xC3\x96zt\xC3\xBCrk", true},
        {"Cyrillic and a four-byte letter", "\xD0\x96\xF0\x9D\x90\x80", true},
        {"Latin-1 e acute", "Caf\xE9", false},
        {"a lone continuation byte", "a\x80" "b", false},
        {"a cut sequence", "a\xE2\x82", false},
        {"an over-long slash", "\xC0\xAF", false},
        {"a UTF-16 surrogate", "\xED\xA0\x80", false},
        {"a NUL", std::string("a\0b", 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, IsUtf8Text(c.bytes));
    }
}

} // namespace
} // namespace velyra
