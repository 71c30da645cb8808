#include "storage/RecordListQuery.h"

#include "central/SharedRecord.h"
#include "wxUtility/ListText.h"

#include <wx/datetime.h>

#include <algorithm>

namespace velyra {

bool RecordColumnFromName(const std::string& name, RecordColumn& column) {
    static const struct { const char* name; RecordColumn column; } kNames[] = {
        {"name", RecordColumn::Name},       {"id", RecordColumn::PatientId}, {"date", RecordColumn::Date},
        {"patient", RecordColumn::PatientName}, {"device", RecordColumn::Device},
    };
    for (const auto& n : kNames)
        if (name == n.name) {
            column = n.column;
            return true;
        }
    return false;
}

namespace {

// The date text the program writes: "%d %b %Y %X %Z", the month named in the
// language of the day it was saved, the time zone last.
wxString parsedStart(const wxString& text) {
    wxDateTime when;
    wxString::const_iterator end;
    for (const char* format : {"%d %b %Y %H:%M:%S", "%d/%m/%Y %H:%M:%S", "%Y-%m-%d %H:%M:%S"})
        if (when.ParseFormat(text, format, &end)) return when.Format("%Y-%m-%d %H:%M:%S");
    return wxString();
}

} // namespace

wxString RecordStartSortKey(const RecordEntry& entry) {
    const central::RecordKeyParts parts = central::splitRecordKey(std::string(entry.key.utf8_str()));
    if (!parts.incidentStart.empty()) return wxString::FromUTF8(parts.incidentStart.c_str());
    return parsedStart(entry.eventDateTime);
}

namespace {

wxString deviceOf(const RecordEntry& entry) {
    const central::RecordKeyParts parts = central::splitRecordKey(std::string(entry.key.utf8_str()));
    if (parts.deviceKind.empty()) return wxString();
    return wxString::FromUTF8(parts.deviceKind.c_str()) + " " + wxString::FromUTF8(parts.deviceSerial.c_str());
}

} // namespace

std::vector<wxString> RecordFilterFields(const RecordEntry& entry) {
    std::vector<wxString> fields = {entry.recordName, entry.patientId,  entry.forename + " " + entry.surname,
                                    entry.eventDateTime, deviceOf(entry), entry.sourceId, entry.key};
    const wxString start = RecordStartSortKey(entry);
    if (!start.empty()) {
        fields.push_back(start);
        // Day, month and year as they are written by hand here.
        fields.push_back(start.Mid(8, 2) + "/" + start.Mid(5, 2) + "/" + start.Left(4));
    }
    return fields;
}

std::vector<int> SelectRecords(const std::vector<RecordEntry>& records, const wxString& filter) {
    std::vector<int> rows;
    for (int i = 0; i < static_cast<int>(records.size()); ++i)
        if (MatchesAllWords(RecordFilterFields(records[i]), filter)) rows.push_back(i);
    return rows;
}

std::vector<int> SelectRecords(const std::vector<RecordEntry>& records, const wxString& filter, const RecordOrder& order,
                               const SharedStateOf& sharedState) {
    std::vector<int> rows = SelectRecords(records, filter);
    // One key per row, worked out once.
    std::vector<wxString> keys(records.size()), seconds(records.size());
    for (int i : rows) {
        const RecordEntry& e = records[i];
        switch (order.column) {
        case RecordColumn::Name: keys[i] = e.recordName; break;
        case RecordColumn::PatientId: keys[i] = e.patientId; break;
        case RecordColumn::Date: keys[i] = RecordStartSortKey(e); break;
        case RecordColumn::PatientName:
            keys[i] = e.surname;
            seconds[i] = e.forename;
            break;
        case RecordColumn::Shared: keys[i] = sharedState ? sharedState(e) : wxString(); break;
        case RecordColumn::Device:
            keys[i] = deviceOf(e);
            seconds[i] = RecordStartSortKey(e);
            break;
        }
    }
    const bool emptyLast = order.column == RecordColumn::Date || order.column == RecordColumn::Device;
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        if (emptyLast && keys[a].empty() != keys[b].empty()) return keys[b].empty();
        int c = CompareNatural(keys[a], keys[b]);
        if (c == 0) c = CompareNatural(seconds[a], seconds[b]);
        return order.ascending ? c < 0 : c > 0;
    });
    return rows;
}

} // namespace velyra
