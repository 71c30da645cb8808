#pragma once

#include "central/SharedRecord.h"
#include "central/SharedStatus.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace velyra {
class RecordsIndex;
struct RecordEntry;
} // namespace velyra

namespace velyra::central {

class PgConnection;
class PulledRecords;

// The organisation's shared case repository on an open connection. The local
// repository and index stay the working copy; these operations copy records
// between the two explicitly, each record whole or not at all.
class SharedRepository {
public:
    // Asked between the steps of a transfer; false cancels it, and the
    // unfinished record is rolled back.
    using Proceed = std::function<bool()>;

    explicit SharedRepository(PgConnection& connection) : connection_(connection) {}

    // The organisation uploads go to; empty: the only one the login uploads
    // for (the server refuses the upload when there are several).
    void setOrganisation(std::string organisation) { organisation_ = std::move(organisation); }

    // Uploads a saved record: its row and all its files, or nothing. A key
    // already there with the same files is left as it is (alreadyThere);
    // with other files it is refused and nothing changes. De-identified: the
    // patient fields stay empty, the record is kept whole; a record already
    // there with the patient fields loses them. Files are written by the
    // server, which takes their SHA-256 itself.
    Status push(const RecordEntry& entry, bool deidentify, const Proceed& proceed = {}, bool* alreadyThere = nullptr);
    // The same with the record's files already read (LocalRecordFiles::read).
    Status push(const RecordEntry& entry, const std::vector<SharedRecordFile>& files, bool deidentify,
                const Proceed& proceed = {}, bool* alreadyThere = nullptr);

    // How one record of an upload ended: uploaded, already there with the
    // same files, or not uploaded and why.
    struct PushResult {
        std::string key;
        Status status;
        bool alreadyThere = false;
        bool deidentifiedNow = false; // it was there with the patient fields, which are gone now
    };
    using PushReport = std::function<void(const PushResult&)>;

    // Uploads several records as the single push does, each one whole or not
    // at all, several to a transaction (a savepoint each) so that they share
    // the wait for the server's commit; the next record's files are read
    // while the current one is sent. Each record is reported once its
    // transaction has ended. A record's own failure is reported and the
    // upload goes on; a lost connection or a cancel stops it and is returned,
    // the records sent whole before a cancel are kept.
    Status push(const std::vector<RecordEntry>& entries, bool deidentify, const Proceed& proceed,
                const PushReport& report);

    // How one record of a pull ended: entered under localName, already there
    // (the local record holds the same files), or not fetched and why.
    struct PullResult {
        std::string key;
        Status status;
        std::string localName;
        bool alreadyThere = false;
    };
    using PullReport = std::function<void(const PullResult&)>;

    // Downloads records into "Repository" and enters them in the local index
    // under the next names of their types, through staging folders (see
    // PulledRecords), a batch at a time. A key already in the local index with
    // the same files is left as it is; with other files, or with files in
    // "Repository" the index does not list, it is refused; so is a record
    // whose files do not match their SHA-256 or that does not load. Every
    // download is in the audit trail before it enters the index. Each key is reported
    // once; a lost connection or a cancel stops the pull and is returned, the
    // records fetched whole before it are kept.
    Status pull(const std::vector<std::string>& keys, RecordsIndex& index, const Proceed& proceed,
                const PullReport& report);
    // One record; its own failure is the result.
    Status pull(const std::string& key, RecordsIndex& index, const Proceed& proceed = {},
                std::string* localName = nullptr, bool* alreadyThere = nullptr);

    // The records the filter selects, newest incident first (unknown times
    // last, then by key), one page of filter.limit rows after filter.after;
    // more tells whether rows follow the page. The patient fields stay empty.
    Status list(const SharedListFilter& filter, std::vector<SharedRecordRow>& rows, bool* more = nullptr);
    // Sets the review state, and the note when one is given; the database
    // stamps the reviewer and the time and records the change in the audit trail.
    Status review(const std::string& key, const std::string& state, const std::string* note);
    // The trail in order of its numbers, of one record or (empty key) of all;
    // of all, the rows of organisations the login may not see come as their
    // place in the chain alone (AuditRow::shown false).
    Status audit(const std::string& key, std::vector<AuditRow>& rows);
    // The review state of each of the keys that is in the shared repository.
    Status reviewStates(const std::vector<std::string>& keys, std::map<std::string, std::string>& states);
    // Records an access that changes nothing: "view" or "report".
    Status logAccess(const std::string& key, const std::string& action);

private:
    struct FetchedRecord {
        SharedRecordRow row;
        std::vector<SharedRecordFile> files;
    };
    // One record's row and files, read in the open transaction, and checked against the local repository.
    Status fetch(const std::string& key, RecordsIndex& index, PulledRecords& pulled, const Proceed& proceed,
                 FetchedRecord& fetched, PullResult& result);
    // The record's row and files in the open transaction; nothing of it is
    // to be kept unless this succeeds without alreadyThere.
    Status sendRecord(const RecordEntry& entry, const std::vector<SharedRecordFile>& files, bool deidentify,
                      const Proceed& proceed, bool& alreadyThere, bool& deidentifiedNow);
    // The kinds and SHA-256 of a stored record's files (no content).
    Status sharedDigests(const std::string& key, std::vector<SharedRecordFile>& files);

    PgConnection& connection_;
    std::string organisation_;
};

} // namespace velyra::central
