#pragma once

// What the verbs that read one incident (card, zuz, datacell, events) share.

#include "cli/CliCommon.h"
#include "storage/RecordEntry.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <string>
#include <vector>

namespace velyra {
class Incident;
class IncidentInfo;
}

namespace velyra::cli {

struct PatientFields {
    std::string type = "Subject", surname, forename, dob, patientId;
};

// The emulated ZUZ and Data-Cell: their serial, and the local start time of
// their last incident ("YYYY-MM-DD HH:MM:SS").
extern const char kEmulatedSerial[];
// The most an emulated device's clock may start off the computer's (--clock-offset): ten years.
constexpr long long kMaxClockOffset = 10LL * 366 * 24 * 3600;
wxDateTime emulatedLastStart();
// A local time as the list verbs print it; "-" when unknown.
std::string localTimeText(const wxDateTime& t);

// The list line of a device incident: position, name, start, duration (s),
// kind (patient|selftest-passed|selftest-failed), event and ECG sectors, and
// the voice sectors when the device records voice.
void printListLine(std::size_t position, const IncidentInfo& info, bool voiceSectors);
// "patient", "selftest-passed" or "selftest-failed".
const char* incidentKind(const IncidentInfo& info);
// The same fields as one JSON object: position, name, start (local time or
// null), duration (s), kind, eventSectors, ecgSectors [first, last] and
// voiceSectors where the device records voice.
std::string jsonListEntry(std::size_t position, const IncidentInfo& info, bool voiceSectors);
// A JSON array of the objects, one a line.
void printJsonList(const std::vector<std::string>& objects);
// A list position ("0", "1", ...) of a list of `count`; returns an exit status
// (a position that is no number is a UsageError).
int parsePosition(const std::string& text, int count, int& index);
// The incident's event list, one line per listed event: time with
// milliseconds, mnemonic, sub-mnemonic, label, style.
void printEventList(const Incident& incident);

// What the read verbs print of an incident just read: name, raw records, ECG
// samples and the device's second signal ("icg" or "voice"), then the event
// list; with patient fields it is then saved. Returns an exit status.
int reportReadIncident(Incident& incident, const IncidentInfo& info, const char* secondSignal,
                       std::size_t secondSamples, const PatientFields* patient);

// What the analyse verbs print of an incident just read: the review as a
// readable summary, or with json the one JSON object of the review's keys.
int reportAnalysis(const Incident& incident, bool json);

// Takes "--type --surname --forename --dob --patient-id"; true when any was given.
bool takePatientFields(Args& args, PatientFields& patient);
// The event date text of a downloaded incident, as the viewer shows and stores it.
wxString eventDateText(const wxDateTime& start);
// The program's Save (one shared path, voice included) of an incident with
// the entry's details under the type; a refusal prints its message and gives
// kRefused (kNotFound for an unknown type, kUnreadable when a file was not
// written), leaving nothing of the record behind.
int saveRecord(Incident& incident, RecordEntry& entry, const std::string& type);
// saveRecord with the patient fields; prints "saved<TAB>record name".
int saveAsRecord(Incident& incident, const IncidentInfo& info, const PatientFields& patient);

} // namespace velyra::cli
