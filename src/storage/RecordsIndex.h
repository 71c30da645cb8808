#pragma once

#include "storage/RecordEntry.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <vector>

namespace velyra {

// The catalogue of saved records: the record types with their counters in
// "cache.index" and one entry per saved record in "cache.db", both in the
// working directory. Changes stay in memory until Save.
class RecordsIndex {
public:
    static const char* const kTypesFile;   // "cache.index"
    static const char* const kRecordsFile; // "cache.db"

    // When a missing file is first written: at once, or by the first Save (for
    // a run that saves anyway, so a fresh folder's files are written once).
    enum class CreateMissing { Now, OnSave };

    // Loads both files, creating missing ones.
    explicit RecordsIndex(CreateMissing create = CreateMissing::Now);
    // Saves.
    ~RecordsIndex();
    RecordsIndex(const RecordsIndex&) = delete;
    RecordsIndex& operator=(const RecordsIndex&) = delete;

    // Reads both files, or creates the missing ones (at once or by the next
    // Save, as the index was constructed). A file that exists but
    // cannot be read whole is logged and left untouched by Save for this run,
    // so what could not be read is never overwritten with less. Lines of
    // "cache.db" that are refused (too long, a NUL, a tab inside a field) are
    // kept and written back unchanged in their place by Save.
    void Load();
    // Rewrites each changed file through a temporary file, so the previous
    // file survives a failed write whole. A file that could not be written
    // stays marked as changed, is logged, and makes the result false.
    bool Save();

    // All type names, sorted ascending, case-sensitive.
    wxArrayString GetRecordTypes() const;
    // The type followed by its counter + 1 in four digits; empty when the type
    // is not registered.
    wxString GetNextRecordName(const wxString& type) const;
    // False when the type exists (exact comparison) or cannot be stored: an
    // empty name, or one holding a blank, tab, double quote or line break,
    // which "cache.index" cannot read back.
    bool AddRecordType(const wxString& type);
    static bool IsStorableTypeName(const wxString& type);
    // True when the type has issued its last four-digit number.
    bool IsTypeFull(const wxString& type) const;
    // False when "cache.index" or "cache.db" existed but could not be read.
    bool RecordsReadable() const { return !typesUnreadable_ && !recordsUnreadable_; }

    // Position of the first entry with the key, or -1.
    int FindRecord(const wxString& key) const;
    // 0 when added; -2 when the record name is not its registered type's next
    // name (a full type has none); -3 when a field is longer than an entry may
    // hold (RecordFieldCheck.h). Tabs and line breaks in the fields, which "cache.db" cannot hold,
    // become blanks.
    int AddRecord(const RecordEntry& entry);
    // Removes the first entry with the key; false when there is none. When it
    // was the last entry of its type the type is dropped, except the default
    // type "Subject", which starts again at 0001.
    bool RemoveRecord(const wxString& key);
    // The same for the entry at a position; false when out of range.
    bool RemoveRecordAt(int position);
    // Enters a deleted record again (from the trash): under its own name when
    // no record holds it, registering its type again if it was dropped;
    // otherwise under the next name of its type. -1 when the key is indexed,
    // -2 when the type cannot take it; 0 with `entry.recordName` as entered.
    int RestoreRecord(RecordEntry& entry);

    const std::vector<RecordEntry>& GetRecords() const { return records_; }
    const std::vector<RecordTypeEntry>& GetTypes() const { return types_; }

private:
    RecordTypeEntry* findType(const wxString& type);
    const RecordTypeEntry* findType(const wxString& type) const;
    bool saveFile(const char* name, bool unreadable, const std::string& content);

    // A line of "cache.db" this version could not read: written back as it
    // was, after the entries that came before it.
    struct KeptLine {
        std::size_t after; // entries before it
        std::string bytes;
    };

    std::vector<RecordTypeEntry> types_;
    std::vector<RecordEntry> records_;
    std::vector<KeptLine> keptLines_;
    bool typesChanged_ = false;
    bool recordsChanged_ = false;
    bool typesUnreadable_ = false;
    bool recordsUnreadable_ = false;
    CreateMissing createMissing_;
    bool typesToCreate_ = false; // missing, and left for Save to create as it would have been created
};

} // namespace velyra
