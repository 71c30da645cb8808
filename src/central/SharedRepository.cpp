/*
 * Works with the shared repository through its PostgreSQL functions: uploading, downloading into
 * the local repository, listing, reviewing and reading the audit trail. An upload reads each
 * record's files on another thread one record ahead and sends records in transactions of up to 32
 * records or 64 MiB, each inside a savepoint, reporting a record only once its transaction has
 * committed. A download reads records in an open transaction and hands them to PulledRecords to
 * stage. Staged records enter the index only after that transaction commits, and a batch is made
 * durable while the next group is read.
 */
#include "central/SharedRepository.h"

#include "central/LocalRecordFiles.h"
#include "central/PgConnection.h"
#include "central/PulledRecords.h"
#include "security/Sha256.h"
#include "storage/RecordEntry.h"
#include "storage/RecordsIndex.h"

#include <wx/intl.h>

#include <algorithm>
#include <future>
#include <set>

namespace velyra::central {

namespace {

std::string utf8(const wxString& text) { return std::string(text.utf8_str()); }
wxString wx(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

// What a listing shows: no patient fields, so a page stays small.
const char kListColumns[] =
    "record_key, record_name, device_kind, device_serial,"
    " coalesce(to_char(incident_start, 'YYYY-MM-DD HH24:MI:SS'), ''), deidentified, uploaded_by,"
    " to_char(uploaded_at, 'YYYY-MM-DD\"T\"HH24:MI:SSOF'), review_state::text, coalesce(reviewer, ''), review_note,"
    " coalesce(to_char(reviewed_at, 'YYYY-MM-DD\"T\"HH24:MI:SSOF'), '')";

// Reads the columns of kListColumns by position; record type and patient fields stay empty. The
// boolean arrives as text, "t" for true.
SharedRecordRow listedRowAt(const PgResult& result, int row) {
    SharedRecordRow r;
    int c = 0;
    for (std::string* field : {&r.key, &r.recordName, &r.deviceKind, &r.deviceSerial, &r.incidentStart})
        *field = result.value(row, c++);
    r.deidentified = result.value(row, c++) == "t";
    for (std::string* field : {&r.uploadedBy, &r.uploadedAt, &r.reviewState, &r.reviewer, &r.reviewNote, &r.reviewedAt})
        *field = result.value(row, c++);
    return r;
}

// Reads a pull_record row by position, so the row must carry these columns in this order: key,
// names and patient fields, device fields, the boolean, then the upload and review fields.
SharedRecordRow rowAt(const PgResult& result, int row) {
    SharedRecordRow r;
    int c = 0;
    for (std::string* field : {&r.key, &r.recordName, &r.recordType, &r.surname, &r.forename, &r.dateOfBirth,
                               &r.patientId, &r.eventDateTime, &r.sourceId, &r.deviceKind, &r.deviceSerial,
                               &r.incidentStart})
        *field = result.value(row, c++);
    r.deidentified = result.value(row, c++) == "t";
    for (std::string* field : {&r.uploadedBy, &r.uploadedAt, &r.reviewState, &r.reviewer, &r.reviewNote,
                               &r.reviewedAt})
        *field = result.value(row, c++);
    return r;
}

// A pull enters its records in the index in batches: one save and one wait
// for the disk per batch, and a killed pull keeps the batches before.
constexpr std::size_t kRecordsPerIndexSave = 32;
// Staged file bytes of 256 MiB also close a batch, whichever bound is reached first.
constexpr std::size_t kBytesPerIndexSave = 256u << 20;
// Records are read or sent several at a time in one transaction, so that they
// share one wait for the server's commit.
constexpr std::size_t kBytesPerTransaction = 64u << 20;

Status invalidKey(const std::string& key) {
    return Status::of(Outcome::NotFound, "'" + key + "' is not a record key (letters, digits and underscores)");
}

// An upload's transaction holds this many records at most (with the byte
// bound below), which also keeps its savepoints few for the server.
constexpr std::size_t kRecordsPerPushTransaction = 32;

struct ReadRecordFiles {
    Status status;
    std::vector<SharedRecordFile> files;
};

// Runs on an upload's reader thread.
ReadRecordFiles readRecordFiles(const std::string& key) {
    // The key is checked before it is used to find files on disk.
    ReadRecordFiles read;
    if (!isValidRecordKey(key))
        read.status = invalidKey(key);
    else
        read.status = LocalRecordFiles::readForUpload(wxString::FromUTF8(key.data(), key.size()), read.files);
    return read;
}

} // namespace

// The result is binary, so the digests come back as 32 raw bytes. Content stays empty because only
// the digests are compared.
Status SharedRepository::sharedDigests(const std::string& key, std::vector<SharedRecordFile>& files) {
    files.clear();
    const PgResult result = connection_.exec("SELECT extension, sha256 FROM velyra.file_digests($1)",
                                             {PgParam::text(key)}, true);
    if (!result.ok()) return connection_.failure(result, "reading the files of " + key);
    for (int row = 0; row < result.rows(); ++row)
        files.push_back({result.value(row, 0), std::string(), result.value(row, 1)});
    return Status::success();
}

Status SharedRepository::push(const RecordEntry& entry, bool deidentify, const Proceed& proceed, bool* alreadyThere) {
    if (alreadyThere) *alreadyThere = false;
    const std::string key = utf8(entry.key);
    if (!isValidRecordKey(key)) return invalidKey(key);
    std::vector<SharedRecordFile> files;
    const Status status = LocalRecordFiles::readForUpload(entry.key, files);
    if (!status.ok()) return status;
    return push(entry, files, deidentify, proceed, alreadyThere);
}

// Any failure, or a record found already there, rolls the transaction back, so one push commits
// all it sent or nothing. A record the server de-identified during this call is not counted as
// there, so that change commits.
Status SharedRepository::push(const RecordEntry& entry, const std::vector<SharedRecordFile>& files, bool deidentify,
                              const Proceed& proceed, bool* alreadyThere) {
    if (alreadyThere) *alreadyThere = false;
    Status status = connection_.begin();
    if (!status.ok()) return status;
    bool there = false, deidentifiedNow = false;
    status = sendRecord(entry, files, deidentify, proceed, there, deidentifiedNow);
    if (!status.ok() || there) {
        connection_.rollback();
        if (status.ok() && alreadyThere) *alreadyThere = true;
        return status;
    }
    status = connection_.commit();
    if (!status.ok()) connection_.rollback();
    return status;
}

// Neither begins nor ends a transaction; the callers do. upload_record answers "uploaded" for a
// new key. Any other answer means the key is taken, and the stored digests must equal these files
// for the push to count.
Status SharedRepository::sendRecord(const RecordEntry& entry, const std::vector<SharedRecordFile>& files,
                                    bool deidentify, const Proceed& proceed, bool& alreadyThere,
                                    bool& deidentifiedNow) {
    alreadyThere = false;
    deidentifiedNow = false;
    const std::string key = utf8(entry.key);
    if (!isValidRecordKey(key)) return invalidKey(key);
    if (std::none_of(files.begin(), files.end(), [](const SharedRecordFile& f) { return f.extension == "header"; }))
        return Status::of(Outcome::NotFound, key + ": no header file of this record");

    // A key not of the device form gives an empty kind and serial and a NULL start time.
    const RecordKeyParts parts = splitRecordKey(key);
    // With deidentify set, every patient field is sent as an empty string; the other fields go as
    // they are.
    const auto patient = [&](const wxString& field) { return PgParam::text(deidentify ? std::string() : utf8(field)); };
    // A concurrent push of the same key waits here on the key's index entry
    // until the other transaction ends, then finds the key taken. The server
    // files the record under the uploader's organisation, or the one named.
    const PgResult inserted = connection_.exec(
        "SELECT velyra.upload_record($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12::timestamp, $13::boolean, $14)",
        {PgParam::text(key), PgParam::text(utf8(entry.recordName)), PgParam::text(utf8(entry.recordType())),
         patient(entry.surname), patient(entry.forename), patient(entry.dateOfBirth), patient(entry.patientId),
         PgParam::text(utf8(entry.eventDateTime)), PgParam::text(utf8(entry.sourceId)),
         PgParam::text(parts.deviceKind), PgParam::text(parts.deviceSerial),
         parts.incidentStart.empty() ? PgParam::null() : PgParam::text(parts.incidentStart),
         PgParam::text(deidentify ? "true" : "false"),
         organisation_.empty() ? PgParam::null() : PgParam::text(organisation_)});
    if (!inserted.ok()) return connection_.failure(inserted, "uploading " + key);
    const std::string outcome = inserted.value(0, 0);
    // The stored files are compared with these by digest, not by content.
    if (outcome != "uploaded") {
        std::vector<SharedRecordFile> stored;
        const Status status = sharedDigests(key, stored);
        if (!status.ok()) return status;
        if (!LocalRecordFiles::sameContent(files, stored))
            return Status::of(Outcome::Refused, key +
                                                    ": a record with this key is already in the shared repository "
                                                    "with other content; nothing was changed");
        // Stored with the patient's names and now sent de-identified: the server removed them.
        deidentifiedNow = outcome == "de-identified";
        // Only the answer "de-identified" counts as a change; any other answer with the same
        // content means the record is already there.
        alreadyThere = !deidentifiedNow;
        return Status::success();
    }
    // Each file through the server, which takes its SHA-256 itself; the
    // workstation's must be the same, or the bytes changed on the way.
    for (const SharedRecordFile& file : files) {
        // The caller may cancel before each file and once after the last. A cancel returns with
        // the transaction still open, and the caller undoes it.
        if (proceed && !proceed()) return Status::of(Outcome::Cancelled, key + ": upload cancelled");
        const PgResult stored = connection_.exec("SELECT velyra.upload_file($1, $2, $3)",
                                                 {PgParam::text(key), PgParam::text(file.extension),
                                                  PgParam::bytesAt(file.content)},
                                                 true);
        if (!stored.ok()) return connection_.failure(stored, "uploading " + key + "." + file.extension);
        // The result is asked for in binary, so the server's digest is 32 raw bytes, like
        // file.sha256.
        if (stored.value(0, 0) != file.sha256)
            return Status::of(Outcome::Refused, key + "." + file.extension +
                                                    ": the server's SHA-256 is not this workstation's; nothing was changed");
    }
    if (proceed && !proceed()) return Status::of(Outcome::Cancelled, key + ": upload cancelled");
    return Status::success();
}

Status SharedRepository::push(const std::vector<RecordEntry>& entries, bool deidentify, const Proceed& proceed,
                              const PushReport& report) {
    const auto tell = [&](const PushResult& result) {
        if (report) report(result);
    };
    // The reader thread gets the key alone, never the caller's entries.
    const auto readAt = [&](std::size_t i) {
        // Each read runs on its own async thread with a copy of the key, so record i+1 is read
        // from disk while record i is sent.
        return std::async(std::launch::async, [key = utf8(entries[i].key)] { return readRecordFiles(key); });
    };
    const auto savepoint = [&](const char* statement) {
        const PgResult result = connection_.exec(statement);
        return result.ok() ? Status::success() : connection_.failure(result, "uploading");
    };
    // Records sent whole, reported once their transaction has committed.
    std::vector<PushResult> group;
    std::size_t groupBytes = 0;
    bool open = false;
    // Rolls back the open transaction and reports every record sent in it as not uploaded, using
    // the reason's outcome.
    const auto dropGroup = [&](const Status& why) {
        connection_.rollback();
        open = false;
        for (const PushResult& sent : group)
            tell({sent.key, Status::of(why.outcome, sent.key + ": not uploaded (" + why.message + ")"), false});
        group.clear();
    };
    // Commits, then reports the group's records; a failed commit drops the group instead. No
    // transaction is open afterwards.
    const auto closeGroup = [&]() -> Status {
        if (!open) return Status::success();
        const Status committed = connection_.commit();
        if (!committed.ok()) {
            dropGroup(committed);
            return committed;
        }
        open = false;
        for (const PushResult& sent : group) tell(sent);
        group.clear();
        return committed;
    };

    std::set<std::string> seen;
    Status stopped;
    std::future<ReadRecordFiles> next;
    if (!entries.empty()) next = readAt(0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ReadRecordFiles read = next.get();
        if (i + 1 < entries.size()) next = readAt(i + 1);
        PushResult result{utf8(entries[i].key), {}, false};
        // A key listed twice is sent once. The later entry gets no report, though its files were
        // read.
        if (!seen.insert(result.key).second) continue;
        if (!read.status.ok()) {
            tell({result.key, read.status, false});
            continue;
        }
        if (!open) {
            stopped = connection_.begin();
            if (!stopped.ok()) break;
            open = true;
            groupBytes = 0;
        }
        // Each record can be undone alone, leaving the others of its transaction.
        stopped = savepoint("SAVEPOINT pushed_record");
        if (!stopped.ok()) break;
        result.status =
            sendRecord(entries[i], read.files, deidentify, proceed, result.alreadyThere, result.deidentifiedNow);
        const bool keep = result.status.ok() && !result.alreadyThere;
        // A record that failed, was cancelled or is already there is rolled back to its savepoint,
        // keeping the earlier records of the transaction. If ending the savepoint fails, the loop
        // stops, keeping the record's own failure when it has one.
        const Status ended = savepoint(keep ? "RELEASE SAVEPOINT pushed_record" : "ROLLBACK TO SAVEPOINT pushed_record");
        if (!ended.ok()) {
            stopped = result.status.ok() ? ended : result.status;
            break;
        }
        // A cancel stops the loop after its savepoint is undone; the records already in the group
        // still commit below.
        if (result.status.outcome == Outcome::Cancelled) {
            stopped = result.status;
            break;
        }
        if (!keep) {
            tell(result);
            continue;
        }
        group.push_back(result);
        for (const SharedRecordFile& file : read.files) groupBytes += file.content.size();
        // For example, 32 small records, or a few that sum to 64 MiB, close the transaction. Only
        // a lost server stops the loop; other commit failures were reported for their records, and
        // the next record opens a new transaction.
        if (groupBytes >= kBytesPerTransaction || group.size() >= kRecordsPerPushTransaction) {
            const Status closed = closeGroup();
            if (closed.outcome == Outcome::Unreachable) {
                stopped = closed;
                break;
            }
        }
    }
    // What was sent whole is kept, also when the rest was cancelled; after a
    // failure of the transaction nothing of it can be.
    if (open && (!stopped.ok() && stopped.outcome != Outcome::Cancelled)) dropGroup(stopped);
    // On a cancel or a normal end the group commits here. An unreachable server at that commit
    // becomes the result unless something had already stopped the loop.
    const Status closed = closeGroup();
    if (stopped.ok() && closed.outcome == Outcome::Unreachable) stopped = closed;
    return stopped;
}

// Reads a record's row and files inside the caller's transaction and decides their fate. A key the
// index already lists ends here: already there when the local files match, refused otherwise. A
// new key must pass checkFree, and its files are left in fetched for the caller to stage, with
// their digests checked later by PulledRecords.
Status SharedRepository::fetch(const std::string& key, RecordsIndex& index, PulledRecords& pulled,
                               const Proceed& proceed, FetchedRecord& fetched, PullResult& result) {
    // The server records the download as it hands out the row; the files
    // follow only within the same transaction.
    const PgResult found = connection_.exec("SELECT * FROM velyra.pull_record($1)", {PgParam::text(key)});
    if (!found.ok()) return connection_.failure(found, "downloading " + key);
    if (found.rows() == 0) return Status::of(Outcome::NotFound, key + ": no such record in the shared repository");
    fetched.row = rowAt(found, 0);
    if (proceed && !proceed()) return Status::of(Outcome::Cancelled, key + ": download cancelled");
    // Files come in extension order with the digests the server stored. The result is binary, so
    // contents and digests are raw bytes.
    const PgResult files = connection_.exec(
        "SELECT d.extension, velyra.pull_file($1, d.extension), d.sha256 FROM velyra.file_digests($1) d"
        " ORDER BY d.extension",
        {PgParam::text(key)}, true);
    if (!files.ok()) return connection_.failure(files, "downloading the files of " + key);
    fetched.files.clear();
    for (int row = 0; row < files.rows(); ++row)
        fetched.files.push_back({files.value(row, 0), files.value(row, 1), files.value(row, 2)});
    Status status;

    const int position = index.FindRecord(wx(key));
    if (position >= 0) {
        // An indexed key's files are checked here because they are compared with the local files
        // instead of being staged.
        for (const SharedRecordFile& file : fetched.files)
            if (Sha256Digest(file.content) != file.sha256)
                return Status::of(Outcome::Refused, key + "." + file.extension +
                                                        ": the stored file does not match its SHA-256; nothing was written");
        std::vector<SharedRecordFile> local;
        const Status read = LocalRecordFiles::read(wx(key), local);
        if (read.ok() && LocalRecordFiles::sameContent(local, fetched.files)) {
            result.alreadyThere = true;
            result.localName = utf8(index.GetRecords()[position].recordName);
            return Status::success();
        }
        return Status::of(Outcome::Refused, key + ": the local repository holds a different record with this key; "
                                                  "nothing was changed");
    }
    status = pulled.checkFree(key);
    if (!status.ok()) return status;
    if (proceed && !proceed()) return Status::of(Outcome::Cancelled, key + ": download cancelled");
    return Status::success();
}

// Reads keys in transactions of up to 32 records or 64 MiB, staging each record on the writer
// thread as soon as it is read. When a transaction commits, its refusals are reported. Once 32
// records or 256 MiB are staged, a batch is prepared and then entered after the next group
// commits. A failed statement drops the transaction and discards what its group had staged.
Status SharedRepository::pull(const std::vector<std::string>& keys, RecordsIndex& index, const Proceed& proceed,
                              const PullReport& report) {
    const auto tell = [&](const PullResult& result) {
        if (report) report(result);
    };
    PulledRecords pulled(index);
    // Enters one batch in the index and reports each record's result.
    const auto enter = [&] {
        for (const PulledRecords::Entered& entered : pulled.commit())
            tell({entered.key, entered.status, entered.localName, false});
    };
    // Records read in the open transaction are staged while the next are
    // read, and entered in the index only after the transaction has
    // committed their audit rows (which the server wrote as it handed them out).
    std::size_t groupStart = 0, groupBytes = 0;
    std::vector<std::string> group;
    bool open = false, prepared = false;
    const auto dropGroup = [&](const Status& why) {
        connection_.rollback();
        open = false;
        // Staged records from groupStart on belong to this transaction. Discarding them keeps
        // records whose download was rolled back out of the index.
        pulled.discardFrom(groupStart);
        for (const std::string& key : group)
            tell({key, Status::of(why.outcome, key + ": not fetched (" + why.message + ")"), {}, false});
        group.clear();
    };
    const auto closeGroup = [&]() -> Status {
        if (!open) return Status::success();
        // Refused records are reported now and removed from the group, so a later failed commit
        // does not report them a second time.
        for (const PulledRecords::Entered& refused : pulled.settle()) {
            tell({refused.key, refused.status, {}, false});
            group.erase(std::remove(group.begin(), group.end(), refused.key), group.end());
        }
        const Status committed = connection_.commit();
        if (!committed.ok()) {
            dropGroup(committed);
            return committed;
        }
        open = false;
        group.clear();
        // A batch is made durable while the next group is fetched, and
        // entered once that group is in.
        if (prepared) enter();
        // For example, 40 records staged are prepared as a batch, while 10 wait for the next
        // groups to add to them.
        prepared = pulled.count() >= kRecordsPerIndexSave || pulled.bytes() >= kBytesPerIndexSave;
        if (prepared) pulled.prepare();
        return Status::success();
    };

    std::set<std::string> seen;
    Status stopped;
    for (const std::string& key : keys) {
        if (!seen.insert(key).second) continue;
        if (!isValidRecordKey(key)) {
            tell({key, invalidKey(key), {}, false});
            continue;
        }
        if (!open) {
            stopped = connection_.begin();
            if (!stopped.ok()) break;
            open = true;
            groupStart = pulled.count();
            groupBytes = 0;
        }
        FetchedRecord record;
        PullResult result{key, {}, {}, false};
        result.status = fetch(key, index, pulled, proceed, record, result);
        if (result.status.outcome == Outcome::Cancelled) {
            stopped = result.status;
            break;
        }
        // fetch can fail without failing the transaction, as with a refused or already indexed
        // record; only a failed statement drops the whole group.
        if (connection_.transactionFailed()) {
            // A failed statement takes the whole transaction with it.
            dropGroup(result.status);
            tell(result);
            if (result.status.outcome == Outcome::Unreachable) {
                stopped = result.status;
                break;
            }
            continue;
        }
        if (!result.status.ok() || result.alreadyThere) {
            tell(result);
            continue;
        }
        group.push_back(key);
        // The sizes are summed before the files are moved away to the writer thread.
        for (const SharedRecordFile& file : record.files) groupBytes += file.content.size();
        pulled.stage(std::move(record.row), std::move(record.files));
        if (groupBytes >= kBytesPerTransaction || group.size() >= kRecordsPerIndexSave) {
            const Status closed = closeGroup();
            if (closed.outcome == Outcome::Unreachable) {
                stopped = closed;
                break;
            }
        }
    }
    // What was fetched whole is kept, also when the rest was cancelled.
    const Status closed = closeGroup();
    // Each commit() enters the prepared batch, or every staged record when none is prepared, and
    // takes them out of staging, so the loop ends.
    if (stopped.ok() && closed.outcome == Outcome::Unreachable) stopped = closed;
    while (pulled.count() > 0) enter();
    return stopped;
}

Status SharedRepository::pull(const std::string& key, RecordsIndex& index, const Proceed& proceed,
                              std::string* localName, bool* alreadyThere) {
    // This NotFound is returned when no report names the key; a stopped pull returns the stop's
    // status instead.
    PullResult only{key, Status::of(Outcome::NotFound, key + ": not fetched"), {}, false};
    const Status stopped = pull({key}, index, proceed, [&](const PullResult& result) {
        if (result.key == key) only = result;
    });
    if (!stopped.ok()) return stopped;
    if (localName) *localName = only.localName;
    if (alreadyThere) *alreadyThere = only.alreadyThere;
    return only.status;
}

// Pages by position in the list's order (start time descending, unknown times last, then key), not
// by offset.
Status SharedRepository::list(const SharedListFilter& filter, std::vector<SharedRecordRow>& rows, bool* more) {
    rows.clear();
    if (more) *more = false;
    // Fixed fragments with numbered parameters: the values never become SQL text.
    std::string conditions;
    std::vector<PgParam> params;
    const auto condition = [&](const char* column, const char* comparison, const char* type,
                               const std::string& value) {
        params.push_back(PgParam::text(value));
        // For example, a state and a serial give " AND review_state = $1::velyra.review_state AND
        // device_serial = $2".
        conditions = conditions + " AND " + column + comparison + "$" + std::to_string(params.size()) + type;
    };
    if (!filter.state.empty()) {
        std::string state;
        if (!normaliseReviewState(filter.state, state))
            return Status::of(Outcome::Refused, "'" + filter.state + "' is no review state (new, in review, reviewed)");
        condition("review_state", " = ", "::velyra.review_state", state);
    }
    if (!filter.since.empty()) condition("incident_start", " >= ", "::timestamp", filter.since);
    if (!filter.until.empty()) condition("incident_start", " < ", "::timestamp", filter.until);
    if (!filter.serial.empty()) condition("device_serial", " = ", "", filter.serial);

    // The page after a row starts where that row stands in the list's order;
    // the conditions follow the indexes, so a late page costs what the first does.
    const std::string filterConditions = conditions;
    const std::size_t filterParams = params.size();
    bool cursorOnKnownTime = false;
    if (!filter.after.empty()) {
        const PgResult cursor = connection_.exec(
            "SELECT to_char(incident_start, 'YYYY-MM-DD HH24:MI:SS.US') FROM velyra.record_list WHERE record_key = $1",
            {PgParam::text(filter.after)});
        if (!cursor.ok()) return connection_.failure(cursor, "listing the shared records");
        if (cursor.rows() == 0)
            return Status::of(Outcome::NotFound, filter.after + ": no such record in the shared repository to list after");
        cursorOnKnownTime = !cursor.isNull(0, 0);
        params.push_back(PgParam::text(filter.after));
        const std::string key = "$" + std::to_string(params.size());
        // Next come rows with an earlier time, or with the same time and a larger key. For
        // example, after K1 at 10:00:00, K2 at 10:00:00 and any row at 09:00 follow, while K0 at
        // 10:00:00 does not.
        if (cursorOnKnownTime) {
            params.push_back(PgParam::text(cursor.value(0, 0)));
            const std::string start = "$" + std::to_string(params.size()) + "::timestamp";
            conditions += " AND incident_start <= " + start + " AND (incident_start < " + start + " OR record_key > " +
                          key + ")";
        } else {
            // After a row with no time, only rows with no time and a larger key remain, because
            // those come last in the order.
            conditions += " AND incident_start IS NULL AND record_key > " + key;
        }
    }
    // One more row than the page tells whether more follow.
    const long long wanted = filter.limit > 0 ? static_cast<long long>(filter.limit) + 1 : 0;
    const auto select = [&](const std::string& where) -> Status {
        std::string sql = std::string("SELECT ") + kListColumns + " FROM velyra.record_list WHERE true" + where +
                          " ORDER BY incident_start DESC NULLS LAST, record_key";
        // The second select asks only for what the first left of the page; for example, limit 500
        // asks for 501, and after 120 rows, for 381.
        if (wanted > 0) sql += " LIMIT " + std::to_string(wanted - static_cast<long long>(rows.size()));
        const PgResult result = connection_.exec(sql, params);
        if (!result.ok()) return connection_.failure(result, "listing the shared records");
        rows.reserve(rows.size() + result.rows());
        for (int row = 0; row < result.rows(); ++row) rows.push_back(listedRowAt(result, row));
        return Status::success();
    };
    Status status = select(conditions);
    // After a row with a known time the records without one still follow,
    // unless a date condition leaves them out anyway.
    if (status.ok() && cursorOnKnownTime && filter.since.empty() && filter.until.empty() &&
        (wanted == 0 || static_cast<long long>(rows.size()) < wanted)) {
        // Every row with no time follows any row that has one, so the cursor's parameters and
        // conditions are dropped.
        params.resize(filterParams);
        status = select(filterConditions + " AND incident_start IS NULL");
    }
    if (!status.ok()) {
        rows.clear();
        return status;
    }
    // Receiving the extra row means more rows follow; it is dropped so the page holds exactly the
    // limit.
    if (wanted > 0 && static_cast<long long>(rows.size()) == wanted) {
        rows.pop_back();
        if (more) *more = true;
    }
    return Status::success();
}

Status SharedRepository::review(const std::string& key, const std::string& state, const std::string* note) {
    if (!isValidRecordKey(key)) return invalidKey(key);
    std::string normal;
    if (!normaliseReviewState(state, normal))
        return Status::of(Outcome::Refused, "'" + state + "' is no review state (new, in review, reviewed)");
    // A missing note is sent as NULL. Any result other than "t" is taken to mean no such record.
    const PgResult result =
        connection_.exec("SELECT velyra.review_record($1, $2::velyra.review_state, $3)",
                         {PgParam::text(key), PgParam::text(normal), note ? PgParam::text(*note) : PgParam::null()});
    if (!result.ok()) return connection_.failure(result, "reviewing " + key);
    if (result.value(0, 0) != "t") return Status::of(Outcome::NotFound, key + ": no such record in the shared repository");
    return Status::success();
}

// The result is binary, so the digests arrive raw. id and shown are cast to text, so shown reads
// "true" or "false".
Status SharedRepository::audit(const std::string& key, std::vector<AuditRow>& rows) {
    rows.clear();
    // Sorted by the number itself: the text of 10 would sort before 9.
    const PgResult result = connection_.exec(
        "SELECT id::text, at, actor, coalesce(organisation, ''), coalesce(record_key, ''), action, detail,"
        " previous_sha256, coalesce(row_sha256, ''::bytea), shown::text FROM velyra.audit_trail($1) AS t"
        " ORDER BY t.id",
        {key.empty() ? PgParam::null() : PgParam::text(key)}, true);
    if (!result.ok()) return connection_.failure(result, "reading the audit trail");
    rows.reserve(result.rows());
    for (int row = 0; row < result.rows(); ++row) {
        AuditRow r;
        int c = 0;
        for (std::string* field : {&r.id, &r.at, &r.actor, &r.organisation, &r.key, &r.action, &r.detail,
                                   &r.previousSha256, &r.rowSha256})
            *field = result.value(row, c++);
        r.shown = result.value(row, c) == "true";
        rows.push_back(std::move(r));
    }
    return Status::success();
}

Status SharedRepository::reviewStates(const std::vector<std::string>& keys,
                                      std::map<std::string, std::string>& states) {
    states.clear();
    if (keys.empty()) return Status::success();
    // The keys travel as one array literal parameter; each element is quoted for the array syntax.
    std::string array = "{";
    // Invalid keys are skipped, so the rest hold only letters, digits and underscores and need no
    // escaping inside the quotes; for example, A1 and B2 give {"A1","B2"}. Keys the server lacks
    // are absent from states.
    for (const std::string& key : keys) {
        if (!isValidRecordKey(key)) continue;
        if (array.size() > 1) array += ',';
        array += '"' + key + '"';
    }
    array += '}';
    const PgResult result = connection_.exec(
        "SELECT record_key, review_state::text FROM velyra.record_list WHERE record_key = ANY($1::text[])",
        {PgParam::text(array)});
    if (!result.ok()) return connection_.failure(result, "reading the review states");
    for (int row = 0; row < result.rows(); ++row) states[result.value(row, 0)] = result.value(row, 1);
    return Status::success();
}

// Adds an audit entry through log_action with an empty detail.
Status SharedRepository::logAccess(const std::string& key, const std::string& action) {
    const PgResult result = connection_.exec("SELECT velyra.log_action($1, $2, '')",
                                             {PgParam::text(key), PgParam::text(action)});
    return result.ok() ? Status::success() : connection_.failure(result, "recording " + action + " of " + key);
}

} // namespace velyra::central
