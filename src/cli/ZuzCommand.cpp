#include "cli/ZuzCommand.h"

#include "cli/IncidentVerbs.h"

#include "devices/Clock.h"
#include "devices/zuz/PadLink.h"
#include "download/PadIncidentSource.h"
#include "events/EcgDisplayCache.h"
#include "events/EventCatalogue.h"
#include "events/EventTimeText.h"
#include "events/Incident.h"
#include "simulation/ZuzEmulator.h"
#include "wxUtility/ProgressReporter.h"

#include <fstream>
#include <iostream>
#include <memory>

namespace velyra::cli {
namespace {

const char kHelp[] =
    "usage: velyra-cli zuz VERB [ARGS] [--emulate [--firmware current|earlier|first]]\n"
    "                 [--catalogue FILE | --lang CODE]\n"
    "verbs:\n"
    "  info            serial, software version and clock (local time) of the ZUZ\n"
    "  list            its incidents: position, name, start, duration (s),\n"
    "                  kind (patient|selftest-passed|selftest-failed), event sectors, ECG sectors\n"
    "  read POSITION   one incident: name, event records, ECG and ICG samples,\n"
    "                  then its event list (time, mnemonic, sub-mnemonic, label, style)\n"
    "       --save [--type TYPE] [--surname S] [--forename F] [--dob DD/MM/YYYY] [--patient-id ID]\n"
    "                  also stores it in the repository as the program's Save does\n"
    "  analyse POSITION [--json]\n"
    "                  the resuscitation review of one incident: compressions from the impedance\n"
    "                  (count, compression fraction, rates, pauses), analyses and shocks with their\n"
    "                  pauses, the rhythm per 4 s and the beats; --json: one JSON object\n"
    "  dump FILE       the whole 1 MiB memory into FILE\n"
    "Reading the memory (list, read, dump) also leaves it in <serial>.bin in the\n"
    "working folder, as the program does.\n"
    "  --emulate       an emulated ZUZ with four synthetic incidents instead of the adapter;\n"
    "                  --firmware picks its dump form (current; earlier and first: the earlier)\n";


struct Zuz {
    std::unique_ptr<sim::ZuzEmulator> emulator;
    std::unique_ptr<PadLink> link;
};

// A connected link, or the exit status with the message printed.
int connect(bool emulate, const std::string& firmware, const EventCatalogue* catalogue, Zuz& zuz) {
    PadLinkSeams seams;
    if (emulate) {
        sim::ZuzFirmware kind;
        if (firmware == "current") kind = sim::ZuzFirmware::current();
        else if (firmware == "earlier") kind = sim::ZuzFirmware::earlier();
        else if (firmware == "first") kind = sim::ZuzFirmware::firstVersion();
        else return fail(kUsage, "unknown firmware " + firmware);
        zuz.emulator = std::make_unique<sim::ZuzEmulator>(systemClock(), kind);
        zuz.emulator->setSerial(kEmulatedSerial);
        std::string error;
        if (catalogue &&
            !sim::buildDemoZuzMemory(*catalogue, kEmulatedSerial, emulatedLastStart(), zuz.emulator->memory(), &error))
            return fail(kFailure, "cannot build the emulated memory: " + error);
        seams.ftdi = zuz.emulator.get();
    }
    zuz.link = std::make_unique<PadLink>(PadLink::kConnect, seams);
    if (zuz.link->openResult() == PadLink::kOpenFailed)
        return fail(kNotFound, std::string("no adapter \"") + PadLink::kDescription + "\" can be opened");
    if (!zuz.link->isConnected()) return fail(kFailure, "the ZUZ does not answer; check all connections");
    return kOk;
}

int list(PadIncidentSource& source) {
    for (std::size_t i = 0; i < source.incidents().size(); ++i) printListLine(i, source.incidents()[i], false);
    return kOk;
}

// read, or with analyse the review of the same incident.
int read(PadIncidentSource& source, const EventCatalogue& catalogue, const std::string& position,
         const PatientFields* patient, const bool* analyseJson = nullptr) {
    int index = -1;
    if (const int status = parsePosition(position, static_cast<int>(source.incidents().size()), index)) return status;

    const IncidentInfo& info = source.incidents()[index];
    Incident incident(catalogue, info.name());
    SilentProgress silent;
    const int rc = source.readFromPad(index, incident, silent);
    if (rc != 0) return fail(kFailure, "cannot read incident " + position + " (" + std::to_string(rc) + ")");
    if (analyseJson) return reportAnalysis(incident, *analyseJson);
    return reportReadIncident(incident, info, "icg", incident.icg().size(), patient);
}

int dump(PadLink& link, const std::string& file) {
    std::vector<uint8_t> image(PadDevice::kMemorySize);
    SilentProgress silent;
    if (!link.downloadMemory(image.data(), silent)) return fail(kFailure, "the memory dump broke off");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    if (!out.flush()) return fail(kFailure, "cannot write " + file);
    std::cout << "serial\t" << link.getSerialNumber() << "\nbytes\t" << image.size() << "\nfile\t" << file << '\n';
    return kOk;
}

} // namespace

int runZuz(const Args& input) {
    Args args = input;
    if (const int status = helpStatus(args, kHelp); status >= 0) return status;
    const std::string verb = takeVerb(args);
    const bool emulate = takeFlag(args, "--emulate");
    std::string firmware = "current";
    const bool firmwareGiven = takeOption(args, "--firmware", firmware);
    if (firmwareGiven && !emulate) return fail(kUsage, "--firmware goes with --emulate");
    const bool save = takeFlag(args, "--save");
    PatientFields patient;
    const bool patientGiven = takePatientFields(args, patient);
    if (patientGiven && !save) return fail(kUsage, "patient fields go with --save");
    const bool json = takeFlag(args, "--json");
    if (json && verb != "analyse") return fail(kUsage, "--json goes with zuz analyse");

    const std::size_t operands = verb == "read" || verb == "analyse" || verb == "dump" ? 1 : 0;
    if ((verb != "info" && verb != "list" && verb != "read" && verb != "analyse" && verb != "dump") ||
        (save && verb != "read")) {
        std::cerr << kHelp;
        return fail(kUsage, "unknown verb or option for zuz " + verb);
    }
    // Events are named through the catalogue; the emulator's incidents are built with it.
    std::unique_ptr<EventCatalogue> catalogue;
    if (emulate || verb == "list" || verb == "read" || verb == "analyse") {
        catalogue = takeCatalogue(args);
        if (!catalogue) return kFailure;
    } else {
        std::string unused;
        takeOption(args, "--catalogue", unused);
        takeOption(args, "--lang", unused);
    }
    if (args.size() != operands) {
        std::cerr << kHelp;
        return fail(kUsage, "zuz " + verb + (operands ? " takes one argument" : " takes no argument"));
    }

    Zuz zuz;
    if (const int status = connect(emulate, firmware, catalogue.get(), zuz)) return status;
    PadLink& link = *zuz.link;

    if (verb == "info") {
        PadLink::SoftwareVersion version{};
        wxDateTime clock;
        if (link.getSoftwareVersion(version) != zuz::kOk) return fail(kFailure, "cannot read the software version");
        if (link.readClock(clock) != zuz::kOk) return fail(kFailure, "cannot read the clock");
        std::cout << "serial\t" << link.getSerialNumber() << "\nsoftware\t" << int(version[0]) << '.'
                  << int(version[1]) << '.' << int(version[2]) << "\nclock\t" << localTimeText(clock) << '\n';
        return kOk;
    }
    if (verb == "dump") return dump(link, args[0]);

    PadIncidentSource source(*catalogue);
    source.setLink(&link);
    SilentProgress silent;
    const int rc = source.buildFromPad(silent);
    if (rc != 0) return fail(kFailure, "cannot list the ZUZ's incidents (" + std::to_string(rc) + ")");
    if (verb == "analyse") return read(source, *catalogue, args[0], nullptr, &json);
    return verb == "list" ? list(source) : read(source, *catalogue, args[0], save ? &patient : nullptr);
}

} // namespace velyra::cli
