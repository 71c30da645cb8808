#include "cli/IncidentVerbs.h"

#include "events/EcgDisplayCache.h"
#include "events/EventTimeText.h"
#include "events/Incident.h"
#include "events/IncidentInfo.h"
#include "storage/RecordSave.h"
#include "storage/RecordsIndex.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <iostream>
#include <stdexcept>

namespace velyra::cli {

const char kEmulatedSerial[] = "12345678";

wxDateTime emulatedLastStart() {
    wxDateTime last;
    last.ParseFormat("2026-03-01 14:30:05", "%Y-%m-%d %H:%M:%S");
    return last;
}

std::string localTimeText(const wxDateTime& t) {
    return t.IsValid() ? std::string(t.Format("%Y-%m-%d %H:%M:%S").utf8_str()) : std::string("-");
}

void printListLine(std::size_t position, const IncidentInfo& info, bool voiceSectors) {
    const char* kind = !info.autostart() ? "patient" : info.selfTestPassed() ? "selftest-passed" : "selftest-failed";
    std::cout << position << '\t' << info.name() << '\t' << localTimeText(info.startTime()) << '\t'
              << info.durationSeconds() << '\t' << kind << '\t' << info.evtSector() << '-' << info.evtEnd() << '\t'
              << info.ecgSector() << '-' << info.ecgEnd();
    if (voiceSectors) std::cout << '\t' << info.spkSector() << '-' << info.spkEnd();
    std::cout << '\n';
}
namespace {
std::string text(const wxString& s) { return std::string(s.utf8_str()); }
wxString fromUtf8(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
} // namespace

int parsePosition(const std::string& position, int count, int& index) {
    std::size_t end = 0;
    index = -1;
    try {
        index = std::stoi(position, &end);
    } catch (const std::exception&) {
        end = 0;
    }
    if (end != position.size() || index < 0) return fail(kUsage, "POSITION wants a number from 0");
    if (index >= count) return fail(kNotFound, "no incident at " + position);
    return kOk;
}

void printEventList(const Incident& incident) {
    for (const EventItem& item : incident.events())
        std::cout << EventTimeText(item.time(), kEcgSampleRate, true) << '\t' << item.mnemonic() << '\t'
                  << item.subMnemonic() << '\t' << item.label() << '\t' << item.style() << '\n';
}

int reportReadIncident(Incident& incident, const IncidentInfo& info, const char* secondSignal,
                       std::size_t secondSamples, const PatientFields* patient) {
    incident.buildEventList();
    std::cout << "name\t" << text(incident.name()) << "\nrecords\t" << incident.rawEvents().size() << "\necg\t"
              << incident.ecg().size() << '\n' << secondSignal << '\t' << secondSamples << '\n';
    printEventList(incident);
    return patient ? saveAsRecord(incident, info, *patient) : kOk;
}

bool takePatientFields(Args& args, PatientFields& patient) {
    const std::pair<const char*, std::string*> fields[] = {{"--type", &patient.type},
                                                            {"--surname", &patient.surname},
                                                            {"--forename", &patient.forename},
                                                            {"--dob", &patient.dob},
                                                            {"--patient-id", &patient.patientId}};
    bool given = false;
    for (const auto& [option, field] : fields) given = takeOption(args, option, *field) || given;
    return given;
}

wxString eventDateText(const wxDateTime& start) {
    if (!start.IsValid()) return wxString();
    return start.Format("%d %b %Y ") + start.Format("%X") + start.Format(" %Z");
}

int saveRecord(Incident& incident, RecordEntry& entry, const std::string& type) {
    RecordsIndex index;
    const wxString typeName = fromUtf8(type);
    const SaveResult result = SaveIncidentRecord(incident, index, typeName, entry);
    if (result != SaveResult::Saved) {
        wxString message = DescribeSave(result, incident.name(), typeName).text;
        message.Replace("\n", " ");
        return fail(kRefused, text(message));
    }
    return kOk;
}

int saveAsRecord(Incident& incident, const IncidentInfo& info, const PatientFields& patient) {
    RecordEntry entry;
    entry.surname = fromUtf8(patient.surname);
    entry.forename = fromUtf8(patient.forename);
    entry.dateOfBirth = fromUtf8(patient.dob);
    entry.patientId = fromUtf8(patient.patientId);
    entry.eventDateTime = eventDateText(info.startTime());
    entry.sourceId = info.sourceId();
    if (const int status = saveRecord(incident, entry, patient.type)) return status;
    std::cout << "saved\t" << text(entry.recordName) << '\n';
    return kOk;
}

} // namespace velyra::cli
