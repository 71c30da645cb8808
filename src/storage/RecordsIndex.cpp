/*
 * Holds the record types and entries in memory between Load and Save, and writes a file back only
 * when it changed and was readable at start. Load splits "cache.index" into alternating name and
 * counter words and streams "cache.db" through a RecordLineReader, keeping each refused line with
 * the count of entries read before it so Save can put it back in place. AddRecord, RemoveRecordAt
 * and RestoreRecord keep each type's counter in step with its entries. The constructor loads
 * before running the save and trash recovery, which work on the loaded entries, and the destructor
 * saves.
 */
#include "storage/RecordsIndex.h"

#include "storage/RecordFieldCheck.h"
#include "storage/RecordLimits.h"
#include "storage/RecordSave.h"
#include "storage/RecordStaging.h"
#include "storage/RecordTrash.h"
#include "storage/SafeReplaceFile.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <climits>

namespace velyra {

const char* const RecordsIndex::kTypesFile = "cache.index";
const char* const RecordsIndex::kRecordsFile = "cache.db";

namespace {

// Far more types than anyone registers; a larger file is not read, and not overwritten.
constexpr std::size_t kMaxTypesFileBytes = 4 * 1024 * 1024;

// The same characters IsStorableTypeName refuses, so every name AddRecordType accepts reads back
// as a single word.
bool isTypeWordBreak(char c) { return c == ' ' || c == '\t' || c == '"' || c == '\r' || c == '\n'; }

// The words of "cache.index": runs of bytes between blanks, tabs, quotes and line ends.
std::vector<std::string> typeWords(const std::string& bytes) {
    // For "Subject\t3\nPatient\t12\n" the words are Subject, 3, Patient and 12; runs of several
    // breaks count as one.
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < bytes.size()) {
        while (at < bytes.size() && isTypeWordBreak(bytes[at])) ++at;
        std::size_t end = at;
        while (end < bytes.size() && !isTypeWordBreak(bytes[end])) ++end;
        // Breaks at the end of the bytes leave `at` equal to `end`, so no empty word is added.
        if (end > at) words.emplace_back(bytes, at, end - at);
        at = end;
    }
    return words;
}

// The decimal number at the start of a word, 0 when it starts otherwise.
// Saturates below INT32_MAX so that the next number can still be formed.
int32_t leadingNumber(const std::string& word) {
    // "12x" gives 12 and "x12" gives 0; clamping at every step keeps `value * 10 + 9` far inside
    // int64, and a counter read as 2147483646 still leaves room for a next number.
    int64_t value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') break;
        value = std::min<int64_t>(value * 10 + (c - '0'), INT32_MAX - 1);
    }
    return static_cast<int32_t>(value);
}

bool fileOrFolderExists(const char* name) { return wxFileName::Exists(name); }

// Translated, so the default type's name follows the running language; RemoveRecordAt compares
// against this same value.
wxString defaultTypeName() { return _("Subject"); }

// A fresh folder's "cache.index": the default type, without a line end until the types change.
std::string newTypesFile() { return toFileText(defaultTypeName()) + "\t0"; }

// Each tab, CR or LF becomes one blank, so the text keeps its length; AddRecord applies it to
// every field of an entry.
wxString blankedBreaks(wxString text) {
    for (wxString::iterator it = text.begin(); it != text.end(); ++it)
        if (*it == '\t' || *it == '\r' || *it == '\n') *it = ' ';
    return text;
}

} // namespace

// Recovery inspects the entries just loaded, so it must come after Load and before any caller sees
// the index.
RecordsIndex::RecordsIndex(CreateMissing create) : createMissing_(create) {
    Load();
    // Whatever an interrupted save left is settled before anyone looks at the repository.
    RecoverInterruptedSaves(*this);
    RecoverInterruptedTrashMoves(*this);
}

// Save's result is dropped here; a failure is only logged by Save itself.
RecordsIndex::~RecordsIndex() { Save(); }

// Every member is reset first, so calling Load again discards unsaved changes and the previous
// run's unreadable flags.
void RecordsIndex::Load() {
    types_.clear();
    records_.clear();
    typesUnreadable_ = recordsUnreadable_ = false;
    typesChanged_ = recordsChanged_ = typesToCreate_ = false;
    const bool createNow = createMissing_ == CreateMissing::Now;

    std::string bytes;
    if (fileOrFolderExists(kTypesFile)) {
        const wxULongLong size = wxFileName::GetSize(kTypesFile);
        // wxInvalidSize, an oversized file or a failed read all mark the file unreadable; whatever
        // `bytes` holds is still parsed, but Save will not write this file for the rest of the
        // run.
        if (size == wxInvalidSize || size > kMaxTypesFileBytes || !readWholeFile(kTypesFile, bytes)) {
            wxLogError("Couldn't read %s; it is left unchanged", kTypesFile);
            typesUnreadable_ = true;
        }
        const std::vector<std::string> words = typeWords(bytes);
        // Words pair up as name then counter; an odd last word becomes a type with counter 0, e.g.
        // {Subject, 3, Patient} gives Subject 3 and Patient 0.
        for (std::size_t i = 0; i < words.size(); i += 2) {
            RecordTypeEntry type;
            type.typeName = fromFileText(words[i].data(), words[i].size());
            type.count = i + 1 < words.size() ? leadingNumber(words[i + 1]) : 0;
            types_.push_back(type);
        }
    } else {
        // A missing file starts with the default type at 0; with OnSave only `typesToCreate_` is
        // set and Save writes the file later.
        types_.push_back({defaultTypeName(), 0});
        if (!createNow)
            typesToCreate_ = true;
        else if (!SafeReplaceFile::writeWhole(kTypesFile, newTypesFile()))
            wxLogError("Couldn't create %s", kTypesFile);
    }

    keptLines_.clear();
    if (fileOrFolderExists(kRecordsFile)) {
        RecordLineReader reader([&](RecordEntry&& entry) { records_.push_back(std::move(entry)); });
        // `after` is the number of entries read before the refused line, which is the position
        // Save writes it back at.
        reader.keepRefused([&](std::string&& line) { keptLines_.push_back({records_.size(), std::move(line)}); },
                           limits::kKeptIndexLineBytes);
        // finish still runs after a failed read, so the entries read so far are kept for this run
        // while `recordsUnreadable_` stops Save from writing the file.
        if (!readFileInPieces(kRecordsFile, [&](const char* data, std::size_t size) { reader.feed(data, size); })) {
            wxLogError("Couldn't read %s; it is left unchanged", kRecordsFile);
            recordsUnreadable_ = true;
        }
        reader.finish();
        if (reader.refusedLines() > 0) {
            // Kept as they are: a line is only dropped from the file by a change the user makes.
            wxLogError("%s", wxString::Format("Refused %zu lines of %s: too long, or a tab or NUL inside a field",
                                              reader.refusedLines(), kRecordsFile));
        }
        if (reader.refusedLost()) {
            // Too much to hold: rather than write the file without those lines, it is not written at all.
            wxLogError("%s", wxString::Format("%s holds more refused lines than can be kept; it is left unchanged",
                                              kRecordsFile));
            // Dropping the kept lines is harmless only because the unreadable flag set next stops
            // Save from ever writing this file.
            keptLines_.clear();
            recordsUnreadable_ = true;
        }
    } else {
        wxLogMessage("CREATE");
        // Marking the records changed makes the first Save write the file, here with no entries
        // and no kept lines, so empty content.
        if (!createNow)
            recordsChanged_ = true;
        else if (!SafeReplaceFile::writeWhole(kRecordsFile, std::string()))
            wxLogError("Couldn't create %s", kRecordsFile);
    }
}

// A false result leaves the caller's changed flag set, so a later Save tries again.
bool RecordsIndex::saveFile(const char* name, bool unreadable, const std::string& content) {
    if (unreadable) {
        wxLogError("%s was not saved: it could not be read when the program started", name);
        return false;
    }
    if (!SafeReplaceFile::writeWhole(name, content)) {
        wxLogError("Couldn't save %s; its previous content is kept", name);
        return false;
    }
    return true;
}

bool RecordsIndex::Save() {
    bool ok = true;
    if (typesChanged_) {
        std::string content;
        for (const RecordTypeEntry& type : types_)
            content += toFileText(type.typeName) + '\t' + std::to_string(type.count) + '\n';
        // A full rewrite also creates a missing file, so a pending creation is cleared along with
        // the change.
        if (saveFile(kTypesFile, typesUnreadable_, content))
            typesChanged_ = typesToCreate_ = false;
        else
            ok = false;
    } else if (typesToCreate_) {
        if (SafeReplaceFile::writeWhole(kTypesFile, newTypesFile()))
            typesToCreate_ = false;
        else {
            wxLogError("Couldn't create %s", kTypesFile);
            ok = false;
        }
    }
    if (recordsChanged_) {
        std::string content;
        std::vector<KeptLine>::const_iterator kept = keptLines_.begin();
        // The loop runs one step past the last entry so that lines kept after it are written too.
        // With two entries and kept lines at 0 and 2 the order is kept, entry 0, entry 1, kept;
        // this relies on `keptLines_` being sorted by `after`, which reading in order and
        // RemoveRecordAt's decrement both keep.
        for (std::size_t i = 0; i <= records_.size(); ++i) {
            for (; kept != keptLines_.end() && kept->after == i; ++kept) content += kept->bytes + '\n';
            if (i < records_.size()) content += formatRecordLine(records_[i]);
        }
        if (saveFile(kRecordsFile, recordsUnreadable_, content))
            recordsChanged_ = false;
        else
            ok = false;
    }
    return ok;
}

wxArrayString RecordsIndex::GetRecordTypes() const {
    std::vector<wxString> names;
    for (const RecordTypeEntry& type : types_) names.push_back(type.typeName);
    // Sorted with wxString's operator<, so it is case-sensitive.
    std::sort(names.begin(), names.end());
    wxArrayString sorted;
    for (const wxString& name : names) sorted.Add(name);
    return sorted;
}

RecordTypeEntry* RecordsIndex::findType(const wxString& type) {
    for (RecordTypeEntry& entry : types_)
        if (entry.typeName == type) return &entry;
    return nullptr;
}

const RecordTypeEntry* RecordsIndex::findType(const wxString& type) const {
    // Shares the search with the non-const overload; the result is returned as a const pointer.
    return const_cast<RecordsIndex*>(this)->findType(type);
}

wxString RecordsIndex::GetNextRecordName(const wxString& type) const {
    const RecordTypeEntry* entry = findType(type);
    // A counter of 7 on type Subject gives "Subject0008".
    return entry ? type + wxString::Format("%04d", entry->count + 1) : wxString();
}

bool RecordsIndex::IsStorableTypeName(const wxString& type) {
    if (type.empty()) return false;
    for (wxUniChar c : type)
        if (c == ' ' || c == '\t' || c == '"' || c == '\r' || c == '\n') return false;
    return true;
}

bool RecordsIndex::IsTypeFull(const wxString& type) const {
    const RecordTypeEntry* entry = findType(type);
    return entry && entry->count >= kLastRecordNumber;
}

bool RecordsIndex::AddRecordType(const wxString& type) {
    // The duplicate test is exact; a new type starts at counter 0, so its first name ends in 0001.
    if (!IsStorableTypeName(type) || findType(type)) return false;
    types_.push_back({type, 0});
    typesChanged_ = true;
    return true;
}

int RecordsIndex::FindRecord(const wxString& key) const {
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (records_[i].key == key) return static_cast<int>(i);
    return -1;
}

int RecordsIndex::AddRecord(const RecordEntry& entry) {
    const wxString type = entry.recordType();
    RecordTypeEntry* typeEntry = findType(type);
    // Only the single next name is accepted: with Subject at counter 3, only "Subject0004". Every
    // check runs before any change, so a refused entry leaves the index untouched.
    if (!typeEntry || typeEntry->count >= kLastRecordNumber || entry.recordName != GetNextRecordName(type)) return -2;
    // An entry "cache.db" could not read back is never written to it.
    if (FirstOverlongField(entry) >= 0) return -3;
    // The counter advances only when an entry is accepted.
    ++typeEntry->count;
    typesChanged_ = true;
    RecordEntry stored = entry;
    for (int i = 0; i < RecordEntry::kFieldCount; ++i) stored.field(i) = blankedBreaks(stored.field(i));
    records_.push_back(stored);
    recordsChanged_ = true;
    return 0;
}

bool RecordsIndex::RemoveRecord(const wxString& key) { return RemoveRecordAt(FindRecord(key)); }

bool RecordsIndex::RemoveRecordAt(int position) {
    if (position < 0 || position >= static_cast<int>(records_.size())) return false;
    const wxString type = records_[position].recordType();
    records_.erase(records_.begin() + position);
    // Lines kept after the removed entry move down one so they stay after the same entries: a line
    // at 3 becomes 2 when position 1 goes, while one at 1 stays, now before the entry that
    // followed.
    for (KeptLine& line : keptLines_)
        if (line.after > static_cast<std::size_t>(position)) --line.after;
    recordsChanged_ = true;
    // A type that still has entries keeps its counter, so removed numbers are not issued again.
    for (const RecordEntry& entry : records_)
        if (entry.recordType() == type) return true; // numbers of a living type are never reused

    types_.erase(
        std::remove_if(types_.begin(), types_.end(), [&](const RecordTypeEntry& t) { return t.typeName == type; }),
        types_.end());
    // The default type is registered again at counter 0, so its names restart at 0001.
    if (type == defaultTypeName()) types_.push_back({type, 0});
    typesChanged_ = true;
    return true;
}

int RecordsIndex::RestoreRecord(RecordEntry& entry) {
    if (FindRecord(entry.key) >= 0) return -1;
    const wxString type = entry.recordType();
    // AddRecordType fails for a name that cannot be stored, which gives -2.
    if (!findType(type) && !AddRecordType(type)) return -2;
    long number = 0;
    const bool nameFree = std::none_of(records_.begin(), records_.end(),
                                       [&](const RecordEntry& e) { return e.recordName == entry.recordName; });
    // The part after the type must parse as a number from 1 to kLastRecordNumber: "Subject0005"
    // gives 5. A taken or unreadable name falls back to the type's next name through AddRecord,
    // which can still give -2 or -3.
    if (!nameFree || !entry.recordName.Mid(type.length()).ToLong(&number) || number < 1 || number > kLastRecordNumber) {
        entry.recordName = GetNextRecordName(type);
        return AddRecord(entry);
    }
    // Numbers of a living type are never issued twice: the counter stays past this one.
    RecordTypeEntry* typeEntry = findType(type);
    // A restored Subject0005 raises a counter of 3 to 5 and leaves a counter of 8 at 8.
    typeEntry->count = std::max<int32_t>(typeEntry->count, static_cast<int32_t>(number));
    typesChanged_ = true;
    records_.push_back(entry);
    recordsChanged_ = true;
    return 0;
}

} // namespace velyra
