// The shared case repository against a real PostgreSQL server: byte-exact
// round trips, one winner among concurrent uploads, nothing left of a killed
// upload, least rights per role, and the audit trail of a session.
#include "central/SharedTestSupport.h"

#include "central/LocalRecordFiles.h"
#include "central/SharedRepository.h"
#include "central/SharedSchema.h"
#include "central/SharedSchemaMigrations.h"
#include "storage/RecordsIndex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <filesystem>
#include <set>
#include <chrono>
#include <csignal>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace velyra::test {
namespace {

using central::Outcome;
using central::PgConnection;
using central::PgParam;
using central::SharedRepository;
using central::Status;
namespace fs = std::filesystem;

// Record key shared by most tests. The round-trip test expects the list row for it to show device
// kind, serial and incident start taken from the key itself, so changing its shape changes those
// expectations.
const char kKey[] = "AED12345678010326143005";

// Looks the key up in a freshly constructed RecordsIndex, so the entry comes from whichever
// workstation was last saved to or entered. A missing key fails the test through EXPECT_GE but
// still returns a default RecordEntry, so the caller runs on and reports its own failures instead
// of indexing out of range.
RecordEntry indexEntry(const std::string& key) {
    RecordsIndex index;
    const int position = index.FindRecord(key);
    EXPECT_GE(position, 0) << key;
    return position >= 0 ? index.GetRecords()[position] : RecordEntry();
}

// Runs a query that binds key as $1 and returns the first cell as text. A failed query records a
// failure and yields "?", which never equals an expected count, so later comparisons fail visibly
// instead of reading an empty result.
std::string count(PgConnection& connection, const std::string& sql, const std::string& key) {
    const central::PgResult result = connection.exec(sql, {PgParam::text(key)});
    EXPECT_TRUE(result.ok()) << result.errorMessage();
    return result.ok() ? result.value(0, 0) : "?";
}

// Number of stored file rows for the key. A whole record here has four files (the sound record at
// 229 leaves .au, .dat, .evt and .header), so "4" means complete and "0" means nothing of it was
// kept.
std::string storedFilesCount(PgConnection& c, const std::string& key) {
    return count(c, "SELECT count(*) FROM velyra.record_files WHERE record_key = $1", key);
}

// Pushes a large record (size argument 1 << 19, i.e. 524288) whose surname holds a double quote.
// It then pulls it onto another workstation and checks the bytes, the reread index fields, an
// idempotent second pull and the list row.
TEST_F(SharedRepositoryTest, RoundTripIsByteExactAndKeepsTheIndexEntry) {
    const auto files = recordFiles(kKey, 1, 1 << 19);
    saveLocally("upload", kKey, files, "O\"Brien");
    PgConnection connection;
    connect(connection);
    SharedRepository shared(connection);
    // false asks for an identified upload, so the patient fields travel; the next test passes true
    // and expects them blank.
    Status status = shared.push(indexEntry(kKey), false);
    ASSERT_TRUE(status.ok()) << status.message;

    // The pull writes into the review workstation's Repository, so readFile below compares pulled
    // files, not the uploader's own copies.
    enter("review");
    RecordsIndex index;
    std::string name;
    // The empty braces take the default for the third parameter; the fourth receives the record's
    // name.
    status = shared.pull(kKey, index, {}, &name);
    ASSERT_TRUE(status.ok()) << status.message;
    EXPECT_EQ(name, "Subject0001");
    for (const auto& [extension, bytes] : files)
        EXPECT_EQ(readFile(std::string("Repository/") + kKey + "." + extension), bytes) << extension;
    // A second RecordsIndex reloads from disk, so its single entry proves the pull persisted the
    // index rather than only changing the object passed in.
    RecordsIndex reread;
    ASSERT_EQ(reread.GetRecords().size(), 1u);
    const RecordEntry& entry = reread.GetRecords()[0];
    EXPECT_EQ(entry.surname, "O\"Brien");
    EXPECT_EQ(entry.patientId, "P-42");
    EXPECT_EQ(entry.sourceId, "card-7");

    // Pulling it again changes nothing and says so.
    bool alreadyThere = false;
    // Pulling into the reloaded index must succeed, set alreadyThere and leave exactly one entry,
    // so a repeated pull never duplicates an index entry.
    status = shared.pull(kKey, reread, {}, nullptr, &alreadyThere);
    EXPECT_TRUE(status.ok() && alreadyThere) << status.message;
    EXPECT_EQ(reread.GetRecords().size(), 1u);

    std::vector<central::SharedRecordRow> rows;
    ASSERT_TRUE(shared.list({}, rows).ok());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].deviceKind, "AED");
    EXPECT_EQ(rows[0].deviceSerial, "12345678");
    EXPECT_EQ(rows[0].incidentStart, "2026-03-01 14:30:05");
    // connect without a login uses the superuser, so that is the name the server records as
    // uploader.
    EXPECT_EQ(rows[0].uploadedBy, ThrowawayPostgres::superuser());
    EXPECT_EQ(rows[0].reviewState, "new");
}

// A de-identified push (true) keeps the event time and sets the deidentified flag on the server.
// The four patient columns, concatenated, must read as empty, and a pull still delivers the signal
// file byte for byte.
TEST_F(SharedRepositoryTest, DeidentifiedUploadKeepsTheRecordButNoPatientFields) {
    const auto files = recordFiles(kKey, 2);
    saveLocally("upload", kKey, files);
    PgConnection connection;
    connect(connection);
    SharedRepository shared(connection);
    ASSERT_TRUE(shared.push(indexEntry(kKey), true).ok());
    const central::PgResult row = connection.exec(
        "SELECT surname || forename || date_of_birth || patient_id, event_date_time, deidentified"
        " FROM velyra.records WHERE record_key = $1",
        {PgParam::text(kKey)});
    ASSERT_EQ(row.rows(), 1);
    EXPECT_EQ(row.value(0, 0), "");
    EXPECT_EQ(row.value(0, 1), "01/03/2026 14:30:05");
    // "t" is PostgreSQL's text form of boolean true.
    EXPECT_EQ(row.value(0, 2), "t");
    enter("review");
    RecordsIndex index;
    ASSERT_TRUE(shared.pull(kKey, index).ok());
    EXPECT_EQ(index.GetRecords()[0].surname, "");
    EXPECT_EQ(readFile(std::string("Repository/") + kKey + ".dat"), files.at("dat"));
}

// Two workstations hold one key with different content (seeds 3 and 4). The first upload is kept,
// and the second push is Refused. An identical re-push reports alreadyThere, and a pull onto the
// second workstation is refused without touching its files. Only one upload row reaches the audit
// trail.
TEST_F(SharedRepositoryTest, KeyWithOtherContentIsRefusedAndNothingChanges) {
    saveLocally("first", kKey, recordFiles(kKey, 3));
    saveLocally("second", kKey, recordFiles(kKey, 4));
    PgConnection connection;
    connect(connection);
    SharedRepository shared(connection);
    enter("first");
    ASSERT_TRUE(shared.push(indexEntry(kKey), false).ok());

    enter("second");
    // Same key, other bytes: the push is refused outright rather than overwriting what the first
    // workstation stored.
    const Status refused = shared.push(indexEntry(kKey), false);
    EXPECT_EQ(refused.outcome, Outcome::Refused);
    EXPECT_NE(refused.message.find("already in the shared repository with other content; nothing was changed"),
              std::string::npos)
        << refused.message;
    // The same content again is no conflict.
    enter("first");
    bool alreadyThere = false;
    // The third argument {} is the default step callback; the fourth is the alreadyThere
    // out-pointer.
    EXPECT_TRUE(shared.push(indexEntry(kKey), false, {}, &alreadyThere).ok());
    EXPECT_TRUE(alreadyThere);

    // A pull over a different local record of that key is refused as well.
    enter("second");
    RecordsIndex index;
    EXPECT_EQ(shared.pull(kKey, index).outcome, Outcome::Refused);
    // The second workstation's .dat is still its own seed-4 content, so the refused pull wrote
    // nothing over it.
    EXPECT_EQ(readFile(std::string("Repository/") + kKey + ".dat"), recordFiles(kKey, 4).at("dat"));
    // A count of "1" shows that neither the refused push nor the alreadyThere push wrote an upload
    // row.
    EXPECT_EQ(count(connection, "SELECT count(*) FROM velyra_audit.trail WHERE action = 'upload' AND record_key = $1", kKey),
              "1");
}

// The server's checks may have been loosened: a file kind the schema would
// refuse never becomes a path on this workstation.
TEST_F(SharedRepositoryTest, PullRefusesAFileOfAnUnknownKind) {
    // The constraint is dropped first and the UPDATE is run through sqlPastTriggers. The server
    // then holds an extension containing "../" that the schema would normally refuse.
    saveLocally("upload", kKey, recordFiles(kKey, 5));
    PgConnection connection;
    connect(connection);
    SharedRepository shared(connection);
    enter("upload");
    ASSERT_TRUE(shared.push(indexEntry(kKey), false).ok());
    ASSERT_TRUE(connection.exec("ALTER TABLE velyra.record_files DROP CONSTRAINT record_files_extension_check").ok());
    sqlPastTriggers("UPDATE velyra.record_files SET extension = '../../escaped' WHERE extension = 'evt'");

    enter("review");
    RecordsIndex index;
    // The whole record is refused. It has no index entry, no file at the traversal target or
    // beside it, and not even its valid .dat, so the extension check must run before any file of
    // the record is written.
    const Status refused = shared.pull(kKey, index);
    EXPECT_EQ(refused.outcome, Outcome::Refused) << refused.message;
    EXPECT_TRUE(index.GetRecords().empty());
    EXPECT_FALSE(fs::exists(std::string("Repository/") + kKey + "../../escaped"));
    EXPECT_FALSE(fs::exists("escaped"));
    EXPECT_FALSE(fs::exists(std::string("Repository/") + kKey + ".dat"));
}

// A record the program could not open, or whose bytes on the server are not
// the ones uploaded, is refused as an import refuses it: nothing of it is
// written or indexed, and the sound records pulled with it are kept.
TEST_F(SharedRepositoryTest, PullRefusesARecordThatDoesNotLoadOrDoesNotMatchItsDigest) {
    // Each case either changes the files before they are stored (change) or changes the server
    // copy afterwards. serverChange is SQL ending in "record_key = ", which gets the quoted key
    // appended at 204. says is the expected message fragment; a null says marks the sound record.
    struct Damage {
        const char* key;
        std::function<void(std::map<std::string, std::string>&)> change;
        const char* serverChange; // SQL on the record's stored files after the upload
        const char* says;
    };
    // Five cases break the record's own format, one breaks the stored SHA-256 digest, and the last
    // is untouched. In the first, cutting two bytes from the signal file gives 59998 against the
    // 60000 its header states.
    const Damage cases[] = {
        {"AED10000001010326143005", [](auto& f) { f["dat"].resize(f["dat"].size() - 2); }, nullptr,
         "does not load (its signal file holds 59998 bytes, not the 60000 its header states)"},
        {"AED10000002010326143005", [](auto& f) { f["dat"][0] = static_cast<char>(f["dat"][0] + 1); }, nullptr,
         "does not load (its signal file "},
        {"AED10000003010326143005", [](auto& f) { f["evt"] += 'x'; }, nullptr,
         "does not load (its event file is not a whole number of event records)"},
        {"AED10000004010326143005", [](auto& f) { f["au"][0] = 'x'; }, nullptr,
         "does not load (its voice file is not Sun audio)"},
        {"AED10000005010326143005", [](auto& f) { f["header"].replace(f["header"].find(".dat"), 0, "X"); }, nullptr,
         "does not load (its header names the signal file"},
        {"AED10000006010326143005", nullptr,
         "UPDATE velyra.record_files SET content = content || '\\x00'::bytea WHERE extension = 'evt' AND record_key = ",
         ".evt: the stored file does not match its SHA-256; nothing was written"},
        {"AED10000007010326143005", nullptr, nullptr, nullptr}, // sound
    };
    PgConnection connection;
    connect(connection);
    std::vector<std::string> keys;
    // The seed is keys.size() before the push_back, so cases get seeds 0 to 6 in order; the sound
    // record, last, gets 6.
    for (const Damage& d : cases) {
        auto files = recordFiles(d.key, static_cast<int>(keys.size()), 30000);
        if (d.change) d.change(files);
        // The workstation would not send a record that does not load: the server is given it directly.
        storeOnServer(d.key, files);
        if (d.serverChange) sqlPastTriggers(std::string(d.serverChange) + "'" + d.key + "'");
        keys.push_back(d.key);
    }

    enter("review");
    RecordsIndex index;
    std::map<std::string, SharedRepository::PullResult> results;
    // Batch pull with a per-record callback that collects results by key. The overall status must
    // be ok although six of seven records are refused: a refused record is reported and skipped,
    // not a reason to stop the batch.
    const Status stopped = SharedRepository(connection).pull(keys, index, {}, [&](const auto& r) { results[r.key] = r; });
    ASSERT_TRUE(stopped.ok()) << stopped.message;
    for (const Damage& d : cases) {
        const SharedRepository::PullResult& r = results[d.key];
        if (!d.says) {
            EXPECT_TRUE(r.status.ok()) << r.status.message;
            // Rebuilding with seed 6, the seed the last case got at 200, gives the bytes the sound
            // record must have on disk.
            EXPECT_EQ(readFile(std::string("Repository/") + d.key + ".dat"), recordFiles(d.key, 6, 30000).at("dat"));
            continue;
        }
        EXPECT_EQ(r.status.outcome, Outcome::Refused) << d.key << ": " << r.status.message;
        EXPECT_NE(r.status.message.find(d.says), std::string::npos) << r.status.message;
        EXPECT_EQ(index.FindRecord(d.key), -1) << d.key;
    }
    // Only the sound record is indexed, so every refusal kept its record out of the index.
    ASSERT_EQ(index.GetRecords().size(), 1u);
    // Only the sound record's files, no staging folder.
    std::set<std::string> left;
    // The set must equal exactly the sound record's four files. Any staging folder or partial file
    // of a refused record would show up here as an extra name.
    for (const auto& item : fs::directory_iterator("Repository")) left.insert(item.path().filename().string());
    const std::string sound = cases[std::size(cases) - 1].key;
    EXPECT_EQ(left, (std::set<std::string>{sound + ".au", sound + ".dat", sound + ".evt", sound + ".header"}));
    // The server records what it hands out, refused on the workstation or not: once each.
    EXPECT_EQ(count(connection, "SELECT count(*) FROM velyra_audit.trail WHERE action = 'download' AND record_key <> $1", sound),
              std::to_string(keys.size() - 1));
    EXPECT_EQ(count(connection, "SELECT count(DISTINCT record_key) FROM velyra_audit.trail WHERE action = 'download'"
                                " AND record_key <> $1", sound),
              std::to_string(keys.size() - 1));
}

// Both clients hold the same key with different files; exactly one upload
// wins and the stored files are all the winner's.
TEST_F(SharedRepositoryTest, ConcurrentUploadsOfOneKeyHaveOneWinnerAndNothingMixed) {
    // Six rounds, each with its own key built from the round number, so rounds never share stored
    // rows. Seeds 10+round and 20+round give A and B different content for the same key.
    const int kRounds = 6;
    for (int round = 0; round < kRounds; ++round) {
        const std::string key = "ZUZ55500" + std::to_string(round) + "020326090000";
        const auto filesA = recordFiles(key, 10 + round), filesB = recordFiles(key, 20 + round);
        std::vector<central::SharedRecordFile> readA, readB;
        // Each entry and file list is taken right after the matching saveLocally, so the A pair
        // holds workstation a's record and the B pair holds b's.
        saveLocally("a", key, filesA);
        const RecordEntry entryA = indexEntry(key);
        ASSERT_TRUE(central::LocalRecordFiles::read(key, readA).ok());
        saveLocally("b", key, filesB);
        const RecordEntry entryB = indexEntry(key);
        ASSERT_TRUE(central::LocalRecordFiles::read(key, readB).ok());

        // Two connections make two server sessions, so the pushes run as separate transactions
        // that really contend for the key.
        PgConnection connectionA, connectionB;
        connect(connectionA);
        connect(connectionB);
        // In the first rounds A holds its transaction open after its row until
        // B has surely sent its own; in the others both start at one signal and race.
        const bool staged = round < 2;
        std::atomic<bool> go{false}, aInside{false};
        Status statusA, statusB;
        // A's callback runs after each step. The first call sets aInside, and in staged rounds
        // sleeps 300 ms with A's transaction still open, so B's push meets A's uncommitted row.
        std::thread a([&] {
            while (!go) std::this_thread::yield();
            // This push overload takes the already-read files, so neither thread touches the local
            // workstation folders while racing.
            statusA = SharedRepository(connectionA).push(entryA, readA, false, [&] {
                aInside = true;
                if (staged) std::this_thread::sleep_for(std::chrono::milliseconds(300));
                return true;
            });
        });
        std::thread b([&] {
            while (!go) std::this_thread::yield();
            // In staged rounds B waits until A has passed its first step, so A's row exists before
            // B starts.
            if (staged)
                while (!aInside) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            statusB = SharedRepository(connectionB).push(entryB, readB, false);
        });
        go = true;
        a.join();
        b.join();

        // Exactly one push succeeds: the statuses must differ in ok().
        ASSERT_NE(statusA.ok(), statusB.ok()) << statusA.message << " / " << statusB.message;
        const Status& loser = statusA.ok() ? statusB : statusA;
        EXPECT_EQ(loser.outcome, Outcome::Refused);
        EXPECT_NE(loser.message.find("other content"), std::string::npos) << loser.message;
        const auto& winner = statusA.ok() ? filesA : filesB;
        // Four stored files, each byte-equal to the winner's. A mix of A's and B's files, or extra
        // files from the loser, fails here.
        EXPECT_EQ(storedFilesCount(connectionA, key), "4");
        for (const auto& [extension, bytes] : winner) {
            const central::PgResult stored = connectionA.exec(
                "SELECT content FROM velyra.record_files WHERE record_key = $1 AND extension = $2",
                {PgParam::text(key), PgParam::text(extension)}, true);
            ASSERT_EQ(stored.rows(), 1) << extension;
            EXPECT_TRUE(stored.value(0, 0) == bytes) << key << "." << extension << " is not the winner's";
        }
    }
}

// The uploading process dies between its row and its files: nothing of it
// is visible then or afterwards, and the key is free again.
TEST_F(SharedRepositoryTest, KilledUploadLeavesNothingVisible) {
    saveLocally("upload", kKey, recordFiles(kKey, 5));
    const RecordEntry entry = indexEntry(kKey);
    // One-byte pipe: the child writes to it once it is half-way through the upload, and the parent
    // blocks reading it until then.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child opens its own connection from conninfo() instead of using one made in the parent.
    // Exit codes 2 and 3 mark a failed connect or a failed write, and 4 means the push returned
    // before the kill.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PgConnection connection;
        if (!connection.open(conninfo()).ok()) ::_exit(2);
        int steps = 0;
        SharedRepository(connection).push(entry, false, [&] {
            // The second callback comes after the row and the first file. The child then signals
            // and pauses forever, holding its transaction open.
            if (++steps == 2) { // the row and the first file are sent
                const char go = 'x';
                if (::write(ready[1], &go, 1) != 1) ::_exit(3);
                for (;;) ::pause();
            }
            return true;
        });
        ::_exit(4);
    }
    ::close(ready[1]);
    char go = 0;
    ASSERT_EQ(::read(ready[0], &go, 1), 1) << "the uploading process never got half-way";
    ::close(ready[0]);

    PgConnection observer;
    connect(observer);
    // While the child sits paused mid-transaction, an observer sees no row, because nothing is
    // committed.
    EXPECT_EQ(count(observer, "SELECT count(*) FROM velyra.records WHERE record_key = $1", kKey), "0");
    ::kill(child, SIGKILL);
    int waited = 0;
    ::waitpid(child, &waited, 0);
    ASSERT_TRUE(WIFSIGNALED(waited));

    // The key is free once the server has rolled the dead session back.
    SharedRepository shared(observer);
    // The retry succeeds with four files and a single upload audit row, so the killed attempt left
    // neither a lock on the key nor a trail entry.
    const Status again = shared.push(entry, false);
    EXPECT_TRUE(again.ok()) << again.message;
    EXPECT_EQ(storedFilesCount(observer, kKey), "4");
    EXPECT_EQ(count(observer, "SELECT count(*) FROM velyra_audit.trail WHERE action = 'upload' AND record_key = $1", kKey),
              "1");
}

// A pull killed at any moment, in the middle of a record or of entering a
// batch in the index: once the index is loaded again, every record it lists
// has all its files byte for byte, no file lies there without its entry, no
// staging folder is left, and pulling again completes the rest.
TEST_F(SharedRepositoryTest, KilledPullLeavesWholeRecordsAndAConsistentIndex) {
    // Seventy records with seeds 100+r. The number 10+r runs 10 to 79, always two digits, so every
    // key has the same length.
    constexpr int kRecords = 70; // two whole batches of the index and a part
    std::vector<std::string> keys;
    std::map<std::string, std::map<std::string, std::string>> originals;
    PgConnection connection;
    connect(connection);
    for (int r = 0; r < kRecords; ++r) {
        const std::string key = "AED123456" + std::to_string(10 + r) + "010326143005";
        originals[key] = recordFiles(key, 100 + r, 30000);
        saveLocally("upload", key, originals[key]);
        ASSERT_TRUE(SharedRepository(connection).push(indexEntry(key), false).ok()) << key;
        keys.push_back(key);
    }
    // Loads the station's index, then checks every indexed key appears once and has all its files
    // byte-equal. Every file in Repository must belong to an indexed key, and no directory may
    // remain. It returns the number of records indexed; complete additionally requires all 70.
    const auto checkConsistent = [&](const std::string& station, bool complete) {
        enter(station);
        RecordsIndex index; // completes or clears what the killed pull left
        std::set<std::string> indexed;
        for (const RecordEntry& entry : index.GetRecords()) {
            const std::string key(entry.key.utf8_str());
            EXPECT_TRUE(indexed.insert(key).second) << station << ": " << key << " twice in the index";
            for (const auto& [extension, bytes] : originals.at(key)) {
                EXPECT_TRUE(readFile("Repository/" + key + "." + extension) == bytes)
                    << station << ": " << key << "." << extension;
            }
        }
        // A kill before anything was written may leave no Repository folder; then only the index
        // is checked.
        if (!fs::exists("Repository")) return indexed.size();
        for (const auto& item : fs::directory_iterator("Repository")) {
            const std::string name = item.path().filename().string();
            EXPECT_FALSE(item.is_directory()) << station << ": left behind: " << name;
            // The part of the file name before the first dot is the key, since these keys contain
            // no dot.
            EXPECT_EQ(indexed.count(name.substr(0, name.find('.'))), 1u) << station << ": not in the index: " << name;
        }
        if (complete) {
            EXPECT_EQ(indexed.size(), keys.size()) << station;
        }
        return indexed.size();
    };

    // Killed right after the step named (two a record), while the pull goes
    // on: in the first record, in the first batch, and just after the first
    // batch entered the index, which is when the second has been fetched.
    const int killAfterStep[] = {2, 40, 129, 132};
    std::size_t partial = 0;
    for (const int step : killAfterStep) {
        const std::string station = "killed-" + std::to_string(step);
        // Each kill point gets its own workstation, so each starts from an empty Repository and is
        // checked separately.
        enter(station);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PgConnection puller;
            if (!puller.open(conninfo()).ok()) ::_exit(2);
            RecordsIndex index;
            int steps = 0;
            // The callback signals at the chosen step but keeps returning true, so the pull
            // carries on. The kill then lands somewhere after that step rather than at it.
            SharedRepository(puller).pull(keys, index, [&] {
                if (++steps == step) {
                    const char go = 'x';
                    if (::write(ready[1], &go, 1) != 1) ::_exit(3);
                }
                return true;
            }, {});
            ::_exit(4);
        }
        ::close(ready[1]);
        char go = 0;
        // The read result is kept and only asserted after kill and waitpid, so the child is always
        // killed and reaped even if it never reached the step.
        const bool reached = ::read(ready[0], &go, 1) == 1;
        ::close(ready[0]);
        ::kill(child, SIGKILL);
        int waited = 0;
        ::waitpid(child, &waited, 0);
        ASSERT_TRUE(reached) << "the pull never reached step " << step;
        // The partial counts add up over all kill points for the final check at 424.
        partial += checkConsistent(station, false);

        // Pulling again completes it.
        RecordsIndex index;
        // A full pull over the same station with the parent's connection must finish whatever the
        // killed one left.
        const Status again = SharedRepository(connection).pull(keys, index, {}, {});
        EXPECT_TRUE(again.ok()) << again.message;
    }
    // After the re-pulls every station must hold all 70 records consistently.
    for (const int step : killAfterStep) checkConsistent("killed-" + std::to_string(step), true);
    // Kills land mid-pull, not all before the first record or after the last.
    EXPECT_GT(partial, 0u);
    EXPECT_LT(partial, std::size(killAfterStep) * keys.size());
}

TEST_F(SharedRepositoryTest, CancelledUploadIsRolledBack) {
    saveLocally("upload", kKey, recordFiles(kKey, 6));
    PgConnection connection;
    connect(connection);
    int steps = 0;
    // The callback returns true on calls 1 and 2 and false on call 3, so the push stops part-way,
    // reports Cancelled and leaves no row or file behind.
    const Status status = SharedRepository(connection).push(indexEntry(kKey), false, [&] { return ++steps < 3; });
    EXPECT_EQ(status.outcome, Outcome::Cancelled);
    EXPECT_EQ(count(connection, "SELECT count(*) FROM velyra.records WHERE record_key = $1", kKey), "0");
    EXPECT_EQ(storedFilesCount(connection, kKey), "0");
}

// Several records to a transaction, each one whole or not at all: a key taken
// with other content, a record without its header and one the server refuses
// half-way leave nothing of themselves and hold back none of the others; a
// cancel keeps the records sent before it.
TEST_F(SharedRepositoryTest, UploadOfSeveralRecordsKeepsEachWholeOrNothing) {
    const std::string first = "AED11111111010326143005", taken = "AED22222222010326143005",
                      refusedHalfWay = "AED33333333010326143005", headerless = "AED44444444010326143005",
                      last = "AED55555555010326143005", kept = "AED66666666010326143005",
                      cancelled = "AED77777777010326143005";
    // Workstation "other" stores taken with seed 7, while "upload" saves every key with seed 8, so
    // taken's content differs between them and its push from "upload" must be refused.
    const auto takenFiles = recordFiles(taken, 7, 4096);
    saveLocally("other", taken, takenFiles);
    for (const std::string& key : {first, taken, refusedHalfWay, headerless, last, kept, cancelled})
        saveLocally("upload", key, recordFiles(key, 8, 4096));
    // Removing headerless's header leaves a record the upload cannot read whole.
    fs::remove(workstation("upload") + "/Repository/" + headerless + ".header");
    PgConnection connection;
    connect(connection);
    enter("other");
    ASSERT_TRUE(SharedRepository(connection).push(indexEntry(taken), false).ok());
    // The server takes the row and the first file of that record, then refuses its second file.
    const central::PgResult refusing = connection.exec("ALTER TABLE velyra.record_files ADD CONSTRAINT refuse_one"
                                                       " CHECK (record_key <> '" + refusedHalfWay +
                                                       "' OR extension = 'dat')");
    ASSERT_TRUE(refusing.ok()) << refusing.errorMessage();

    enter("upload");
    std::vector<RecordEntry> entries;
    // Six entries but five keys, since first appears twice; reports must still be 5, one per key.
    for (const std::string& key : {first, taken, refusedHalfWay, headerless, first, last})
        entries.push_back(indexEntry(key));
    std::map<std::string, Status> reported;
    int reports = 0;
    const auto note = [&](const SharedRepository::PushResult& r) {
        ++reports;
        reported[r.key] = r.status;
    };
    // The batch as a whole succeeds although three records fail: each failure stays within its own
    // record.
    const Status stopped = SharedRepository(connection).push(entries, false, {}, note);
    ASSERT_TRUE(stopped.ok()) << stopped.message;
    EXPECT_EQ(reports, 5) << "each key once";
    EXPECT_TRUE(reported[first].ok()) << reported[first].message;
    EXPECT_TRUE(reported[last].ok()) << reported[last].message;
    EXPECT_EQ(reported[taken].outcome, Outcome::Refused);
    // The record without its header is reported NotFound rather than Refused.
    EXPECT_EQ(reported[headerless].outcome, Outcome::NotFound);
    // Only failure is required for refusedHalfWay, not a particular outcome.
    EXPECT_FALSE(reported[refusedHalfWay].ok());
    const std::map<std::string, const char*> filesAfter = {
        {first, "4"}, {taken, "4"}, {refusedHalfWay, "0"}, {headerless, "0"}, {last, "4"}};
    // Each kept key has one row, four files and one upload audit row; each failed key has none of
    // the three. So the half-sent record was rolled back without undoing its neighbours.
    for (const auto& [key, files] : filesAfter) {
        const bool in = std::string(files) != "0";
        EXPECT_EQ(storedFilesCount(connection, key), files) << key;
        EXPECT_EQ(count(connection, "SELECT count(*) FROM velyra.records WHERE record_key = $1", key), in ? "1" : "0")
            << key;
        EXPECT_EQ(count(connection, "SELECT count(*) FROM velyra_audit.trail WHERE action = 'upload' AND record_key = $1",
                        key),
                  in ? "1" : "0")
            << key;
    }
    const central::PgResult takenData = connection.exec(
        "SELECT content FROM velyra.record_files WHERE record_key = $1 AND extension = 'dat'", {PgParam::text(taken)},
        true);
    ASSERT_EQ(takenData.rows(), 1);
    // taken's stored signal file is still the other workstation's seed-7 bytes.
    EXPECT_EQ(takenData.value(0, 0), takenFiles.at("dat")) << "the other workstation's record was changed";

    // Four files and one check after them a record: the cancel comes in the second record's files.
    int steps = 0;
    reported.clear();
    reports = 0;
    const Status cancel = SharedRepository(connection).push({indexEntry(kept), indexEntry(cancelled)}, false,
                                                            [&] { return ++steps <= 6; }, note);
    EXPECT_EQ(cancel.outcome, Outcome::Cancelled);
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(reported[kept].ok()) << reported[kept].message;
    EXPECT_EQ(storedFilesCount(connection, kept), "4");
    EXPECT_EQ(count(connection, "SELECT count(*) FROM velyra.records WHERE record_key = $1", cancelled), "0");
    EXPECT_EQ(storedFilesCount(connection, cancelled), "0");
}

// What each role may do, tried for real against the server's rights.
TEST_F(SharedRepositoryTest, RolesHaveTheLeastRightsTheirWorkNeeds) {
    // Three roles and a login with none. nobody_x later receives a role through
    // SharedSchema::grant.
    createLogin("alice_upl", "uploader");
    createLogin("rita_rev", "reviewer");
    createLogin("adam_adm", "administrator");
    createLogin("nobody_x", "");
    saveLocally("ws", kKey, recordFiles(kKey, 7));
    {
        PgConnection uploader;
        connect(uploader, "alice_upl");
        ASSERT_TRUE(SharedRepository(uploader).push(indexEntry(kKey), false).ok());
    }
    // A second key saved locally for the reviewer's upload attempt at 578.
    saveLocally("ws", "AED12345678020326143005", recordFiles("AED12345678020326143005", 8));

    struct Case {
        const char* login;
        const char* statement;
        bool allowed;
    };
    // Statements run one per connection as the named login; allowed ones really change data.
    // delete_record is last, so the record still exists for every earlier case. A superuser
    // normally bypasses grants, so its denied rows show the trail and stored files are guarded by
    // more than grants, yet still refused with the same code.
    const Case cases[] = {
        {"rita_rev", "INSERT INTO velyra.records (record_key, record_name, record_type, uploaded_by, uploaded_at)"
                     " VALUES ('X1', 'Subject0001', 'Subject', '', now())", false},
        {"rita_rev", "INSERT INTO velyra.record_files VALUES ('AED12345678010326143005', 'au', '', '')", false},
        {"rita_rev", "DELETE FROM velyra.records", false},
        {"rita_rev", "DELETE FROM velyra.record_files", false},
        {"rita_rev", "UPDATE velyra.records SET surname = 'changed'", false},
        // The review goes through the function that checks the organisation and writes the trail.
        {"rita_rev", "UPDATE velyra.records SET review_state = 'in review'", false},
        {"rita_rev", "SELECT velyra.review_record('AED12345678010326143005', 'in review', NULL)", true},
        // The trail and the patient fields are read through functions that record the reading.
        {"rita_rev", "SELECT count(*) FROM velyra_audit.trail", false},
        {"rita_rev", "SELECT surname FROM velyra.records", false},
        {"rita_rev", "SELECT count(*) FROM velyra.audit_trail(NULL)", true},
        {"alice_upl", "UPDATE velyra.records SET review_state = 'reviewed'", false},
        {"alice_upl", "DELETE FROM velyra.records", false},
        {"alice_upl", "SELECT count(*) FROM velyra.audit_trail(NULL)", false},
        {"alice_upl", "UPDATE velyra.record_files SET content = ''", false},
        {"alice_upl", "SELECT velyra.log_action('X', 'upload', 'forged')", false},
        {"alice_upl", "INSERT INTO velyra_audit.trail (action) VALUES ('delete')", false},
        {"alice_upl", "SELECT velyra.log_action('AED12345678010326143005', 'download', 'forged')", false},
        {"nobody_x", "SELECT count(*) FROM velyra.records", false},
        {"adam_adm", "UPDATE velyra_audit.trail SET detail = 'rewritten'", false},
        {"adam_adm", "DELETE FROM velyra_audit.trail", false},
        {"adam_adm", "TRUNCATE velyra_audit.trail", false},
        {ThrowawayPostgres::superuser(), "UPDATE velyra_audit.trail SET detail = 'rewritten'", false},
        {ThrowawayPostgres::superuser(), "DELETE FROM velyra_audit.trail", false},
        {ThrowawayPostgres::superuser(), "UPDATE velyra.record_files SET content = ''", false},
        {"adam_adm", "DELETE FROM velyra.records WHERE record_key = 'AED12345678010326143005'", false},
        {"adam_adm", "SELECT velyra.delete_record('AED12345678010326143005')", true},
    };
    for (const Case& c : cases) {
        PgConnection connection;
        connect(connection, c.login);
        const central::PgResult result = connection.exec(c.statement);
        EXPECT_EQ(result.ok(), c.allowed) << c.login << ": " << c.statement << " -> " << result.errorMessage();
        if (!c.allowed) {
            // 42501 is PostgreSQL's insufficient_privilege, so each refusal must come from a
            // permission check and not some other error.
            EXPECT_EQ(result.sqlState(), "42501") << c.login << ": " << c.statement;
        }
    }

    // Through the program: a reviewer's upload is refused with the reason, and
    // an administrator hands out roles.
    enter("ws");
    PgConnection reviewer;
    connect(reviewer, "rita_rev");
    // A reviewer's push is Refused, and the message carries the server's "permission denied".
    const Status upload = SharedRepository(reviewer).push(indexEntry("AED12345678020326143005"), false);
    EXPECT_EQ(upload.outcome, Outcome::Refused);
    EXPECT_NE(upload.message.find("permission denied"), std::string::npos) << upload.message;
    PgConnection administrator;
    connect(administrator, "adam_adm");
    // An administrator may grant a role. A reviewer asking the same is Refused, and an unknown
    // login gives NotFound.
    const Status granted =
        central::SharedSchema::grant(administrator, central::SharedSchema::Role::Reviewer, "nobody_x");
    EXPECT_TRUE(granted.ok()) << granted.message;
    EXPECT_EQ(central::SharedSchema::grant(reviewer, central::SharedSchema::Role::Uploader, "nobody_x").outcome,
              Outcome::Refused);
    EXPECT_EQ(central::SharedSchema::grant(administrator, central::SharedSchema::Role::Uploader, "no_such_login").outcome,
              Outcome::NotFound);
}

TEST_F(SharedRepositoryTest, AuditTrailRecordsEverySessionStepWithItsUser) {
    createLogin("alice_upl", "uploader");
    createLogin("rita_rev", "reviewer");
    createLogin("adam_adm", "administrator");
    saveLocally("ws", kKey, recordFiles(kKey, 9));
    PgConnection uploader, reviewer, administrator;
    connect(uploader, "alice_upl");
    connect(reviewer, "rita_rev");
    connect(administrator, "adam_adm");
    // true makes this a de-identified upload, which the trail's first row records as its detail.
    ASSERT_TRUE(SharedRepository(uploader).push(indexEntry(kKey), true).ok());
    enter("desk");
    RecordsIndex index;
    ASSERT_TRUE(SharedRepository(reviewer).pull(kKey, index).ok());
    ASSERT_TRUE(SharedRepository(reviewer).review(kKey, "in-review", nullptr).ok());
    const std::string note = "shock delivered 9 s after analysis; fine";
    // The note is passed by pointer; nullptr at 605 means no note, and then the trail detail is
    // the state change alone.
    ASSERT_TRUE(SharedRepository(reviewer).review(kKey, "reviewed", &note).ok());
    ASSERT_TRUE(SharedRepository(reviewer).logAccess(kKey, "report").ok());
    EXPECT_EQ(SharedRepository(reviewer).review("AED99999999010326143005", "reviewed", nullptr).outcome,
              Outcome::NotFound);
    std::vector<central::SharedRecordRow> rows;
    ASSERT_TRUE(SharedRepository(reviewer).list({}, rows).ok());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].reviewer, "rita_rev");
    EXPECT_EQ(rows[0].reviewNote, note);
    EXPECT_FALSE(rows[0].reviewedAt.empty());
    // delete_record returns "t" when it removed the record.
    const central::PgResult deleted =
        administrator.exec("SELECT velyra.delete_record($1)", {PgParam::text(kKey)});
    ASSERT_TRUE(deleted.ok() && deleted.value(0, 0) == "t") << deleted.errorMessage();

    std::vector<central::AuditRow> trail;
    // The trail is read after the record was deleted, so it outlives the record it describes.
    ASSERT_TRUE(SharedRepository(administrator).audit(kKey, trail).ok());
    struct Expected {
        const char* actor;
        const char* action;
        const char* detail;
    };
    const Expected expected[] = {
        {"alice_upl", "upload", "de-identified"},
        {"rita_rev", "download", ""},
        {"rita_rev", "review change", "new -> in review"},
        {"rita_rev", "review change", "in review -> reviewed: shock delivered 9 s after analysis; fine"},
        {"rita_rev", "report", ""},
        {"adam_adm", "delete", ""},
    };
    // Exactly six rows in session order, all for kKey and with non-decreasing times, each naming
    // the login that acted.
    ASSERT_EQ(trail.size(), std::size(expected));
    for (std::size_t i = 0; i < trail.size(); ++i) {
        EXPECT_EQ(trail[i].actor, expected[i].actor) << i;
        EXPECT_EQ(trail[i].action, expected[i].action) << i;
        EXPECT_EQ(trail[i].detail, expected[i].detail) << i;
        EXPECT_EQ(trail[i].key, kKey);
        if (i > 0) {
            EXPECT_LE(trail[i - 1].at, trail[i].at);
        }
    }
}

TEST_F(SharedRepositoryTest, ListFiltersByStateDateAndSerialAndPages) {
    PgConnection connection;
    connect(connection);
    // The last key is no incident's: its start is unknown and it lists last.
    const char* keys[] = {"AED11111111010126100000", "AED11111111150226100000", "ZUZ22222222010326100000",
                          "HXU33333333200326100000", "AED11111111010326100000", "CARD_IMPORT_7"};
    // Each record gets its own seed (30+i) and is uploaded from workstation "ws" on the superuser
    // connection.
    for (int i = 0; i < 6; ++i) {
        saveLocally("ws", keys[i], recordFiles(keys[i], 30 + i, 50));
        ASSERT_TRUE(SharedRepository(connection).push(indexEntry(keys[i]), false).ok());
    }
    // Only keys[1] is reviewed; the other five stay "new".
    ASSERT_TRUE(SharedRepository(connection).review(keys[1], "reviewed", nullptr).ok());
    // keys[4] and keys[2] start at the same time: the key decides.
    const std::vector<std::string> everything = {keys[3], keys[4], keys[2], keys[1], keys[0], keys[5]};
    struct Case {
        central::SharedListFilter filter;
        std::vector<std::string> keys; // newest incident first
    };
    // The filter fields are state, since, a second date bound, serial, limit and after. A limit of
    // 1 keeps the newest row only. The serial filter matches records whose serial is 11111111. The
    // quote-laden serial matches nothing, so it is taken as a value and not as SQL.
    const Case cases[] = {
        {{}, everything},
        {{"reviewed", "", "", "", 0, ""}, {keys[1]}},
        {{"new", "2026-02-01", "", "", 0, ""}, {keys[3], keys[4], keys[2]}},
        {{"", "2026-02-15", "2026-03-02", "", 0, ""}, {keys[4], keys[2], keys[1]}},
        {{"", "", "", "11111111", 0, ""}, {keys[4], keys[1], keys[0]}},
        {{"", "", "", "", 1, ""}, {keys[3]}},
        {{"", "", "", "' OR true --", 0, ""}, {}},
    };
    for (const Case& c : cases) {
        std::vector<central::SharedRecordRow> rows;
        const Status status = SharedRepository(connection).list(c.filter, rows);
        ASSERT_TRUE(status.ok()) << status.message;
        std::vector<std::string> got;
        for (const auto& row : rows) got.push_back(row.key);
        EXPECT_EQ(got, c.keys) << c.filter.state << "|" << c.filter.since << "|" << c.filter.serial;
    }

    // Page by page, each starting after the last row of the one before: the
    // same rows in the same order, none twice, and "more" until the last page.
    struct Paging {
        central::SharedListFilter filter;
        std::vector<std::string> keys;
    };
    const Paging pagings[] = {
        {{"", "", "", "", 2, ""}, everything},
        {{"", "", "", "", 1, ""}, everything},
        {{"", "", "", "", 5, ""}, everything},
        {{"new", "", "", "", 2, ""}, {keys[3], keys[4], keys[2], keys[0], keys[5]}},
        {{"", "2026-01-01", "", "", 2, ""}, {keys[3], keys[4], keys[2], keys[1], keys[0]}},
        {{"", "", "", "11111111", 1, ""}, {keys[4], keys[1], keys[0]}},
    };
    // Up to ten pages: each non-final page must be full, and the next starts after that page's
    // last key. The pages joined must equal the unpaged order, so no row is skipped or repeated.
    for (const Paging& p : pagings) {
        central::SharedListFilter filter = p.filter;
        std::vector<std::string> got;
        for (int page = 0; page < 10; ++page) {
            std::vector<central::SharedRecordRow> rows;
            bool more = false;
            const Status status = SharedRepository(connection).list(filter, rows, &more);
            ASSERT_TRUE(status.ok()) << status.message;
            for (const auto& row : rows) got.push_back(row.key);
            if (!more) break;
            // When more is set the page holds exactly limit rows; for limit 5 over six rows that
            // is a page of 5, then a last page of 1.
            ASSERT_EQ(static_cast<int>(rows.size()), filter.limit);
            filter.after = rows.back().key;
        }
        EXPECT_EQ(got, p.keys) << "limit " << p.filter.limit << " " << p.filter.state << "|" << p.filter.since;
    }
    std::vector<central::SharedRecordRow> rows;
    central::SharedListFilter gone;
    gone.after = "AED00000000010101000000";
    // A cursor key not in the repository gives NotFound rather than an empty page.
    EXPECT_EQ(SharedRepository(connection).list(gone, rows).outcome, Outcome::NotFound);
}

TEST_F(SharedRepositoryTest, MigrationsRunOnceAndRefuseANewerSchema) {
    PgConnection connection;
    connect(connection);
    std::vector<int> applied;
    // The fixture has already migrated, so a second migrate applies nothing and leaves the version
    // at latestVersion().
    ASSERT_TRUE(central::SharedSchema::migrate(connection, &applied).ok());
    EXPECT_TRUE(applied.empty());
    int version = 0;
    ASSERT_TRUE(central::SharedSchema::currentVersion(connection, version).ok());
    EXPECT_EQ(version, central::SharedSchema::latestVersion());
    // A recorded version of 999, above any this program knows, makes migrate refuse with "newer
    // than this program".
    sql("INSERT INTO velyra.schema_migrations (version, description) VALUES (999, 'from the future')");
    const Status refused = central::SharedSchema::migrate(connection);
    EXPECT_EQ(refused.outcome, Outcome::Refused);
    EXPECT_NE(refused.message.find("newer than this program"), std::string::npos) << refused.message;
}

TEST_F(SharedRepositoryTest, LostConnectionIsReportedAsUnreachable) {
    saveLocally("ws", kKey, recordFiles(kKey, 11));
    PgConnection connection;
    connect(connection);
    const central::PgResult pid = connection.exec("SELECT pg_backend_pid()");
    // The superuser terminates this connection's own backend, so the next push meets a dead
    // session and must report Unreachable with its message.
    sql("SELECT pg_terminate_backend(" + pid.value(0, 0) + ")");
    const Status status = SharedRepository(connection).push(indexEntry(kKey), false);
    EXPECT_EQ(status.outcome, Outcome::Unreachable) << status.message;
    EXPECT_NE(status.message.find("connection to the shared repository was lost"), std::string::npos);

    PgConnection nowhere;
    // In libpq a host starting with "/" names a Unix-socket folder; one that does not exist must
    // also give Unreachable.
    const Status unreachable = nowhere.open("host=/nonexistent-folder port=5432 dbname=x");
    EXPECT_EQ(unreachable.outcome, Outcome::Unreachable);
}

} // namespace
} // namespace velyra::test
