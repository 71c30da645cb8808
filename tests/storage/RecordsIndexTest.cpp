/*
 * Tests RecordsIndex, which keeps each record type with a counter in cache.index and one line per
 * record in cache.db, reads both when constructed, and writes them through Save and on
 * destruction. Each test runs in a fresh TempWorkDir and checks the exact bytes of the files, the
 * captured log and describe(index), which prints the types with their counters followed by
 * key:name pairs. The run helper turns short text steps into calls, so one case table can follow
 * numbering, type dropping and refusals step by step. The later tests cover line ends, fields cut
 * short, text that is not UTF-8, and how a failed write or an unreadable file is handled.
 */
#include "storage/RecordsIndex.h"

#include "storage/StorageTestSupport.h"
#include "support/ProcessState.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace velyra {
namespace {

namespace fs = std::filesystem;
using test::describe;

// Only key and name are set; the other six fields stay empty, as in the row at 626.
RecordEntry entry(const wxString& key, const wxString& recordName) {
    RecordEntry e;
    e.key = key;
    e.recordName = recordName;
    return e;
}

// Steps as text: "t:Ward" AddRecordType, "a:key:Name0001" AddRecord, "r:key" RemoveRecord,
// "f:key" FindRecord, "n:Type" GetNextRecordName. Each gives its result as text.
std::string run(RecordsIndex& index, const std::string& step) {
    // substr(2) skips the letter and its colon, so every step needs at least two characters.
    const std::string arg = step.substr(2);
    switch (step[0]) {
    case 't': return index.AddRecordType(wxString::FromUTF8(arg.c_str())) ? "true" : "false";
    case 'r': return index.RemoveRecord(arg) ? "true" : "false";
    case 'f': return std::to_string(index.FindRecord(arg));
    case 'n': return index.GetNextRecordName(arg).ToStdString();
    case 'a': {
        // The split is at the first colon, so a key can't contain one while a name can.
        const std::size_t colon = arg.find(':');
        return std::to_string(index.AddRecord(entry(arg.substr(0, colon), arg.substr(colon + 1))));
    }
    }
    return "bad step";
}

TEST(RecordsIndex, StartsWithTheDefaultTypeAndCreatesBothFiles) {
    test::TempWorkDir dir;
    test::LogCapture log;
    {
        RecordsIndex index;
        // A folder with no files starts with the single type "Subject".
        EXPECT_EQ(wxArrayString(1, "Subject"), index.GetRecordTypes());
        // Asking for the next name doesn't advance the counter; cache.index still reads 0 at 609.
        EXPECT_EQ("Subject0001", index.GetNextRecordName("Subject"));
    }
    EXPECT_EQ("Subject\t0", dir.read("cache.index")); // no line end until the types change
    EXPECT_TRUE(dir.exists("cache.db"));
    EXPECT_EQ("", dir.read("cache.db"));
    // Creating both files logs exactly one line.
    EXPECT_EQ(std::vector<std::string>{"M CREATE"}, log.lines());
}

// Left to the first save, the missing files come out byte for byte as created
// at once, the ones present are not rewritten, and nothing is written before.
TEST(RecordsIndex, FilesLeftToTheFirstSaveMatchThoseCreatedAtOnce) {
    struct Case {
        const char* name;
        const char* types;   // nullptr: missing
        const char* records; // nullptr: missing
        bool addsRecord;
        const char* typesAfter;
        const char* recordsAfter;
    };
    // A record line has eight quoted fields, separated by tabs and ended by a newline.
    const std::string row = "\"k\"\t\"Subject0001\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"\"\n";
    const Case cases[] = {
        {"a fresh folder, nothing added", nullptr, nullptr, false, "Subject\t0", ""},
        {"a fresh folder, a record added", nullptr, nullptr, true, "Subject\t1\n", row.c_str()},
        {"only the types present", "Ward\t3", nullptr, false, "Ward\t3", ""},
        {"only the records present", nullptr, "", false, "Subject\t0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempWorkDir dir;
        if (c.types) dir.write("cache.index", c.types);
        if (c.records) dir.write("cache.db", c.records);
        {
            // In OnSave mode the constructor creates no file (640-641), and Save creates the
            // missing ones.
            RecordsIndex index(RecordsIndex::CreateMissing::OnSave);
            EXPECT_EQ(c.types != nullptr, dir.exists("cache.index"));
            EXPECT_EQ(c.records != nullptr, dir.exists("cache.db"));
            if (c.addsRecord) {
                EXPECT_EQ(0, index.AddRecord(entry("k", "Subject0001")));
            }
            EXPECT_TRUE(index.Save());
            EXPECT_EQ(c.typesAfter, dir.read("cache.index"));
            EXPECT_EQ(c.recordsAfter, dir.read("cache.db"));
        }
        // Destruction afterwards writes nothing different from what Save wrote.
        EXPECT_EQ(c.typesAfter, dir.read("cache.index"));
        EXPECT_EQ(c.recordsAfter, dir.read("cache.db"));
    }
}

TEST(RecordsIndex, NumbersRecordsPerTypeAndDropsTypesAsDescribed) {
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        std::vector<std::string> results;
        std::string after;
    };
    // The next name must be given exactly: Subject0005 and an already used Subject0001 both return
    // -2, as do unregistered types and bare numbers, while a duplicate key is accepted. Removing a
    // type's last record drops the type. Subject is kept instead, with its counter reset, and
    // moved to the end. A type that never had a record stays. An unregistered type gives an empty
    // name.
    const Case cases[] = {
        {"the next name counts up only when a record is added",
         {"n:Subject", "a:k1:Subject0001", "n:Subject", "a:k2:Subject0005", "a:k2:Subject0001", "n:Subject"},
         {"Subject0001", "0", "Subject0002", "-2", "-2", "Subject0002"},
         "Subject=1 | k1:Subject0001"},
        {"removing a record never frees its number while the type lives",
         {"a:k1:Subject0001", "a:k2:Subject0002", "a:k3:Subject0003", "r:k2", "n:Subject"},
         {"0", "0", "0", "true", "Subject0004"},
         "Subject=3 | k1:Subject0001 k3:Subject0003"},
        {"the last Subject record restarts Subject at the end of the list",
         {"t:Ward", "a:k1:Subject0001", "r:k1", "n:Subject"},
         {"true", "0", "true", "Subject0001"},
         "Ward=0 Subject=0 |"},
        {"the last Ward record drops Ward, which starts again at 0001",
         {"t:Ward", "a:w1:Ward0001", "a:w2:Ward0002", "r:w1", "n:Ward", "r:w2", "n:Ward", "t:Ward", "n:Ward"},
         {"true", "0", "0", "true", "Ward0003", "true", "", "true", "Ward0001"},
         "Subject=0 Ward=0 |"},
        {"a registered type that never had records stays",
         {"t:Ward", "t:Bed", "a:w1:Ward0001", "r:w1"},
         {"true", "true", "0", "true"},
         "Subject=0 Bed=0 |"},
        {"types are case-sensitive",
         {"t:Ward", "t:ward", "t:Ward", "n:ward", "n:WARD"},
         {"true", "true", "false", "ward0001", ""},
         "Subject=0 Ward=0 ward=0 |"},
        {"two entries with one key: the first is found and removed",
         {"a:k:Subject0001", "a:k:Subject0002", "f:k", "r:k", "f:k"},
         {"0", "0", "0", "true", "0"},
         "Subject=2 | k:Subject0002"},
        {"unknown keys and unregistered types change nothing",
         {"r:nope", "f:nope", "a:x:Bed0001", "a:x:0001", "n:Bed"},
         {"false", "-1", "-2", "-2", ""},
         "Subject=0 |"},
        {"type names cache.index cannot read back are refused",
         {"t:", "t:Ward A", "t:Wa\"rd", "t:Ward\t", "t:Ward\n", "t:Ward2b"},
         {"false", "false", "false", "false", "false", "true"},
         "Subject=0 Ward2b=0 |"},
    };
    // Each case gets a fresh folder and index, so the counters start from Subject=0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempWorkDir dir;
        RecordsIndex index;
        std::vector<std::string> results;
        // All steps run even after a mismatch, so the whole result list is compared at once.
        for (const std::string& step : c.steps) results.push_back(run(index, step));
        EXPECT_EQ(c.results, results);
        EXPECT_EQ(c.after, describe(index));
    }
}

TEST(RecordsIndex, ListsTypesSortedCaseSensitivelyWithoutReorderingItself) {
    test::TempWorkDir dir;
    RecordsIndex index;
    for (const char* type : {"ward", "Ward", "Bed", "bed"}) index.AddRecordType(type);
    const wxArrayString sorted = index.GetRecordTypes();
    // GetRecordTypes returns byte order, capitals first, while describe at 716 shows the stored
    // order, which starts with Subject.
    EXPECT_EQ("Bed Subject Ward bed ward", wxJoin(sorted, ' '));
    EXPECT_EQ("Subject=0 ward=0 Ward=0 Bed=0 bed=0 |", describe(index));
}

TEST(RecordsIndex, WritesBothFilesExactlyAndReadsEveryFieldBack) {
    test::TempWorkDir dir;
    RecordEntry full = entry("AED12345678010326143005", "Subject0001");
    // Quotes inside fields are written raw between the outer quotes, and 747 shows they still read
    // back equal.
    full.surname = "O\"Brien";
    full.forename = "";
    full.dateOfBirth = "\"1970";
    full.patientId = "id 7\"";
    full.eventDateTime = "01/03/2026 14:30:05";
    full.sourceId = wxString::FromUTF8("Müller card é");
    RecordEntry broken = entry("ZUZ1", "Ward0001");
    // Tabs and line breaks can't be stored, so each such character becomes a space as the record
    // is added: "\r\n" gives two spaces.
    broken.surname = "tab\there";
    broken.forename = "line\r\nbreak";
    {
        RecordsIndex index;
        index.AddRecordType("Ward");
        ASSERT_EQ(0, index.AddRecord(full));
        ASSERT_EQ(0, index.AddRecord(broken));
        EXPECT_EQ("tab here", index.GetRecords()[1].surname); // what the file can hold
    } // destruction saves

    // Each type's counter is 1 because each type got one record.
    EXPECT_EQ("Subject\t1\nWard\t1\n", dir.read("cache.index"));
    const std::string firstLine = "\"AED12345678010326143005\"\t\"Subject0001\"\t\"O\"Brien\"\t\"\"\t\"\"1970\"\t"
                                  "\"id 7\"\"\t\"01/03/2026 14:30:05\"\t\"" + std::string("Müller card é") + "\"\n";
    EXPECT_EQ(firstLine + "\"ZUZ1\"\t\"Ward0001\"\t\"tab here\"\t\"line  break\"\t\"\"\t\"\"\t\"\"\t\"\"\n",
              dir.read("cache.db"));

    RecordsIndex reread;
    ASSERT_EQ(2u, reread.GetRecords().size());
    EXPECT_EQ(full, reread.GetRecords()[0]);
    EXPECT_EQ("line  break", reread.GetRecords()[1].forename);
    EXPECT_EQ("Subject=1 Ward=1 | AED12345678010326143005:Subject0001 ZUZ1:Ward0001", describe(reread));
}

TEST(RecordsIndex, ReadsFilesWrittenByHandOrOnOtherSystems) {
    const std::string line1 = "\"k1\"\t\"Subject0001\"\t\"Doe\"\t\"Jo\"\t\"\"\t\"\"\t\"\"\t\"\"";
    const std::string line2 = "\"k2\"\t\"Ward0003\"\t\"A B\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"src\"";
    struct Case {
        const char* name;
        std::string types, records, expected;
    };
    const Case cases[] = {
        {"Windows line ends", "Subject\t1\r\nWard\t3\r\n", line1 + "\r\n" + line2 + "\r\n",
         "Subject=1 Ward=3 | k1:Subject0001 k2:Ward0003"},
        {"old Mac line ends and blank lines", "Subject\t1\rWard\t3\r", "\r\n" + line1 + "\r\r\n\n" + line2,
         "Subject=1 Ward=3 | k1:Subject0001 k2:Ward0003"},
        {"an entry with an empty key is skipped",
         "Subject 2", "\"\"\t\"Subject0001\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"\"\n" + line1 + "\n",
         "Subject=2 | k1:Subject0001"},
        {"a last line cut short keeps its fields", "Subject\t1\n", line1 + "\n\"k3\"\t\"Subject0002\"\t\"Ro",
         "Subject=1 | k1:Subject0001 k3:Subject0002"},
        {"type words split at blanks and quotes; counts read up to a non-digit",
         "\"Subject\" 12x\nWard\tx\nBed", "", "Subject=12 Ward=0 Bed=0 |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempWorkDir dir;
        dir.write("cache.index", c.types);
        dir.write("cache.db", c.records);
        RecordsIndex index;
        EXPECT_EQ(c.expected, describe(index));
    }
}

TEST(RecordsIndex, ReadsAFieldBackAsItWasShownToTheUser) {
    test::TempWorkDir dir;
    // The second line carries a byte that is not valid UTF-8, unlike the plain ASCII of the first.
    dir.write("cache.db", "\"k1\"\t\"Subject0001\"\t\"A B\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"src\"\n"
                          "\"k2\"\t\"Subject0002\"\t\"M\xFCller\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"\"\n");
    RecordsIndex index;
    ASSERT_EQ(2u, index.GetRecords().size());
    EXPECT_EQ("A B", index.GetRecords()[0].surname);
    EXPECT_EQ("src", index.GetRecords()[0].sourceId);
    // A Windows-1252 name from an earlier version is kept, not emptied.
    EXPECT_EQ(wxString::FromUTF8("Müller"), index.GetRecords()[1].surname);
}

// A full disk or a crash while saving must leave the previous index whole.
TEST(RecordsIndex, AFailedSaveKeepsThePreviousFileAndRetries) {
    // The file mode check at 824 needs POSIX permissions.
    if (!test::posixFileSystem()) GTEST_SKIP() << "no POSIX file modes here";
    test::TempWorkDir dir;
    RecordsIndex index;
    ASSERT_EQ(0, index.AddRecord(entry("first", "Subject0001")));
    ASSERT_TRUE(index.Save());
    // The earlier file is left readable by its group, and 824 expects the rewrite to drop that.
    fs::permissions("cache.db", fs::perms(0640));
    const std::string before = dir.read("cache.db");
    // 199 more records push cache.db well past the 1000-byte limit set at 810.
    for (int i = 2; i <= 200; ++i)
        ASSERT_EQ(0, index.AddRecord(entry(wxString::Format("key%03d", i), wxString::Format("Subject%04d", i))));

    // Writes past 1000 bytes fail as on a full disk.
    test::LogCapture log;
    bool saved;
    {
        // The limit holds only inside this block, so the saves at 820 are not limited.
        const test::ScopedFileSizeLimit fullDisk(1000);
        if (!fullDisk.applied()) GTEST_SKIP() << "no limit of file sizes here";
        saved = index.Save();
    }

    EXPECT_FALSE(saved);
    EXPECT_EQ(before, dir.read("cache.db"));
    // Only cache.db remains among the matching entries, so the failed write left no other file.
    EXPECT_EQ(std::set<std::string>{"cache.db"}, dir.entries(".", "cache.db")) << "no temporary file left";
    EXPECT_TRUE(log.has("E Couldn't save cache.db; its previous content is kept"));

    // The failed Save left the changes pending, so this call writes all 200 records.
    ASSERT_TRUE(index.Save()); // still marked as changed
    RecordsIndex reread;
    EXPECT_EQ(200u, reread.GetRecords().size());
    // The patient index is rewritten private, whatever the earlier file allowed.
    EXPECT_EQ(fs::perms(0600), fs::status("cache.db").permissions() & fs::perms::all);
}

TEST(RecordsIndex, AFileThatCannotBeReadIsReportedAndNeverOverwritten) {
    for (const char* name : {"cache.index", "cache.db"}) {
        SCOPED_TRACE(name);
        test::TempWorkDir dir;
        // A directory stands where the file should be, so reading it fails; each of the two files
        // is tried in turn.
        dir.write(std::string(name) + "/inside", "kept");
        test::LogCapture log;
        RecordsIndex index; // returns although the file never reaches its end
        index.AddRecordType("Ward");
        index.AddRecord(entry("k1", "Ward0001"));
        // Save refuses rather than write over a file it couldn't read, even after changes were
        // made.
        EXPECT_FALSE(index.Save());
        EXPECT_TRUE(log.has("E Couldn't read " + std::string(name) + "; it is left unchanged"));
        EXPECT_EQ("kept", dir.read(std::string(name) + "/inside"));
    }
}

} // namespace
} // namespace velyra
