#pragma once

#include "storage/RecordEntry.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <memory>
#include <vector>

namespace velyra {

class EventCatalogue;
class Incident;
class RecordsIndex;

// One saved record as every export sees it: the loaded incident with its
// event list, the index entry, and what its key tells about its origin.
struct ExportRecord {
    ExportRecord();
    ~ExportRecord();
    ExportRecord(ExportRecord&&) noexcept;
    ExportRecord& operator=(ExportRecord&&) noexcept;

    RecordEntry entry;
    std::unique_ptr<Incident> incident;
    wxString deviceKind; // "AED", "ZUZ" or "HXU"; empty when the key does not say
    wxString serial;
    wxDateTime start;    // invalid when the device never gave its start time
    std::vector<wxString> files; // the repository files, for their checksums

    // Seconds of ECG, from the sample count.
    double durationSeconds() const;
};

enum class LoadResult { Loaded, NotFound, Unreadable };

// Finds the key in the index and loads its repository files.
LoadResult loadExportRecord(const RecordsIndex& index, const EventCatalogue& catalogue, const wxString& key,
                            ExportRecord& record, wxString& error);

// The key is the device kind, its serial and the start time "%d%m%y%H%M%S"
// ("U" and eleven hex digits when unknown; twelve zeros in older records).
// False when the key has another form.
bool parseRecordKey(const wxString& key, wxString& kind, wxString& serial, wxDateTime& start);

} // namespace velyra
