#pragma once

#include <wx/string.h>

#include <set>
#include <vector>

namespace velyra {

class RecordsIndex;

// A record is written whole into a staging folder of its own inside
// "Repository" ("<key>.saving-<process>"), entered in the index, and only
// then moved beside the other records. A process killed at any moment
// leaves either a staging folder, which the next start or the next save of
// that key clears, or an indexed record whose files are moved into place.
class RecordStaging {
public:
    // Creates "Repository" and a fresh staging folder for the key; check
    // isReady() before use.
    explicit RecordStaging(const wxString& key);
    // Removes the staging folder and whatever is still in it.
    ~RecordStaging();
    RecordStaging(const RecordStaging&) = delete;
    RecordStaging& operator=(const RecordStaging&) = delete;

    bool isReady() const { return ready_; }
    const wxString& key() const { return key_; }
    const wxString& folder() const { return folder_; }
    wxString path(const wxString& fileName) const;

    // Moves every staged file into "Repository" without replacing one;
    // false, moving nothing further, when one cannot be moved. The files
    // moved are listed, so a caller can take them back.
    bool commit(std::vector<wxString>* moved = nullptr);

private:
    wxString key_;
    wxString folder_;
    bool ready_ = false;
};

// Several records written into one staging folder of their own inside
// "Repository" ("records-import.saving-<process>"), entered in the index, and
// then moved into place record by record. One folder for the lot spares a
// folder's creation and removal per record, which the file system makes
// slow. Recovery after a kill treats each file by the record its name starts
// with, as it treats a record's own staging folder.
class BatchStaging {
public:
    // Creates "Repository" and a fresh staging folder; check isReady() before use.
    BatchStaging();
    // Removes the staging folder and whatever is still in it.
    ~BatchStaging();
    BatchStaging(const BatchStaging&) = delete;
    BatchStaging& operator=(const BatchStaging&) = delete;

    bool isReady() const { return ready_; }
    const wxString& folder() const { return folder_; }
    wxString path(const wxString& fileName) const;

    // Moves these staged files into "Repository" without replacing one;
    // false, moving nothing further, when one cannot be moved. The files
    // moved are listed, so a caller can take them back.
    bool commit(const std::vector<wxString>& fileNames, std::vector<wxString>* moved = nullptr);
    // Removes whichever of these staged files exist.
    void discard(const std::vector<wxString>& fileNames);

private:
    wxString folder_;
    bool ready_ = false;
};

// The record's files in "Repository" (header, signals, events, voice, old
// voice) that exist.
std::vector<wxString> ExistingRecordFiles(const wxString& key);

// The keys that have staging folders in "Repository", of whatever process.
std::set<wxString> KeysBeingStaged();

// Finishes or clears what interrupted saves and imports left in
// "Repository": a staging folder of a record the index holds is moved into
// place, any other is removed; folders of a process still running are left
// alone, and so is everything when the index could not be read. With a
// key, only that record's own folders. Each action is logged.
void RecoverInterruptedSaves(const RecordsIndex& index, const wxString& onlyKey = wxString());

} // namespace velyra
