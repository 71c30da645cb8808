#include "storage/RecordSave.h"

#include "events/Incident.h"
#include "storage/RecordFieldCheck.h"
#include "storage/RecordStaging.h"
#include "storage/RecordsIndex.h"

#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/log.h>

namespace velyra {

SaveResult SaveIncidentRecord(Incident& incident, RecordsIndex& index, const wxString& type, RecordEntry& entry) {
    const wxString key = incident.name();
    entry.key = key;
    // What an interrupted save of this incident left must not block it.
    RecoverInterruptedSaves(index, key);
    if (!ExistingRecordFiles(key).empty() || index.FindRecord(key) >= 0) return SaveResult::AlreadyExists;
    if (index.GetNextRecordName(type).empty()) return SaveResult::UnknownType;
    if (index.IsTypeFull(type)) return SaveResult::TypeFull;
    entry.recordName = index.GetNextRecordName(type);
    // The callers tell which field; this keeps a record the index could not read back from being written.
    if (FirstOverlongField(entry) >= 0) return SaveResult::IndexRefused;

    // A voice only held in memory (a device read from the command line) is saved too.
    if (incident.hasVoice() && !incident.voice().empty() && incident.voiceFilePath().empty() &&
        incident.writeTemporaryVoiceFile() < 0) {
        wxLogError("%s", "Couldn't write the voice recording of " + key);
        return SaveResult::FilesNotWritten;
    }
    RecordStaging staging(key);
    if (!staging.isReady()) {
        wxLogError("Failed to create Repository Directory");
        return SaveResult::FilesNotWritten;
    }
    if (incident.saveToRepository(staging.folder()) < 0) return SaveResult::FilesNotWritten;

    if (index.AddRecord(entry) != 0) {
        wxLogError("%s", "The records index refused " + entry.recordName + " for " + key);
        return SaveResult::IndexRefused;
    }
    if (!index.Save()) {
        index.RemoveRecord(key);
        index.Save();
        return SaveResult::IndexNotWritten;
    }
    std::vector<wxString> moved;
    if (!staging.commit(&moved)) {
        wxLogError("%s", "Couldn't move the files of " + key + " into the repository");
        wxLogNull quiet;
        for (const wxString& file : moved) wxRemoveFile(file);
        index.RemoveRecord(key);
        index.Save();
        return SaveResult::FilesNotWritten;
    }
    if (!incident.voiceFile().empty()) incident.setVoiceFile("Repository" + wxString(wxFILE_SEP_PATH) + key + ".au", true);
    return SaveResult::Saved;
}

SaveMessage DescribeSave(SaveResult result, const wxString& key, const wxString& type) {
    switch (result) {
    case SaveResult::Saved:
        return {_("Event successfully saved"), _("Save Status"), false};
    case SaveResult::AlreadyExists:
        return {_("The record ") + key + _(" already exists. Save operation has been aborted"), _("Error"), true};
    case SaveResult::UnknownType:
        return {wxString::Format(_("The record type \"%s\" does not exist. Please choose another type."), type),
                _("Save Status"), true};
    case SaveResult::TypeFull:
        return {wxString::Format(_("The record type \"%s\" has no record numbers left. Please choose another type."),
                                 type),
                _("Save Status"), true};
    case SaveResult::IndexRefused:
        return {_("The records index refused the record.\nEvent NOT saved"), _("Save Status"), true};
    case SaveResult::IndexNotWritten:
        return {_("The records index could not be written.\nEvent NOT saved"), _("Save Status"), true};
    case SaveResult::FilesNotWritten:
        break;
    }
    return {_("Event NOT saved"), _("Save Status"), true};
}

} // namespace velyra
