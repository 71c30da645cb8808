/*
 * Builds the ExportRecord that the exports read. loadExportRecord finds the key in the index and
 * copies its entry, takes the device kind, serial and start from the key through parseRecordKey,
 * and loads the incident and its event list from the repository. It then lists the repository
 * files that sit beside the record's header file. The record is reset first, so a reused record
 * keeps nothing from an earlier key.
 */
#include "export/ExportRecord.h"

#include "events/EcgDisplayCache.h"
#include "events/Incident.h"
#include "events/IncidentInfo.h"
#include "storage/RecordsIndex.h"
#include "storage/WfdbWrapper.h"

#include <wx/filename.h>

namespace velyra {

ExportRecord::ExportRecord() = default;
ExportRecord::~ExportRecord() = default;
ExportRecord::ExportRecord(ExportRecord&&) noexcept = default;
ExportRecord& ExportRecord::operator=(ExportRecord&&) noexcept = default;

double ExportRecord::durationSeconds() const {
    // Returns 0 when there is no incident or no ECG.
    return incident && incident->hasEcg() ? static_cast<double>(incident->ecg().size()) / kEcgSampleRate : 0.0;
}

bool parseRecordKey(const wxString& key, wxString& kind, wxString& serial, wxDateTime& start) {
    constexpr std::size_t kTimeDigits = 12;
    // The shortest key has 3 kind letters, at least one serial character and 12 time characters.
    if (key.length() < 3 + kTimeDigits + 1) return false;
    kind = key.Left(3);
    if (kind != "AED" && kind != "ZUZ" && kind != "HXU") return false;
    serial = key.Mid(3, key.length() - 3 - kTimeDigits);
    const wxString time = key.Right(kTimeDigits);
    start = wxDateTime();
    // Undated incidents are named "U" and eleven hex digits; older records, twelve zeros.
    if (time[0] == 'U' || time == wxString('0', kTimeDigits)) return true;
    if (!time.IsNumber()) return false;
    // Two-digit years are those of this century, as the devices count them.
    const wxString full = time.Left(4) + "20" + time.Mid(4);
    wxString::const_iterator end;
    wxDateTime parsed;
    // The whole string must parse, with no trailing characters.
    if (!parsed.ParseFormat(full, "%d%m%Y%H%M%S", &end) || end != full.end()) return false;
    start = parsed;
    return true;
}

LoadResult loadExportRecord(const RecordsIndex& index, const EventCatalogue& catalogue, const wxString& key,
                            ExportRecord& record, wxString& error) {
    const int position = index.FindRecord(key);
    if (position < 0) {
        error = "no record " + key + " in the index";
        return LoadResult::NotFound;
    }
    record = ExportRecord();
    record.entry = index.GetRecords()[static_cast<std::size_t>(position)];
    // parseRecordKey may set the kind before it fails, so all three fields are cleared on failure.
    if (!parseRecordKey(key, record.deviceKind, record.serial, record.start)) {
        record.deviceKind.clear();
        record.serial.clear();
        record.start = wxDateTime();
    }
    record.incident = std::make_unique<Incident>(catalogue, key);
    const int rc = record.incident->loadFromRepository();
    // An incident that loads without ECG also counts as unreadable; the loader's return code is
    // shown in the message.
    if (rc < 0 || !record.incident->hasEcg()) {
        error = wxString::Format("cannot read the repository files of %s (%d)", key, rc);
        return LoadResult::Unreadable;
    }
    record.incident->buildEventList();

    const wxString header = WfdbWrapper().findFile("header", key);
    wxFileName sibling(header);
    // Only the files that exist are listed.
    for (const char* extension : {"header", "dat", "evt", "au"}) {
        sibling.SetExt(extension);
        if (sibling.FileExists()) record.files.push_back(sibling.GetFullPath());
    }
    return LoadResult::Loaded;
}

} // namespace velyra
