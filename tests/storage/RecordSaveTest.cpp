/*
 * Saves an incident as a record through SaveIncidentRecord into a RecordsIndex, and checks how the
 * next RecordsIndex construction settles staging folders left by a killed save. Each test runs in
 * a fresh RepositoryFixture, writes its cache.index, cache.db or repository files, and then checks
 * the SaveResult, the DescribeSave message, the files on disk and the captured log lines. A
 * refused save may only create or advance the cache.* files, and the same incident must save once
 * the cause is removed. Staging folders are named "<key>.saving-<pid>" or
 * "records-import.saving-<pid>". A folder whose process still runs is left as it is, and a dead
 * one is moved in when cache.db lists its key and removed when it does not.
 */
#include "storage/RecordSave.h"

#include "storage/RecordStaging.h"
#include "storage/RecordsIndex.h"
#include "storage/RepositoryFixture.h"
#include "support/ProcessState.h"

#include <gtest/gtest.h>

#include <wx/utils.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace velyra {
namespace {

namespace fs = std::filesystem;

// Every save here starts from this entry: a surname that is read back at 280, a date and a source
// id. Key and record name stay empty, and 274 shows that the save fills in recordName.
RecordEntry patient() {
    RecordEntry entry;
    entry.surname = "Doe";
    entry.eventDateTime = "01 Mar 2026 14:30:05";
    entry.sourceId = "card";
    return entry;
}

// Every refusal leaves the repository and the index as they were, and the
// same incident saves afterwards once the cause is gone.
TEST(RecordSave, ARefusalLeavesNothingBehindAndTheIncidentSavesAgain) {
    // arrange creates the cause before the incident exists, and mend removes it so that the retry
    // with type "Subject" at 259 has to succeed.
    struct Case {
        const char* name;
        std::function<void(test::RepositoryFixture&)> arrange;
        wxString type;
        SaveResult expected;
        std::string message; // "caption: text"
        std::function<void(test::RepositoryFixture&)> mend;
    };
    // A counter of 9999 is refused as full, while 9998 still leaves one number. An empty
    // cache.index has no types, so "Subject" is unknown. A directory named cache.db cannot be
    // written as a file. An existing AED1.evt blocks AED1.
    const Case cases[] = {
        {"the type's counter is full", [](auto&) { test::writeFile("cache.index", "Subject\t9999\nWard\t2\n"); },
         "Subject", SaveResult::TypeFull,
         "Save Status: The record type \"Subject\" has no record numbers left. Please choose another type.",
         [](auto&) { test::writeFile("cache.index", "Subject\t9998\n"); }},
        {"no such type", [](auto&) { test::writeFile("cache.index", ""); }, "Subject", SaveResult::UnknownType,
         "Save Status: The record type \"Subject\" does not exist. Please choose another type.",
         [](auto&) { test::writeFile("cache.index", "Subject\t0\n"); }},
        {"an unreadable cache.db", [](auto&) { fs::create_directory("cache.db"); }, "Subject",
         SaveResult::IndexNotWritten, "Save Status: The records index could not be written.\nEvent NOT saved",
         [](auto&) { fs::remove("cache.db"); }},
        {"the record's files exist", [](auto& f) { f.dir.write("Repository/AED1.evt", "x"); }, "Subject",
         SaveResult::AlreadyExists, "Error: The record AED1 already exists. Save operation has been aborted",
         [](auto&) { fs::remove("Repository/AED1.evt"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh fixture, so the files of one case can't reach the next.
        test::RepositoryFixture f;
        test::LogCapture log;
        c.arrange(f);
        // The snapshot is taken after arrange, so the later listing shows only what the refused
        // save added.
        const std::vector<std::string> before = test::filesBelow(".");
        auto incident = f.incident("AED1", 50, true, true);
        {
            // The index lives in its own scope, so whatever its destruction writes is on disk
            // before the listing at 254.
            RecordsIndex index;
            RecordEntry entry = patient();
            EXPECT_EQ(c.expected, SaveIncidentRecord(*incident, index, c.type, entry));
            // DescribeSave needs only the result, the key and the type, so the message is checked
            // on its own, and every refusal must set the error flag.
            const SaveMessage message = DescribeSave(c.expected, "AED1", c.type);
            EXPECT_EQ(c.message, message.caption + ": " + message.text);
            EXPECT_TRUE(message.error);
            EXPECT_EQ(-1, index.FindRecord("AED1"));
        }
        // The index files may be created or count a number on; nothing else appears.
        const auto recordFilesOnly = [](std::vector<std::string> files) {
            // rfind at position 0 is a prefix test, so every file named "cache.*" is dropped
            // before the two listings are compared.
            files.erase(std::remove_if(files.begin(), files.end(),
                                       [](const std::string& f) { return f.rfind("cache.", 0) == 0; }),
                        files.end());
            return files;
        };
        EXPECT_EQ(recordFilesOnly(before), recordFilesOnly(test::filesBelow(".")));

        c.mend(f);
        // A new index reads the mended files from disk, not the state the refused save left in
        // memory.
        RecordsIndex index;
        RecordEntry entry = patient();
        ASSERT_EQ(SaveResult::Saved, SaveIncidentRecord(*incident, index, "Subject", entry));
        EXPECT_EQ(0, index.FindRecord("AED1"));
        // A successful save leaves these four files in the repository.
        for (const char* file : {"AED1.header", "AED1.dat", "AED1.evt", "AED1.au"})
            EXPECT_TRUE(fs::exists(std::string("Repository/") + file)) << file;
    }
}

// A device read on the command line holds its voice in memory only.
TEST(RecordSave, SavesAVoiceHeldOnlyInMemoryAndTheEntryWithIt) {
    test::RepositoryFixture f;
    // The same incident is saved a second time at 283, after its voice is set in memory at 270.
    auto incident = f.incident("AED1", 50, true, false);
    incident->voice() = test::voiceBytes();
    RecordsIndex index;
    RecordEntry entry = patient();
    ASSERT_EQ(SaveResult::Saved, SaveIncidentRecord(*incident, index, "Subject", entry));
    EXPECT_EQ("Subject0001", entry.recordName);
    // The .au file is 28 bytes longer than the voice that was held in memory.
    EXPECT_EQ(28 + test::voiceBytes().size(), fs::file_size("Repository/AED1.au"));
    // Exactly the four record files and no staging folder; the listing comes sorted.
    EXPECT_EQ(std::vector<std::string>({"AED1.au", "AED1.dat", "AED1.evt", "AED1.header"}),
              test::filesBelow("Repository"));
    // A fresh index reads cache.db, which shows that the save wrote the index as well as the
    // files.
    RecordsIndex reread;
    ASSERT_EQ(1u, reread.GetRecords().size());
    EXPECT_EQ("Doe", reread.GetRecords()[0].surname);

    RecordEntry again = patient();
    // A new entry doesn't help: the files from the first save now exist, so the same key is
    // refused.
    EXPECT_EQ(SaveResult::AlreadyExists, SaveIncidentRecord(*incident, reread, "Subject", again));
}

// What a save killed between its steps leaves is settled at the next start.
TEST(RecordSave, AnInterruptedSaveIsFinishedWhenIndexedAndClearedOtherwise) {
    test::RepositoryFixture f;
    const std::string dead = "999999999"; // no process has this id
    f.dir.write("Repository/AED1.saving-" + dead + "/AED1.header", "h");
    f.dir.write("Repository/AED1.saving-" + dead + "/AED1.dat", "d");
    f.dir.write("Repository/AED2.saving-" + dead + "/AED2.header", "h");
    // A process that really runs keeps its staging folder alive, so AED3's folder must survive
    // untouched.
    const test::OtherRunningProcess running;
    ASSERT_NE(0u, running.id());
    const std::string alive = "AED3.saving-" + std::to_string(running.id());
    f.dir.write("Repository/" + alive + "/AED3.header", "h");
    // Only AED1 is listed in cache.db, which makes AED1 the save to finish and AED2 the save to
    // clear.
    test::writeFile("cache.index", "Subject\t1\n");
    test::writeFile("cache.db", formatRecordLine([] {
                        RecordEntry e;
                        e.key = "AED1";
                        e.recordName = "Subject0001";
                        return e;
                    }()));
    test::LogCapture log;
    // Constructing the index is what settles the staging folders; no other call is made.
    RecordsIndex index;
    EXPECT_EQ(std::vector<std::string>({"AED1.dat", "AED1.header", alive + "/AED3.header"}),
              test::filesBelow("Repository"));
    EXPECT_TRUE(log.has("M Completed the interrupted save of record AED1 (2 files moved into the repository)"));
    EXPECT_TRUE(log.has("W Removed the unfinished save of record AED2: it never entered the records index"));
}

// An import stages all its records in one folder: a kill leaves the files
// of several records there, each settled by the record its name starts with.
TEST(RecordSave, AnInterruptedImportIsSettledRecordByRecord) {
    test::RepositoryFixture f;
    const std::string dead = "999999999";
    const std::string batch = "Repository/records-import.saving-" + dead + "/";
    for (const char* file : {"AED1.header", "AED1.dat", "AED2.header", "AED2.evt", "AED3.dat"})
        f.dir.write(batch + file, file);
    // A file that already sits in the repository is kept over its staged copy.
    f.dir.write("Repository/AED3.dat", "kept"); // already in place: never replaced
    const test::OtherRunningProcess running;
    ASSERT_NE(0u, running.id());
    const std::string alive = "records-import.saving-" + std::to_string(running.id());
    f.dir.write("Repository/" + alive + "/AED4.header", "h");
    test::writeFile("cache.index", "Subject\t2\n");
    std::string lines;
    for (const char* key : {"AED1", "AED3"}) {
        RecordEntry e;
        e.key = key;
        // key[3] is the digit after "AED", which gives Subject0001 and Subject0003.
        e.recordName = std::string("Subject000") + key[3];
        lines += formatRecordLine(e);
    }
    test::writeFile("cache.db", lines);
    test::LogCapture log;
    RecordsIndex index;
    // AED1 is moved in, AED2's header and evt are removed, AED3's staged dat is dropped in favour
    // of the kept one, and the live import folder stays.
    EXPECT_EQ(std::vector<std::string>({"AED1.dat", "AED1.header", "AED3.dat", alive + "/AED4.header"}),
              test::filesBelow("Repository"));
    // Each staged file holds its own name as its bytes (319), so this proves the staged AED1.dat
    // was moved in.
    EXPECT_EQ("AED1.dat", test::readFile("Repository/AED1.dat"));
    EXPECT_EQ("kept", test::readFile("Repository/AED3.dat"));
    EXPECT_TRUE(log.has("M Completed the interrupted save of record AED1 (2 files moved into the repository)"));
    EXPECT_TRUE(log.has("W Removed the unfinished save of record AED2: it never entered the records index"));
    // AED3 counts as completed even though it moved nothing, because it is in the index.
    EXPECT_TRUE(log.has("M Completed the interrupted save of record AED3 (0 files moved into the repository)"));
}

} // namespace
} // namespace velyra
