// Deleted records in the repository's trash: moved there whole with their
// index line, restored under their name, emptied for good, and whatever a
// process killed in the middle of a move left settled by the next start.
#include "storage/RecordTrash.h"
#include "storage/RecordsIndex.h"
#include "storage/TrashRetention.h"

#include "storage/StorageTestSupport.h"
#include "support/LoadableRecordFiles.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

#include <wx/fileconf.h>

#include <map>
#include <string>

namespace velyra {
namespace {

// Two record keys. The killed-move cases change only kA, and kB must end whole in the repository
// each time.
const char kA[] = "AED12345678010326143005";
const char kB[] = "HXU12345678020326090000";
// A record's files are one per kind. inRepository and inTrash need all four present, and noFileIn
// needs none, so a half-moved record fails both.
const char* const kKinds[] = {"header", "dat", "evt", "au"};

class Trash : public ::testing::Test {
protected:
    // Saves a record as a save leaves it: its four files, then its index line.
    void save(const std::string& key, const wxString& surname, int salt) {
        // The salt makes the bytes of kA and kB differ, so a mixed-up move would show in a byte
        // comparison such as 432.
        for (const auto& [kind, bytes] : test::loadableRecordFiles(key, salt, 400))
            dir_.write("Repository/" + key + "." + kind, bytes);
        // Each call builds a new index from disk, so a second save is given Subject0002.
        RecordsIndex index;
        RecordEntry entry;
        entry.key = key;
        entry.recordName = index.GetNextRecordName("Subject");
        entry.surname = surname;
        // With gtest, a failed ASSERT here returns from save only, and the test goes on.
        ASSERT_EQ(0, index.AddRecord(entry));
        ASSERT_TRUE(index.Save());
    }
    bool inRepository(const std::string& key) const {
        for (const char* kind : kKinds)
            if (!dir_.exists("Repository/" + key + "." + kind)) return false;
        return true;
    }
    bool inTrash(const std::string& key) const {
        for (const char* kind : kKinds)
            if (!dir_.exists("Repository/Trash/" + key + "." + kind)) return false;
        return true;
    }
    bool noFileIn(const std::string& folder, const std::string& key) const {
        for (const char* kind : kKinds)
            if (dir_.exists(folder + key + "." + kind)) return false;
        return true;
    }

    test::TempWorkDir dir_;
};

// Deleting kA and reading everything back must leave kB alone, while kA is restored byte for byte
// under its old name.
TEST_F(Trash, DeletedRecordsWaitInTheTrashAndComeBackUnderTheirName) {
    save(kA, "Doe", 1);
    save(kB, "Roe", 2);
    const std::string bytesA = dir_.read(std::string("Repository/") + kA + ".dat");
    {
        RecordsIndex index;
        RecordTrash trash(index);
        // The time passed in is kept as deletedAt, as checked at 424.
        ASSERT_EQ(RecordTrash::Result::Done, trash.moveToTrash({kA}, 1000));
        EXPECT_EQ(RecordTrash::Result::NotFound, trash.moveToTrash({"AED00000000010101000000"}));
    }
    // As the next run sees it.
    RecordsIndex index;
    // The counter stays at 2 after the delete, so Subject0001 is not handed out again while kB
    // exists.
    EXPECT_EQ(test::describe(index), "Subject=2 | " + std::string(kB) + ":Subject0002");
    EXPECT_TRUE(noFileIn("Repository/", kA));
    EXPECT_TRUE(inTrash(kA));
    RecordTrash trash(index);
    ASSERT_EQ(1u, trash.records().size());
    EXPECT_EQ("Doe", trash.records()[0].entry.surname);
    EXPECT_EQ(1000, trash.records()[0].deletedAt);

    wxString name;
    // restore reports the name it gave through the pointer; 429 calls it without one.
    ASSERT_EQ(RecordTrash::Result::Done, trash.restore(kA, &name));
    EXPECT_EQ("Subject0001", name);
    EXPECT_EQ(RecordTrash::Result::NotFound, trash.restore(kA));
    EXPECT_TRUE(trash.records().empty());
    EXPECT_TRUE(inRepository(kA));
    EXPECT_EQ(bytesA, dir_.read(std::string("Repository/") + kA + ".dat"));
    RecordsIndex reread;
    // The restored entry is appended after kB and keeps Subject0001.
    EXPECT_EQ(test::describe(reread),
              "Subject=2 | " + std::string(kB) + ":Subject0002 " + std::string(kA) + ":Subject0001");
}

// The last record of a type gone, its numbers start again: the restored
// record then takes the next one rather than a name in use.
TEST_F(Trash, RestoredRecordNeverTakesANameInUse) {
    save(kA, "Doe", 1);
    {
        RecordsIndex index;
        ASSERT_EQ(RecordTrash::Result::Done, RecordTrash(index).moveToTrash({kA}));
    }
    save(kB, "Roe", 2); // Subject0001 again
    RecordsIndex index;
    RecordTrash trash(index);
    wxString name;
    ASSERT_EQ(RecordTrash::Result::Done, trash.restore(kA, &name));
    // Subject0001 now belongs to kB, so the restore takes the next number and the counter moves to
    // 2.
    EXPECT_EQ("Subject0002", name);
    EXPECT_EQ(test::describe(index), "Subject=2 | " + std::string(kB) + ":Subject0001 " + std::string(kA) + ":Subject0002");

    // A record of the key in the repository again: the trash's copy is not put over it.
    ASSERT_EQ(RecordTrash::Result::Done, trash.moveToTrash({kA}));
    // A single file of kA in the repository blocks the restore, and all four files stay in the
    // trash.
    dir_.write(std::string("Repository/") + kA + ".header", "another");
    EXPECT_EQ(RecordTrash::Result::FilesInTheWay, trash.restore(kA));
    EXPECT_TRUE(inTrash(kA));
}

TEST_F(Trash, EmptiedForGoodAllOrAfterTheRetention) {
    save(kA, "Doe", 1);
    save(kB, "Roe", 2);
    RecordsIndex index;
    RecordTrash trash(index);
    // now is 100 days in seconds. kA was deleted 31 days earlier and kB 29, so only kA is past a
    // 30-day retention.
    const std::time_t now = 100 * 24 * 3600;
    ASSERT_EQ(RecordTrash::Result::Done, trash.moveToTrash({kA}, now - 31 * 24 * 3600));
    ASSERT_EQ(RecordTrash::Result::Done, trash.moveToTrash({kB}, now - 29 * 24 * 3600));
    // emptyOlderThan returns how many records it removed: 1, only kA.
    EXPECT_EQ(1, trash.emptyOlderThan(30, now));
    EXPECT_TRUE(noFileIn("Repository/Trash/", kA));
    EXPECT_TRUE(inTrash(kB));
    EXPECT_EQ(1, trash.empty());
    EXPECT_TRUE(noFileIn("Repository/Trash/", kB));
    // A new RecordTrash reads the list from disk and finds it empty.
    EXPECT_TRUE(RecordTrash(index).records().empty());
}

TEST(TrashRetention, SettingWithItsDefaultAndBounds) {
    test::TempWorkDir dir;
    wxFileConfig config("velyra", "", dir.path() + "/settings.ini", "", wxCONFIG_USE_LOCAL_FILE);
    // With nothing stored, the default is 30.
    EXPECT_EQ(30, TrashRetentionDays(&config));
    EXPECT_TRUE(SetTrashRetentionDays(&config, 7));
    EXPECT_EQ(7, TrashRetentionDays(&config));
    // Zero, negative values and anything above kLongestTrashRetentionDays are refused.
    for (int refused : {0, -3, kLongestTrashRetentionDays + 1}) EXPECT_FALSE(SetTrashRetentionDays(&config, refused));
    config.Write("/Records/TrashRetentionDays", -5L);
    // A stored value out of range, such as one written by hand, reads as the default, and so does
    // a null config at 486.
    EXPECT_EQ(30, TrashRetentionDays(&config));
    EXPECT_EQ(30, TrashRetentionDays(nullptr));
}

// Every state a kill can leave between the steps of a delete (list, files,
// index), a restore (files, index, list) or an emptying (list, files): the
// index decides, and the record ends whole on one side.
TEST_F(Trash, NextStartSettlesWhatAKilledMoveLeft) {
    save(kA, "Doe", 1);
    save(kB, "Roe", 2);
    // cache.db holding both records, taken before the delete; deletedIndex and listWith are taken
    // after kA was deleted at 5000.
    const std::string liveIndex = dir_.read("cache.db");
    std::string deletedIndex, listWith;
    {
        RecordsIndex index;
        ASSERT_EQ(RecordTrash::Result::Done, RecordTrash(index).moveToTrash({kA}, 5000));
        deletedIndex = dir_.read("cache.db");
        listWith = dir_.read("Repository/Trash/trash.db");
    }
    enum class Files { Repository, Split, Trash };
    enum class Outcome { Live, Deleted, Gone };
    struct Case {
        const char* when;
        bool indexHolds, listHolds;
        Files files;
        Outcome outcome;
    };
    // The index decides. When cache.db still holds kA the record ends live. Otherwise it ends in
    // the trash if trash.db lists it, and it is gone if trash.db doesn't.
    const Case cases[] = {
        {"delete: list written", true, true, Files::Repository, Outcome::Live},
        {"delete: files half moved", true, true, Files::Split, Outcome::Live},
        {"delete: files moved, or restore: index written", true, true, Files::Trash, Outcome::Live},
        {"restore: files half back", false, true, Files::Split, Outcome::Deleted},
        {"restore: files back", false, true, Files::Repository, Outcome::Deleted},
        {"emptying: list written", false, false, Files::Trash, Outcome::Gone},
    };
    // The same bytes that save wrote for kA with salt 1.
    const std::map<std::string, std::string> files = test::loadableRecordFiles(kA, 1, 400);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        // Each case rewrites cache.db and trash.db, so no case depends on what the case before it
        // settled.
        dir_.write("cache.db", c.indexHolds ? liveIndex : deletedIndex);
        dir_.write("Repository/Trash/trash.db", c.listHolds ? listWith : "");
        int n = 0;
        for (const auto& [kind, bytes] : files) {
            // n++ runs only for Split, because || stops early. The even kinds, in map order, go to
            // the trash and the rest stay in the repository.
            const bool trashed = c.files == Files::Trash || (c.files == Files::Split && n++ % 2 == 0);
            // The copy on the other side is removed, so each file exists in exactly one place.
            std::remove((std::string("Repository/") + (trashed ? "" : "Trash/") + kA + "." + kind).c_str());
            dir_.write(std::string("Repository/") + (trashed ? "Trash/" : "") + kA + "." + kind, bytes);
        }

        // A new RecordsIndex followed by a RecordTrash plays a new start; together they settle the
        // state.
        RecordsIndex index; // a new start
        RecordTrash trash(index);
        switch (c.outcome) {
        case Outcome::Live:
            EXPECT_GE(index.FindRecord(kA), 0);
            EXPECT_TRUE(inRepository(kA));
            EXPECT_TRUE(noFileIn("Repository/Trash/", kA));
            EXPECT_LT(trash.find(kA), 0);
            break;
        case Outcome::Deleted:
            EXPECT_LT(index.FindRecord(kA), 0);
            EXPECT_TRUE(inTrash(kA));
            EXPECT_TRUE(noFileIn("Repository/", kA));
            EXPECT_GE(trash.find(kA), 0);
            break;
        case Outcome::Gone:
            EXPECT_LT(index.FindRecord(kA), 0);
            EXPECT_TRUE(noFileIn("Repository/Trash/", kA));
            EXPECT_TRUE(noFileIn("Repository/", kA));
            // Emptying removes the record's files but keeps the trash list file.
            EXPECT_TRUE(dir_.exists("Repository/Trash/trash.db")) << "the list is no record's file";
            break;
        }
        EXPECT_TRUE(inRepository(kB)) << "the other record is never touched";
    }
}

} // namespace
} // namespace velyra
