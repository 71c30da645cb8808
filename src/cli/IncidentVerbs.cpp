#include "cli/IncidentVerbs.h"

#include "events/EcgDisplayCache.h"
#include "events/EventTimeText.h"
#include "events/Incident.h"
#include "events/IncidentInfo.h"
#include "storage/RecordsIndex.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <iostream>
#include <limits>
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
    std::cout << position << '\t' << info.name() << '\t' << localTimeText(info.startTime()) << '\t'
              << info.durationSeconds() << '\t' << incidentKind(info) << '\t' << info.evtSector() << '-'
              << info.evtEnd() << '\t' << info.ecgSector() << '-' << info.ecgEnd();
    if (voiceSectors) std::cout << '\t' << info.spkSector() << '-' << info.spkEnd();
    std::cout << '\n';
}

const char* incidentKind(const IncidentInfo& info) {
    return !info.autostart() ? "patient" : info.selfTestPassed() ? "selftest-passed" : "selftest-failed";
}

void printJsonList(const std::vector<std::string>& objects) {
    std::cout << '[';
    for (std::size_t i = 0; i < objects.size(); ++i) std::cout << (i ? ",\n " : "\n ") << objects[i];
    std::cout << (objects.empty() ? "]\n" : "\n]\n");
}

std::string jsonListEntry(std::size_t position, const IncidentInfo& info, bool voiceSectors) {
    const auto sectors = [](int first, int last) {
        return "[" + std::to_string(first) + "," + std::to_string(last) + "]";
    };
    std::string json = "{\"position\":" + std::to_string(position) + ",\"name\":" +
                       jsonString(std::string(info.name().utf8_str())) + ",\"start\":" +
                       (info.startTime().IsValid() ? jsonString(localTimeText(info.startTime())) : "null") +
                       ",\"duration\":" + std::to_string(info.durationSeconds()) + ",\"kind\":" +
                       jsonString(incidentKind(info)) + ",\"eventSectors\":" +
                       sectors(info.evtSector(), info.evtEnd()) + ",\"ecgSectors\":" +
                       sectors(info.ecgSector(), info.ecgEnd());
    if (voiceSectors) json += ",\"voiceSectors\":" + sectors(info.spkSector(), info.spkEnd());
    return json + "}";
}

namespace {
std::string text(const wxString& s) { return std::string(s.utf8_str()); }
wxString fromUtf8(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
} // namespace

int parsePosition(const std::string& position, int count, int& index) {
    index = static_cast<int>(parseNumber(position, "POSITION", 0, std::numeric_limits<int>::max()));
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

int saveAsRecord(Incident& incident, const IncidentInfo& info, const PatientFields& patient) {
    const wxString name = incident.name();
    if (wxFileExists(wxFileName("Repository", name + ".header").GetFullPath()))
        return fail(kRefused, "The record " + text(name) + " already exists. Save operation has been aborted");
    RecordsIndex index;
    const wxString type = fromUtf8(patient.type);
    if (index.GetNextRecordName(type).empty()) return fail(kNotFound, "no record type " + patient.type);
    if (incident.saveToRepository() < 0) return fail(kFailure, "Event NOT saved");
    RecordEntry entry;
    entry.key = name;
    entry.recordName = index.GetNextRecordName(type);
    entry.surname = fromUtf8(patient.surname);
    entry.forename = fromUtf8(patient.forename);
    entry.dateOfBirth = fromUtf8(patient.dob);
    entry.patientId = fromUtf8(patient.patientId);
    entry.eventDateTime = eventDateText(info.startTime());
    entry.sourceId = info.sourceId();
    if (index.AddRecord(entry) != 0) return fail(kRefused, "the records index refused " + text(entry.recordName));
    if (!index.Save()) return fail(kFailure, "cannot write the records index");
    std::cout << "saved\t" << text(entry.recordName) << '\n';
    return kOk;
}

} // namespace velyra::cli
