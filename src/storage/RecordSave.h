#pragma once

#include "storage/RecordEntry.h"

#include <wx/string.h>

namespace velyra {

class Incident;
class RecordsIndex;

// The one way an incident becomes a saved record, for the window and the
// command line alike: files written whole, voice included, entered in the
// index, saved, and only then in the repository. Any refusal leaves nothing
// of the record behind, so the same incident can be saved again.
enum class SaveResult {
    Saved,
    AlreadyExists,   // files or an index entry of the key exist
    UnknownType,     // the record type is not registered
    TypeFull,        // the type has issued its last record number
    FilesNotWritten, // a repository file (or the voice) could not be written
    IndexRefused,    // the index would not take the entry
    IndexNotWritten, // the index files could not be written
};

// entry holds the patient details, event date and source; its key and record
// name are set here (the name the type issues next).
SaveResult SaveIncidentRecord(Incident& incident, RecordsIndex& index, const wxString& type, RecordEntry& entry);

// What the user is told: text and caption (translated), and whether it is an error.
struct SaveMessage {
    wxString text;
    wxString caption;
    bool error = false;
};
SaveMessage DescribeSave(SaveResult result, const wxString& key, const wxString& type);

// The highest number a record name's four digits can hold.
constexpr int kLastRecordNumber = 9999;

} // namespace velyra
