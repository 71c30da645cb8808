#pragma once

#include "storage/RecordEntry.h"

#include <wx/string.h>

#include <functional>
#include <string>
#include <vector>

namespace velyra {

// The columns a list of saved records can be ordered by. Shared is the
// state the shared repository gives a record; only the window knows it.
enum class RecordColumn { Name, PatientId, Date, PatientName, Shared, Device };

// The column a command line names: "name", "id", "date", "patient", "device".
bool RecordColumnFromName(const std::string& name, RecordColumn& column);

struct RecordOrder {
    RecordColumn column = RecordColumn::Name;
    bool ascending = true;
};

// The incident's start as "YYYY-MM-DD HH:MM:SS": from the record's key where
// it holds one, else read from the event date text; empty when neither tells.
wxString RecordStartSortKey(const RecordEntry& entry);

// The words a filter looks for in a record: record name, patient ID, patient
// name, event date (as shown, as YYYY-MM-DD and as DD/MM/YYYY), device kind
// and serial, source identity and key.
std::vector<wxString> RecordFilterFields(const RecordEntry& entry);

using SharedStateOf = std::function<wxString(const RecordEntry&)>;

// Positions in records of the entries the filter finds (every word somewhere
// in the record), in the index's order or ordered by one column. Ties keep
// the index's order; records without a known date or device come last either
// way. Dates, numbers and record numbers order by value.
std::vector<int> SelectRecords(const std::vector<RecordEntry>& records, const wxString& filter);
std::vector<int> SelectRecords(const std::vector<RecordEntry>& records, const wxString& filter, const RecordOrder& order,
                               const SharedStateOf& sharedState = {});

} // namespace velyra
