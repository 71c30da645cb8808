#include "cli/IncidentVerbs.h"

#include "analysis/CaseAnalysis.h"
#include "analysis/CaseJson.h"
#include "events/EcgDisplayCache.h"
#include "events/EventTimeText.h"
#include "events/Incident.h"
#include "events/IncidentInfo.h"
#include "cli/TerminalText.h"
#include "storage/DateOfBirth.h"
#include "storage/RecordFieldCheck.h"
#include "storage/RecordSave.h"
#include "storage/RecordsIndex.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <algorithm>
#include <cstdio>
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
    std::cout << position << '\t' << terminalText(info.name()) << '\t' << localTimeText(info.startTime()) << '\t'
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
    // Numbered from 1, as the window's lists number them.
    if (position == "0") throw UsageError("POSITION counts from 1, as the program's lists number incidents");
    index = static_cast<int>(parseNumber(position, "POSITION", 1, std::numeric_limits<int>::max())) - 1;
    if (index >= count) return fail(kNotFound, "no incident at " + position);
    return kOk;
}

void printEventList(const Incident& incident) {
    for (const EventItem& item : incident.events())
        std::cout << EventTimeText(item.time(), kEcgSampleRate, true) << '\t' << terminalText(item.mnemonic()) << '\t'
                  << terminalText(item.subMnemonic()) << '\t' << terminalText(item.label()) << '\t' << item.style()
                  << '\n';
}

int reportReadIncident(Incident& incident, const IncidentInfo& info, const char* secondSignal,
                       std::size_t secondSamples, const PatientFields* patient) {
    incident.buildEventList();
    std::cout << "name\t" << terminalText(incident.name()) << "\nrecords\t" << incident.rawEvents().size() << "\necg\t"
              << incident.ecg().size() << '\n' << secondSignal << '\t' << secondSamples << '\n';
    printEventList(incident);
    return patient ? saveAsRecord(incident, info, *patient) : kOk;
}

namespace {

std::string fixed(double v, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

std::string figure(const std::optional<double>& v, int decimals, const char* unit = "") {
    return v ? fixed(*v, decimals) + unit : std::string("-");
}

void printReview(const analysis::CaseAnalysis& r) {
    using namespace analysis;
    std::cout << "incident\t" << r.incident << "\nduration\t" << fixed(r.durationSeconds, 2) << " s\nimpedance\t"
              << (r.impedance ? "yes" : "no (compressions not measurable)") << '\n';
    const CprSummary& s = r.summary;
    if (r.impedance) {
        std::cout << "compressions\t" << s.count << "\nanalysed period\t" << figure(s.analysedSeconds, 2, " s")
                  << "\ncompression fraction\t" << figure(s.ccf, 3) << "\nmedian rate\t" << figure(s.medianRate, 1, " /min")
                  << "\nrate in target (100-120/min)\t" << figure(s.inTarget, 3)
                  << "\ncompressions per minute\t" << figure(s.compressionsPerMinute, 1) << "\npauses\t"
                  << r.pauses.size() << '\n';
    }
    std::cout << "pads on\t" << figure(r.times.padsOn, 2, " s") << "\nfirst analysis\t"
              << figure(r.times.firstAnalysis, 2, " s") << "\nfirst shock\t" << figure(r.times.firstShock, 2, " s")
              << "\nfirst compression\t" << figure(r.times.firstCompression, 2, " s") << '\n';
    for (const AnalysisReview& a : r.analyses)
        std::cout << "analysis\t" << fixed(a.time, 2) << " s\t" << figure(a.seconds, 2, " s") << '\t' << a.verdict << '\n';
    for (const ShockReview& x : r.shocks)
        std::cout << "shock\t" << x.number << '\t' << fixed(x.time, 2) << " s\t" << x.energy << "\tpre "
                  << figure(x.preShockPause, 2, " s") << "\tpost " << figure(x.postShockPause, 2, " s") << "\tperi "
                  << figure(x.periShockPause, 2, " s") << "\tdominant frequency " << figure(x.dominantFrequency, 2, " Hz")
                  << "\tAMSA " << figure(x.amsa, 1, " mV*Hz") << '\n';
    for (const CprPeriod& p : r.cprPeriods)
        std::cout << "cpr period\t" << fixed(p.start, 2) << " s\t" << figure(p.end, 2, " s") << '\n';
    for (const Pause& p : r.pauses)
        std::cout << "pause\t" << fixed(p.start, 2) << " s\t" << fixed(p.end, 2) << " s\t" << fixed(p.seconds(), 2)
                  << " s\n";
    int counts[4] = {};
    for (const RhythmWindow& w : r.rhythm) ++counts[static_cast<int>(w.label)];
    std::cout << "rhythm windows (4 s)\torganised " << counts[0] << "\tfibrillation " << counts[1] << "\tasystole "
              << counts[2] << "\tcompressions (not classified) " << counts[3] << '\n';
    std::vector<double> rates;
    for (std::size_t i = 1; i < r.beats.size(); ++i)
        if (r.beats[i] - r.beats[i - 1] < 2.5) rates.push_back(60.0 / (r.beats[i] - r.beats[i - 1]));
    std::optional<double> heartRate;
    if (!rates.empty()) {
        std::nth_element(rates.begin(), rates.begin() + rates.size() / 2, rates.end());
        heartRate = rates[rates.size() / 2];
    }
    std::cout << "beats\t" << r.beats.size() << "\theart rate " << figure(heartRate, 0, " /min") << '\n';
}

} // namespace

int reportAnalysis(const Incident& incident, bool json) {
    const analysis::CaseAnalysis review = analysis::analyseIncident(incident);
    if (json) std::cout << analysis::caseJson(review) << '\n';
    else printReview(review);
    return kOk;
}

bool takePatientFields(Args& args, PatientFields& patient) {
    const std::pair<const char*, std::string*> fields[] = {{"--type", &patient.type},
                                                            {"--surname", &patient.surname},
                                                            {"--forename", &patient.forename},
                                                            {"--dob", &patient.dob},
                                                            {"--patient-id", &patient.patientId}};
    bool given = false;
    for (const auto& [option, field] : fields) {
        if (!takeOption(args, option, *field)) continue;
        requireUtf8Text(*field, option);
        given = true;
    }
    return given;
}

wxString eventDateText(const wxDateTime& start) {
    if (!start.IsValid()) return wxString();
    return start.Format("%d %b %Y ") + start.Format("%X") + start.Format(" %Z");
}

int saveRecord(Incident& incident, RecordEntry& entry, const std::string& type) {
    // The options a field is typed with, in RecordEntry's order.
    static const char* const kOptions[RecordEntry::kFieldCount] = {"", "--type", "--surname", "--forename",
                                                                   "--dob", "--patient-id", "", ""};
    if (const int field = FirstOverlongField(entry); field >= 0)
        return fail(kUsage, std::string(kOptions[field]) + (*kOptions[field] ? ": " : "") +
                                text(OverlongFieldMessage(field)));
    RecordsIndex index;
    const wxString typeName = fromUtf8(type);
    const SaveResult result = SaveIncidentRecord(incident, index, typeName, entry);
    if (result != SaveResult::Saved) {
        wxString message = DescribeSave(result, incident.name(), typeName).text;
        message.Replace("\n", " ");
        const int status = result == SaveResult::UnknownType ? kNotFound
                           : result == SaveResult::FilesNotWritten || result == SaveResult::IndexNotWritten
                               ? kUnreadable
                               : kRefused;
        return fail(status, text(message));
    }
    return kOk;
}

int saveAsRecord(Incident& incident, const IncidentInfo& info, const PatientFields& patient) {
    bool dateOfBirthValid = false;
    const wxString dateOfBirth = normaliseDateOfBirth(fromUtf8(patient.dob), wxDateTime::Today(), dateOfBirthValid);
    if (!dateOfBirthValid) return fail(kUsage, kDateOfBirthUsage);
    RecordEntry entry;
    entry.surname = fromUtf8(patient.surname);
    entry.forename = fromUtf8(patient.forename);
    entry.dateOfBirth = dateOfBirth;
    entry.patientId = fromUtf8(patient.patientId);
    entry.eventDateTime = eventDateText(info.startTime());
    entry.sourceId = info.sourceId();
    if (const int status = saveRecord(incident, entry, patient.type)) return status;
    std::cout << "saved\t" << text(entry.recordName) << '\n';
    return kOk;
}

} // namespace velyra::cli
