#include "cli/CardCommand.h"

#include "cli/IncidentVerbs.h"
#include "cli/TerminalText.h"

#include "download/CardIncidentSource.h"
#include "download/HxuCardLayout.h"
#include "download/HxuConfiguration.h"
#include "download/UserNotices.h"
#include "events/EventCatalogue.h"
#include "events/EventTimeText.h"
#include "events/EcgDisplayCache.h"
#include "events/Incident.h"
#include "simulation/HxuCardWriter.h"
#include "storage/NewFile.h"
#include "storage/RecordsIndex.h"
#include "wxUtility/ProgressReporter.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <iostream>
#include <memory>
#include <utility>

namespace velyra::cli {
namespace {

const char kHelp[] =
    "usage: velyra-cli card VERB DIR [ARGS] [--catalogue FILE | --lang CODE]\n"
    "DIR is the folder where the HXU's memory card is mounted (config.dat, events.dat, data.dat).\n"
    "verbs:\n"
    "  list DIR [--json]   its incidents: position (from 1, as the program's list numbers them), name,\n"
    "                      date, time, duration (s), autostart (yes|no), self-test\n"
    "                      (passed|failed|-), event sectors, ECG sectors; --json: an array of objects with the keys\n"
    "                      position, name, date, time, duration, autostart (true|false), selfTest\n"
    "                      (\"passed\"|\"failed\"|null), eventSectors, ecgSectors ([first, last])\n"
    "  read DIR POSITION   one incident: name, event records, ECG and ICG samples,\n"
    "                      then its event list (time, mnemonic, sub-mnemonic, label, style)\n"
    "       --save [--type TYPE] [--surname S] [--forename F] [--dob DD/MM/YYYY] [--patient-id ID]\n"
    "                      also stores it in the repository as the program's Save does\n"
    "                      (record type TYPE, default Subject)\n"
    "  analyse DIR POSITION [--json]\n"
    "                      the resuscitation review of one incident: compressions from the impedance\n"
    "                      (count, compression fraction, rates, pauses), analyses and shocks with their\n"
    "                      pauses, the rhythm per 4 s and the beats; --json: one JSON object\n"
    "  config DIR [--today YYYY-MM-DD]\n"
    "                      the values of the HXU configuration view, battery age counted to --today\n"
    "  make DIR [--incidents N] [--full] [--serial SSSSSSSS] [--last \"YYYY-MM-DD HH:MM:SS\"]\n"
    "                      writes a card of N synthetic incidents (default 4), the last starting at\n"
    "                      --last; --full writes the files at a real card's size (57 MiB)\n";

const char kDefaultLast[] = "2026-03-01 14:30:05";

std::string text(const wxString& s) { return std::string(s.utf8_str()); }

// Findings the program shows in boxes go to standard error.
class ConsoleNotices : public UserNotices {
public:
    void warning(const wxString& message, const wxString&) override {
        std::cerr << "velyra-cli: warning: " << text(message) << '\n';
    }
};

std::string range(int first, int last) { return std::to_string(first) + '-' + std::to_string(last); }

// The list, or the exit status with the message printed.
int buildList(CardIncidentSource& source, const wxString& folder) {
    if (!wxFileExists(hxu::cardPath(folder, hxu::kDataFile)) || !wxFileExists(hxu::cardPath(folder, hxu::kConfigFile)))
        return fail(kUnreadable, "no HXU card in " + text(folder) + " (config.dat and data.dat needed)");
    SilentProgress silent;
    const int rc = source.buildFromCard(folder, silent);
    if (rc == CardIncidentSource::kDone || rc == CardIncidentSource::kNoIncidents) {
        wxString serial;
        readHxuSerial(folder, serial);
        source.setSourceId(serial);
        return kOk;
    }
    if (rc == CardIncidentSource::kInconsistentTable)
        return fail(kUnreadable, "the card's incident table is inconsistent (" + std::to_string(rc) + ")");
    return fail(kFailure, "cannot list the card's incidents (" + std::to_string(rc) + ")");
}

std::string jsonEntry(std::size_t position, const IncidentInfo& info) {
    const wxDateTime& t = info.startTime();
    const auto sectors = [](int first, int last) {
        return "[" + std::to_string(first) + "," + std::to_string(last) + "]";
    };
    return "{\"position\":" + std::to_string(position) + ",\"name\":" + jsonString(text(info.name())) +
           ",\"date\":" + (t.IsValid() ? jsonString(text(t.Format("%Y-%m-%d"))) : "null") +
           ",\"time\":" + (t.IsValid() ? jsonString(text(t.Format("%H:%M:%S"))) : "null") +
           ",\"duration\":" + std::to_string(info.durationSeconds()) +
           ",\"autostart\":" + (info.autostart() ? "true" : "false") + ",\"selfTest\":" +
           (!info.autostart() ? "null" : info.selfTestPassed() ? "\"passed\"" : "\"failed\"") +
           ",\"eventSectors\":" + sectors(info.evtSector(), info.evtEnd()) +
           ",\"ecgSectors\":" + sectors(info.ecgSector(), info.ecgEnd()) + "}";
}

int list(const CardIncidentSource& source, bool json) {
    std::vector<std::string> objects;
    for (std::size_t i = 0; i < source.incidents().size(); ++i) {
        const IncidentInfo& info = source.incidents()[i];
        if (json) {
            objects.push_back(jsonEntry(i + 1, info));
            continue;
        }
        const wxDateTime& t = info.startTime();
        const char* selfTest = !info.autostart() ? "-" : info.selfTestPassed() ? "passed" : "failed";
        std::cout << i + 1 << '\t' << terminalText(info.name()) << '\t' << (t.IsValid() ? text(t.Format("%Y-%m-%d")) : "-")
                  << '\t' << (t.IsValid() ? text(t.Format("%H:%M:%S")) : "-") << '\t' << info.durationSeconds()
                  << '\t' << (info.autostart() ? "yes" : "no") << '\t' << selfTest << '\t'
                  << range(info.evtSector(), info.evtEnd()) << '\t' << range(info.ecgSector(), info.ecgEnd()) << '\n';
    }
    if (json) printJsonList(objects);
    return kOk;
}

// read, or with analyse the review of the same incident.
int read(CardIncidentSource& source, const EventCatalogue& catalogue, const wxString& folder,
         const std::string& position, const PatientFields* patient, const bool* analyseJson = nullptr) {
    int index = -1;
    if (const int status = parsePosition(position, static_cast<int>(source.incidents().size()), index)) return status;

    const IncidentInfo info = source.incidents()[index];
    Incident incident(catalogue, info.name());
    SilentProgress silent;
    const int rc = source.readFromCard(index, incident, folder, silent);
    if (rc == CardIncidentSource::kNotSameCard)
        return fail(kUnreadable, "the card changed while it was read; list it again");
    if (rc != 0) return fail(kUnreadable, "cannot read incident " + position + " (" + std::to_string(rc) + ")");
    if (analyseJson) return reportAnalysis(incident, *analyseJson);
    return reportReadIncident(incident, info, "icg", incident.icg().size(), patient);
}

int config(CardIncidentSource& source, const wxString& folder, const std::string& todayText) {
    wxDateTime today = wxDateTime::Today();
    if (!todayText.empty() && !parseWholeTime(todayText, "%Y-%m-%d", today))
        return fail(kUsage, "--today wants YYYY-MM-DD");
    HxuConfiguration v;
    if (!HxuConfiguration::load(folder, source, today, v)) return fail(kUnreadable, "no config.dat in " + text(folder));
    const auto line = [](const char* key, const wxString& value) { std::cout << key << '\t' << terminalText(value) << '\n'; };
    line("serial", v.serialNumber);
    line("software", v.softwareVersion);
    line("language", v.language);
    std::cout << "language-number\t" << v.languageNumber << '\n';
    line("volume", v.volume);
    line("metronome", v.metronome);
    line("cpr-rate", v.cprRate);
    line("cpr-duration", v.cprDuration);
    line("manufactured", v.manufactureDateValid ? wxString::Format("%04d-%02d-%02d", v.manufactureYear,
                                                                   v.manufactureMonth, v.manufactureDay)
                                                : wxString("-"));
    line("expiry", v.expiryDate);
    std::cout << "age-months\t" << v.ageMonths << "\nusage\t" << v.usePercent << "\nbattery\t" << v.gaugeValue
              << "\nbattery-shown\t" << (v.gaugeEnabled ? "yes" : "no") << '\n';
    line("battery-note", v.batteryNote);
    return kOk;
}

int make(const EventCatalogue& catalogue, const wxString& folder, Args& args) {
    std::string serial = "12345678", last = kDefaultLast;
    long long n = 4;
    takeNumber(args, "--incidents", 0, 500, n);
    takeOption(args, "--serial", serial);
    takeOption(args, "--last", last);
    const bool full = takeFlag(args, "--full");
    if (!args.empty()) return fail(kUsage, "unknown option " + args[0]);
    if (serial.size() != 8 || serial.find_first_not_of("0123456789") != std::string::npos)
        return fail(kUsage, "--serial wants 8 digits");
    wxDateTime lastStart;
    if (!parseWholeTime(last, "%Y-%m-%d %H:%M:%S", lastStart))
        return fail(kUsage, "--last wants \"YYYY-MM-DD HH:MM:SS\"");
    if (!wxDirExists(folder) && !MakePrivateFolder(folder, true))
        return fail(kUnreadable, "cannot create " + text(folder));

    sim::HxuCardSettings settings;
    settings.serial = serial;
    sim::HxuCardImage card(full, settings);
    std::string error;
    if (!sim::buildDemoHxuCard(catalogue, settings, lastStart, static_cast<int>(n), card, &error))
        return fail(kUnreadable, "cannot build the card: " + error);
    if (!card.write(folder, &error)) return fail(kUnreadable, error);
    std::cout << "folder\t" << text(folder) << "\nincidents\t" << n << "\ndata.dat\t"
              << card.dataSectorCount() * 512L << "\nevents.dat\t" << card.eventSectorCount() * 512L << '\n';
    return kOk;
}

} // namespace

int runCard(const Args& input) {
    Args args = input;
    if (const int status = helpStatus(args, kHelp); status >= 0) return status;
    const std::string verb = takeVerb(args);
    if (verb != "list" && verb != "read" && verb != "analyse" && verb != "config" && verb != "make") {
        std::cerr << kHelp;
        return fail(kUsage, "unknown verb card " + verb);
    }
    PatientFields patient;
    const bool saving = takeFlag(args, "--save");
    const bool patientGiven = takePatientFields(args, patient);
    if ((saving || patientGiven) && verb != "read") return fail(kUsage, "--save and patient fields go with card read");
    if (patientGiven && !saving) return fail(kUsage, "patient fields go with --save");
    const bool json = takeJson(args);
    if (json && verb != "list" && verb != "analyse") return fail(kUsage, "--json goes with card analyse and card list");
    std::string today;
    const bool todayGiven = takeOption(args, "--today", today);
    if (todayGiven && verb != "config") return fail(kUsage, "--today goes with card config");

    std::unique_ptr<EventCatalogue> catalogue = takeCatalogue(args);
    if (!catalogue) return kUnreadable;
    if (verb != "make") refuseUnknownOptions(args);
    if (args.empty()) return fail(kUsage, "card " + verb + " needs the card's folder");
    const wxString folder = wxString::FromUTF8(shellPath(args[0]).c_str());
    args.erase(args.begin());
    if (verb == "make") return make(*catalogue, folder, args);

    const std::size_t operands = verb == "read" || verb == "analyse" ? 1 : 0;
    if (args.size() != operands) {
        std::cerr << kHelp;
        return fail(kUsage, "card " + verb + (operands ? " takes DIR and POSITION" : " takes DIR only"));
    }
    CardIncidentSource source(*catalogue);
    ConsoleNotices notices;
    source.setNotices(&notices);
    if (verb == "config") return config(source, folder, today);
    if (const int status = buildList(source, folder)) return status;
    if (verb == "analyse") return read(source, *catalogue, folder, args[0], nullptr, &json);
    return verb == "list" ? list(source, json) : read(source, *catalogue, folder, args[0], saving ? &patient : nullptr);
}

} // namespace velyra::cli
