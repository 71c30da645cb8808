#include "cli/DataCellCommand.h"
#include "cli/TerminalText.h"

#include "cli/Confirmation.h"
#include "cli/IncidentVerbs.h"
#include "cli/ServiceVerbs.h"

#include "devices/Clock.h"
#include "devices/DeviceClock.h"
#include "devices/datacell/AedConfiguration.h"
#include "devices/datacell/DataCellErase.h"
#include "devices/datacell/DataCellLink.h"
#include "devices/datacell/DataCellSettings.h"
#include "download/CardIncidentSource.h"
#include "events/EcgDisplayCache.h"
#include "events/EventCatalogue.h"
#include "events/EventTimeText.h"
#include "events/Incident.h"
#include "simulation/DataCellEmulator.h"
#include "storage/RecordsIndex.h"
#include "storage/UnsavedIncidents.h"
#include "wxUtility/ProgressReporter.h"

#include <wx/log.h>

#include <algorithm>
#include <iostream>
#include <memory>

namespace velyra::cli {
namespace {

const char kHelp[] =
    "usage: velyra-cli datacell VERB [ARGS] [--emulate usb|parallel] [--catalogue FILE | --lang CODE]\n"
    "verbs:\n"
    "  info            transport, battery serial, clock (local time), usage counter (1/64 s),\n"
    "                  remaining capacity (1/64 s), volume, recording, backlight (s), metronome,\n"
    "                  self test, rechargeable\n"
    "  list [--json]   its incidents: position (from 1, as the program's list numbers them), name,\n"
    "                  start, duration (s), kind (patient|selftest-passed|selftest-failed), event,\n"
    "                  ECG and voice sectors; --json: an array of objects with the keys position, name,\n"
    "                  start, duration, kind, eventSectors, ecgSectors, voiceSectors ([first, last])\n"
    "  read POSITION   one incident: name, event records, ECG and voice samples,\n"
    "                  then its event list (time, mnemonic, sub-mnemonic, label, style);\n"
    "                  --save with --type, --surname, --forename, --dob, --patient-id stores it\n"
    "  analyse POSITION [--json]\n"
    "                  the review of one incident from its event log (the Data-Cell records no\n"
    "                  impedance, so no compressions): analyses and shocks, times to pads on, first\n"
    "                  analysis and shock, CPR periods, the rhythm per 4 s and the beats;\n"
    "                  --json: one JSON object\n"
    "  clock [--set]   device time, computer time (local) and their difference (s, device minus\n"
    "                  computer; \"-\" while the clock chip is not ready); --set first sets the\n"
    "                  Data-Cell to the computer's time (Synchronize)\n"
    "  config [--set NAME=VALUE... [--password-stdin]]\n"
    "                  the AED configuration window's values: volume (low|med|high|max),\n"
    "                  recording, self-test, metronome (on|off), backlight (s; 3601: always on),\n"
    "                  capacity (percent left, or unknown; - for a rechargeable battery),\n"
    "                  rechargeable; --set changes volume, recording, self-test, metronome and\n"
    "                  backlight=SECONDS|always: only when something changes, and then after\n"
    "                  the program's password, as the window does\n"
    "  erase [--password-stdin] [--yes] [--force]\n"
    "                  erases the Data-Cell's events after the program's password and a typed\n"
    "                  confirmation (--yes: none), marks the battery used up and verifies the\n"
    "                  erase as the program does; refused while a patient incident is not saved\n"
    "                  in the records, unless --force (confirmed again)\n"
    "  --emulate       an emulated Data-Cell with three synthetic incidents in an emulated\n"
    "                  RXU on USB or on the parallel port, instead of the reader;\n"
    "                  --clock-offset S starts its clock S seconds off the computer's\n"
    "The password is asked on the terminal, or read from standard input's first line\n"
    "with --password-stdin.\n";

struct Cell {
    std::unique_ptr<sim::DataCellEmulator> emulator;
    std::unique_ptr<sim::EmulatedRxu> rxu;
    std::unique_ptr<sim::EmulatedParallelPort> parallel;
    std::unique_ptr<DataCellLink> link;
};

int emulate(const std::string& transport, long long clockOffset, const EventCatalogue& catalogue, Cell& cell) {
    if (transport != "usb" && transport != "parallel") return fail(kUsage, "--emulate wants usb or parallel");
    cell.emulator = std::make_unique<sim::DataCellEmulator>(wxDateTime::Now() + wxTimeSpan::Seconds(clockOffset));
    cell.emulator->runClockOn(systemClock());  // an emulated clock runs like a real one
    // No reader on USB makes the link take the parallel port, as with real hardware.
    cell.rxu = std::make_unique<sim::EmulatedRxu>(
        cell.emulator.get(), transport == "usb" ? std::vector<std::string>{"ZMT0000001"} : std::vector<std::string>{});
    cell.parallel = std::make_unique<sim::EmulatedParallelPort>(*cell.emulator);
    std::string error;
    if (!sim::buildDemoDataCell(catalogue, kEmulatedSerial, emulatedLastStart(), *cell.emulator, &error))
        return fail(kUnreadable, "cannot build the emulated Data-Cell: " + error);
    return kOk;
}

int info(DataCellLink& link) {
    DataCellSettings settings(link);
    wxString serial;
    settings.getBatterySerial(serial);
    int remaining = 0, volume = 0, backlight = 0;
    bool recording = false, metronome = false, selfTest = false, rechargeable = false;
    const bool capacityKnown = settings.getRemainingCapacity(remaining) == DataCellSettings::kValid;
    const bool volumeValid = settings.getVolume(volume) == DataCellSettings::kValid;
    const bool backlightValid = settings.getBacklight(backlight) == DataCellSettings::kValid;
    settings.getRecording(recording);
    settings.getMetronome(metronome);
    settings.getSelfTest(selfTest);
    settings.isRechargeable(rechargeable);
    const auto yesNo = [](bool on) { return on ? "yes" : "no"; };
    std::cout << "transport\t" << (link.isParallel() ? "parallel" : "usb") << "\nbattery serial\t" << terminalText(serial)
              << "\nclock\t" << localTimeText(link.readClock()) << "\nusage counter\t" << link.readUsageCounter()
              << "\nremaining capacity\t" << (capacityKnown ? std::to_string(remaining) : std::string("unknown"))
              << "\nvolume\t" << volume << (volumeValid ? "" : " (stored value out of range)") << "\nrecording\t"
              << yesNo(recording) << "\nbacklight\t" << backlight
              << (backlightValid ? "" : " (stored value out of range)") << "\nmetronome\t" << yesNo(metronome)
              << "\nself test\t" << yesNo(selfTest) << "\nrechargeable\t" << yesNo(rechargeable) << '\n';
    return kOk;
}

int list(const CardIncidentSource& source, bool json) {
    std::vector<std::string> objects;
    for (std::size_t i = 0; i < source.incidents().size(); ++i) {
        if (json) objects.push_back(jsonListEntry(i + 1, source.incidents()[i], true));
        else printListLine(i + 1, source.incidents()[i], true);
    }
    if (json) printJsonList(objects);
    return kOk;
}

// read, or with analyse the review of the same incident.
int read(CardIncidentSource& source, const EventCatalogue& catalogue, const std::string& position,
         const PatientFields* patient, const bool* analyseJson = nullptr) {
    int index = -1;
    if (const int status = parsePosition(position, static_cast<int>(source.incidents().size()), index)) return status;
    const IncidentInfo& info = source.incidents()[index];
    Incident incident(catalogue, info.name());
    SilentProgress silent;
    const int rc = source.readFromDataCell(index, incident, silent);
    if (rc != 0) return fail(kUnreachable, "cannot read incident " + position + " (" + std::to_string(rc) + ")");
    if (analyseJson) return reportAnalysis(incident, *analyseJson);
    return reportReadIncident(incident, info, "voice", incident.voice().size(), patient);
}

int clock(DataCellLink& link, bool set) {
    if (set) setDeviceTime(link, wxDateTime::Now());
    wxDateTime device;
    if (!readDeviceTime(link, device)) return fail(kUnreachable, "cannot read the Data-Cell's clock");
    printClock(device, wxDateTime::Now());
    return kOk;
}

constexpr int kPercentUnit = 108560; // 1% of the capacity, as the window shows it

int config(DataCellLink& link, const Args& operands, bool set, bool passwordStdin) {
    AedConfiguration shown;
    if (!readAedConfiguration(link, shown))
        return fail(kUnreachable, "Failed to read the AED settings from the Data-Cell");
    if (!set) {
        const auto onOff = [](bool on) { return on ? "on" : "off"; };
        std::cout << "volume\t" << volumeName(shown.volume) << "\nrecording\t" << onOff(shown.recording)
                  << "\nself-test\t" << onOff(shown.selfTest) << "\nmetronome\t" << onOff(shown.metronome)
                  << "\nbacklight\t" << shown.backlight << "\ncapacity\t";
        if (shown.rechargeable) std::cout << '-';
        else if (shown.capacity < 0 || shown.capacity > static_cast<int>(DataCellLink::kCapacity)) std::cout << "unknown";
        else std::cout << shown.capacity / kPercentUnit << '%';
        std::cout << "\nrechargeable\t" << (shown.rechargeable ? "yes" : "no") << '\n';
        return kOk;
    }
    AedConfiguration chosen = shown;
    for (const auto& [name, value] :
         parseSettings(operands, {"volume", "recording", "self-test", "metronome", "backlight"})) {
        if (name == "volume") chosen.volume = parseVolume(value);
        else if (name == "recording") chosen.recording = parseOnOff(name, value);
        else if (name == "self-test") chosen.selfTest = parseOnOff(name, value);
        else if (name == "metronome") chosen.metronome = parseOnOff(name, value);
        else
            chosen.backlight = value == "always" ? AedConfiguration::kBacklightAlwaysOn
                                                 : static_cast<int>(parseNumber(value, "backlight", 0,
                                                                                AedConfiguration::kBacklightAlwaysOn));
    }
    // As the window's OK: nothing changed, nothing asked and nothing written.
    if (chosen.sameChoices(shown)) {
        std::cout << "unchanged\n";
        return kOk;
    }
    if (const int status = checkProgramPassword(passwordStdin)) return status;
    switch (writeAedConfiguration(link, chosen)) {
    case AedWrite::Written: break;
    case AedWrite::SettingRefused: return fail(kRefused, "the Data-Cell did not take every setting");
    case AedWrite::TransferFailed: return fail(kUnreachable, "Failed to write the AED settings to the Data-Cell");
    }
    std::cout << "written\n";
    return kOk;
}

int erase(DataCellLink& link, const CardIncidentSource& source, const EraseGate& gate) {
    RecordsIndex index;
    if (const int status = passEraseGate(gate, countNotDownloaded(source.incidents(), index), "AED")) return status;
    std::cerr << "velyra-cli: Erasing now...\n";
    if (!eraseDataCellEvents(link))
        return fail(kUnreachable, "Erase Status: A problem occurred during erase. Check all connections and try again");
    std::cout << "erased\n";
    std::cerr << "Erase Status: Events Successfully Erased\n";
    return kOk;
}

} // namespace

int runDataCell(const Args& input) {
    Args args = input;
    if (const int status = helpStatus(args, kHelp); status >= 0) return status;
    const std::string verb = takeVerb(args);
    std::string transport;
    const bool emulated = takeOption(args, "--emulate", transport, "usb or parallel");
    long long clockOffset = 0;
    if (takeNumber(args, "--clock-offset", -kMaxClockOffset, kMaxClockOffset, clockOffset) && !emulated)
        return fail(kUsage, "--clock-offset goes with --emulate");
    const bool save = takeFlag(args, "--save");
    PatientFields patient;
    const bool patientGiven = takePatientFields(args, patient);
    if (patientGiven && !save) return fail(kUsage, "patient fields go with --save");
    const bool set = takeFlag(args, "--set");
    const EraseGate gate = takeEraseGate(args);
    const std::vector<std::string> verbs = {"info", "list", "read", "analyse", "clock", "config", "erase"};
    if (std::find(verbs.begin(), verbs.end(), verb) == verbs.end() || (save && verb != "read")) {
        std::cerr << kHelp;
        return fail(kUsage, "unknown verb or option for datacell " + verb);
    }
    if (set && verb != "clock" && verb != "config")
        return fail(kUsage, "--set goes with datacell clock and datacell config");
    if (gate.passwordStdin && verb != "erase" && verb != "config")
        return fail(kUsage, "--password-stdin goes with datacell erase and datacell config");
    if ((gate.force || gate.yes) && verb != "erase") return fail(kUsage, "--force and --yes go with datacell erase");
    const bool json = takeJson(args);
    if (json && verb != "list" && verb != "analyse")
        return fail(kUsage, "--json goes with datacell analyse and datacell list");
    // The catalogue names the events; the emulated Data-Cell's incidents are built with it.
    std::unique_ptr<EventCatalogue> catalogue;
    const bool needsCatalogue = emulated || verb == "list" || verb == "read" || verb == "analyse" || verb == "erase";
    if (needsCatalogue) {
        catalogue = takeCatalogue(args);
        if (!catalogue) return kUnreadable;
    } else {
        bool failed = false;
        catalogue = takeOptionalCatalogue(args, failed);
        if (failed) return kUnreadable;
    }
    refuseUnknownOptions(args);
    const std::size_t operands = verb == "read" || verb == "analyse" ? 1 : 0;
    if (verb == "config" && set ? args.empty() : args.size() != operands) {
        std::cerr << kHelp;
        return fail(kUsage, "datacell " + verb + (operands ? " takes one argument" : " takes no argument"));
    }
    // The per-entry sector lines of a list build would drown the output.
    wxLog::SetLogLevel(wxLOG_Warning);

    Cell cell;
    if (emulated)
        if (const int status = emulate(transport, clockOffset, *catalogue, cell)) return status;
    cell.link = std::make_unique<DataCellLink>();
    if (!cell.link->open(nullptr, true)) return fail(kUnreachable, "no Data-Cell answers; check all connections");
    DataCellLink& link = *cell.link;
    if (verb == "info") return info(link);
    if (verb == "clock") return clock(link, set);
    if (verb == "config") return config(link, args, set, gate.passwordStdin);

    CardIncidentSource source(*catalogue);
    source.setDevice(&link);
    SilentProgress silent;
    const int rc = source.buildFromDataCell(silent);
    if (rc == CardIncidentSource::kNoIncidents) {
        if (verb == "read" || verb == "analyse") return fail(kNotFound, "no incident at " + args[0]);
        if (verb == "erase") return erase(link, source, gate);
        if (json) printJsonList({});
        return kOk;
    }
    if (rc != 0) return fail(kUnreachable, "cannot list the Data-Cell's incidents (" + std::to_string(rc) + ")");
    if (verb == "erase") return erase(link, source, gate);
    if (verb == "analyse") return read(source, *catalogue, args[0], nullptr, &json);
    return verb == "list" ? list(source, json) : read(source, *catalogue, args[0], save ? &patient : nullptr);
}

} // namespace velyra::cli
