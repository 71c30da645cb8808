#pragma once

#include "storage/ArchiveUserInterface.h"

#include <wx/string.h>

#include <functional>
#include <vector>

namespace velyra {

class RecordsIndex;

// Exports saved records with their index entries to a zip archive (".vlr")
// and imports such archives (also ".zmt"), renumbering the records in the
// local index and upgrading the files of older program versions. Lives for
// one command.
class RecordArchiver {
public:
    // Full path of a record's header file, or empty when not found.
    using HeaderLocator = std::function<wxString(const wxString& key)>;

    // Results of both operations.
    static constexpr int kDone = 0;
    static constexpr int kCancelled = 1;
    static constexpr int kInvalidArchive = -1;    // import: no entries or not a zip archive
    static constexpr int kNoRepository = -2;      // import: "Repository" could not be created
    static constexpr int kArchiveNotWritten = -3; // export: nothing was written

    // Without a locator, headers are found as the signal library finds them:
    // on the folders of the "WFDB" environment variable, else "." then "Repository".
    explicit RecordArchiver(RecordsIndex* index, HeaderLocator locateHeader = {});

    // Writes the files and index entries of the records with these keys, in
    // this order, to an archive the user names. The archive replaces an
    // existing file only once it is complete.
    int ExportRecords(ArchiveUserInterface& ui, const std::vector<wxString>& keys);
    // Unpacks an archive the user chooses into "Repository" and enters its
    // records in the index in memory; the caller saves the index.
    int ImportRecords(ArchiveUserInterface& ui);

    // The "old->new" record-name lines of the records the last import added.
    const std::vector<wxString>& AddedLines() const { return addedLines_; }

    static wxString FindHeaderOnDatabasePath(const wxString& key);
    // True for a bare file name that stays inside the folder it is written to:
    // no folder part, no drive, not "." or "..", no control character.
    static bool IsPlainEntryName(const wxString& name);

private:
    RecordsIndex* index_;
    HeaderLocator locateHeader_;
    std::vector<wxString> addedLines_;
};

} // namespace velyra
