#pragma once

#include "storage/RecordEntry.h"

#include <wx/string.h>

#include <ctime>
#include <vector>

namespace velyra {

class RecordsIndex;

// Deleted records are kept in "Repository/Trash" until restored or emptied:
// their files, and in "Repository/Trash/trash.db" their index line with the
// time of deletion. The records index says where a record belongs, as for a
// save: a record it holds is live (its files in "Repository"), one only the
// trash list holds is deleted (its files in the trash). Every move writes
// the trash list first and the index last, so a process killed at any
// moment leaves a state that the next start settles one way or the other
// (RecoverInterruptedTrashMoves): never a record half here, half there.
struct TrashedRecord {
    RecordEntry entry;
    std::time_t deletedAt = 0; // UTC seconds
};

class RecordTrash {
public:
    static const char* const kFolder;   // "Repository/Trash"
    static const char* const kListFile; // "Repository/Trash/trash.db"
    static constexpr int kDefaultRetentionDays = 30;

    // Reads the trash list, settling first what an interrupted move left.
    explicit RecordTrash(RecordsIndex& index);

    const std::vector<TrashedRecord>& records() const { return records_; }
    int find(const wxString& key) const;

    enum class Result {
        Done,
        NotFound,       // not in the index (deleting) or not in the trash (restoring)
        FilesInTheWay,  // restoring: the repository already holds a file of the key
        IndexRefused,   // restoring: the record type cannot take it again
        NotWritten,     // the trash list, a file move or the index could not be written; nothing changed
    };

    // Moves the indexed records and their files into the trash, all or none.
    Result moveToTrash(const std::vector<wxString>& keys, std::time_t now = std::time(nullptr));
    // Brings one record back into the repository and the index; its record
    // name is kept when free, else it gets its type's next one (`newName`).
    Result restore(const wxString& key, wxString* newName = nullptr);
    // Removes records and their files for good: all of them, or those
    // deleted more than `days` days before `now`. The number removed.
    int empty();
    int emptyOlderThan(int days, std::time_t now = std::time(nullptr));

private:
    bool readList();
    bool writeList(const std::vector<TrashedRecord>& records) const;
    int removeForGood(const std::vector<wxString>& keys);

    RecordsIndex& index_;
    std::vector<TrashedRecord> records_;
    bool listReadable_ = true;
};

// Settles what an interrupted delete, restore or emptying left: a record
// the index holds gets its files back from the trash and leaves the trash
// list; a listed record the index lacks gets its files into the trash;
// trash files no one lists are removed. Nothing is done when the index or
// the trash list could not be read. Each action is logged.
void RecoverInterruptedTrashMoves(const RecordsIndex& index);

} // namespace velyra
