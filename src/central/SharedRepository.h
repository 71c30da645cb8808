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

// The organisation's shared case repository on an open connection. The local
// repository and index stay the working copy; these operations copy records
// between the two explicitly, each record in one transaction.
class SharedRepository {
public:
    // Asked between the steps of a transfer; false cancels it, and the
    // unfinished record is rolled back.
    using Proceed = std::function<bool()>;

    explicit SharedRepository(PgConnection& connection) : connection_(connection) {}

    // Uploads a saved record: its row and all its files, or nothing. A key
    // already there with the same files is left as it is (alreadyThere);
    // with other files it is refused and nothing changes. De-identified: the
    // patient fields stay empty, the record is kept whole.
    Status push(const RecordEntry& entry, bool deidentify, const Proceed& proceed = {}, bool* alreadyThere = nullptr);
    // The same with the record's files already read (LocalRecordFiles::read).
    Status push(const RecordEntry& entry, const std::vector<SharedRecordFile>& files, bool deidentify,
                const Proceed& proceed = {}, bool* alreadyThere = nullptr);

    // Downloads a record into "Repository" through safely replaced files and
    // enters it in the local index under the next name of its type (saved at
    // once). A key already in the local index with the same files is left as
    // it is; with other files it is refused. Every download is in the audit trail.
    Status pull(const std::string& key, RecordsIndex& index, const Proceed& proceed = {},
                std::string* localName = nullptr, bool* alreadyThere = nullptr);

    Status list(const SharedListFilter& filter, std::vector<SharedRecordRow>& rows);
    // Sets the review state, and the note when one is given; the database
    // stamps the reviewer and the time and records the change in the audit trail.
    Status review(const std::string& key, const std::string& state, const std::string* note);
    // The trail in order, of one record or (empty key) of all.
    Status audit(const std::string& key, std::vector<AuditRow>& rows);
    // The review state of each of the keys that is in the shared repository.
    Status reviewStates(const std::vector<std::string>& keys, std::map<std::string, std::string>& states);
    // Records an access that changes nothing: "view" or "report".
    Status logAccess(const std::string& key, const std::string& action);

private:
    Status sharedFiles(const std::string& key, std::vector<SharedRecordFile>& files);

    PgConnection& connection_;
};

} // namespace velyra::central
