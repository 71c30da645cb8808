#include "cli/DataCellCommand.h"

#include "cli/IncidentVerbs.h"

#include "devices/Clock.h"
#include "devices/datacell/DataCellLink.h"
#include "devices/datacell/DataCellSettings.h"
#include "download/CardIncidentSource.h"
#include "events/EcgDisplayCache.h"
#include "events/EventCatalogue.h"
#include "events/EventTimeText.h"
#include "events/Incident.h"
#include "simulation/DataCellEmulator.h"
#include "wxUtility/ProgressReporter.h"

#include <wx/log.h>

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
    "  list            its incidents: position, name, start, duration (s),\n"
    "                  kind (patient|selftest-passed|selftest-failed), event, ECG and voice sectors\n"
    "  read POSITION   one incident: name, event records, ECG and voice samples,\n"
    "                  then its event list (time, mnemonic, sub-mnemonic, label, style);\n"
    "                  --save with --type, --surname, --forename, --dob, --patient-id stores it\n"
    "  analyse POSITION [--json]\n"
    "                  the review of one incident from its event log (the Data-Cell records no\n"
    "                  impedance, so no compressions): analyses and shocks, times to pads on, first\n"
    "                  analysis and shock, CPR periods, the rhythm per 4 s and the beats;\n"
    "                  --json: one JSON object\n"
    "  --emulate       an emulated Data-Cell with three synthetic incidents in an emulated\n"
    "                  RXU on USB or on the parallel port, instead of the reader\n";


struct Cell {
    std::unique_ptr<sim::DataCellEmulator> emulator;
    std::unique_ptr<sim::EmulatedRxu> rxu;
    std::unique_ptr<sim::EmulatedParallelPort> parallel;
    std::unique_ptr<DataCellLink> link;
};

int emulate(const std::string& transport, const EventCatalogue& catalogue, Cell& cell) {
    if (transport != "usb" && transport != "parallel") return fail(kUsage, "--emulate wants usb or parallel");
    cell.emulator = std::make_unique<sim::DataCellEmulator>(wxDateTime::Now());
    cell.emulator->runClockOn(systemClock());  // an emulated clock runs like a real one
    // No reader on USB makes the link take the parallel port, as with real hardware.
    cell.rxu = std::make_unique<sim::EmulatedRxu>(
        cell.emulator.get(), transport == "usb" ? std::vector<std::string>{"ZMT0000001"} : std::vector<std::string>{});
    cell.parallel = std::make_unique<sim::EmulatedParallelPort>(*cell.emulator);
    std::string error;
    if (!sim::buildDemoDataCell(catalogue, kEmulatedSerial, emulatedLastStart(), *cell.emulator, &error))
        return fail(kFailure, "cannot build the emulated Data-Cell: " + error);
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
    std::cout << "transport\t" << (link.isParallel() ? "parallel" : "usb") << "\nbattery serial\t" << serial
              << "\nclock\t" << localTimeText(link.readClock()) << "\nusage counter\t" << link.readUsageCounter()
              << "\nremaining capacity\t" << (capacityKnown ? std::to_string(remaining) : std::string("unknown"))
              << "\nvolume\t" << volume << (volumeValid ? "" : " (stored value out of range)") << "\nrecording\t"
              << yesNo(recording) << "\nbacklight\t" << backlight
              << (backlightValid ? "" : " (stored value out of range)") << "\nmetronome\t" << yesNo(metronome)
              << "\nself test\t" << yesNo(selfTest) << "\nrechargeable\t" << yesNo(rechargeable) << '\n';
    return kOk;
}

int list(const CardIncidentSource& source) {
    for (std::size_t i = 0; i < source.incidents().size(); ++i) printListLine(i, source.incidents()[i], true);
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
    if (rc != 0) return fail(kFailure, "cannot read incident " + position + " (" + std::to_string(rc) + ")");
    if (analyseJson) return reportAnalysis(incident, *analyseJson);
    return reportReadIncident(incident, info, "voice", incident.voice().size(), patient);
}

} // namespace

int runDataCell(const Args& input) {
    Args args = input;
    if (const int status = helpStatus(args, kHelp); status >= 0) return status;
    const std::string verb = takeVerb(args);
    std::string transport;
    const bool emulated = takeOption(args, "--emulate", transport);
    const bool save = takeFlag(args, "--save");
    PatientFields patient;
    const bool patientGiven = takePatientFields(args, patient);
    if (patientGiven && !save) return fail(kUsage, "patient fields go with --save");
    const bool json = takeFlag(args, "--json");
    if (json && verb != "analyse") return fail(kUsage, "--json goes with datacell analyse");
    if ((verb != "info" && verb != "list" && verb != "read" && verb != "analyse") || (save && verb != "read")) {
        std::cerr << kHelp;
        return fail(kUsage, "unknown verb or option for datacell " + verb);
    }
    std::unique_ptr<EventCatalogue> catalogue = takeCatalogue(args);
    if (!catalogue) return kFailure;
    const std::size_t operands = verb == "read" || verb == "analyse" ? 1 : 0;
    if (args.size() != operands) {
        std::cerr << kHelp;
        return fail(kUsage, "datacell " + verb + (operands ? " takes one argument" : " takes no argument"));
    }
    // The per-entry sector lines of a list build would drown the output.
    wxLog::SetLogLevel(wxLOG_Warning);

    Cell cell;
    if (emulated)
        if (const int status = emulate(transport, *catalogue, cell)) return status;
    cell.link = std::make_unique<DataCellLink>();
    if (!cell.link->open(nullptr, true)) return fail(kNotFound, "no Data-Cell answers; check all connections");
    DataCellLink& link = *cell.link;
    if (verb == "info") return info(link);

    CardIncidentSource source(*catalogue);
    source.setDevice(&link);
    SilentProgress silent;
    const int rc = source.buildFromDataCell(silent);
    if (rc == CardIncidentSource::kNoIncidents) return verb == "list" ? kOk : fail(kNotFound, "no incident at " + args[0]);
    if (rc != 0) return fail(kFailure, "cannot list the Data-Cell's incidents (" + std::to_string(rc) + ")");
    if (verb == "analyse") return read(source, *catalogue, args[0], nullptr, &json);
    return verb == "list" ? list(source) : read(source, *catalogue, args[0], save ? &patient : nullptr);
}

} // namespace velyra::cli
