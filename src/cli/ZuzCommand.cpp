#include "cli/ZuzCommand.h"
#include "cli/TerminalText.h"

#include "cli/Confirmation.h"
#include "cli/IncidentVerbs.h"
#include "cli/ServiceVerbs.h"
#include "cli/ZuzTests.h"

#include "devices/Clock.h"
#include "devices/DeviceClock.h"
#include "devices/zuz/PadConfiguration.h"
#include "devices/zuz/PadLink.h"
#include "download/PadIncidentSource.h"
#include "events/EcgDisplayCache.h"
#include "events/EventCatalogue.h"
#include "events/EventTimeText.h"
#include "events/Incident.h"
#include "simulation/ZuzEmulator.h"
#include "storage/RecordsIndex.h"
#include "storage/SafeReplaceFile.h"
#include "storage/UnsavedIncidents.h"
#include "wxUtility/ProgressReporter.h"

#include <algorithm>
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
    "  list [--json]   its incidents: position (from 1, as the program's list numbers them), name,\n"
    "                  start, duration (s), kind (patient|selftest-passed|selftest-failed),\n"
    "                  event sectors, ECG sectors; --json: an array of objects with the keys position, name,\n"
    "                  start, duration, kind, eventSectors, ecgSectors ([first, last])\n"
    "  read POSITION   one incident: name, event records, ECG and ICG samples,\n"
    "                  then its event list (time, mnemonic, sub-mnemonic, label, style)\n"
    "       --save [--type TYPE] [--surname S] [--forename F] [--dob DD/MM/YYYY] [--patient-id ID]\n"
    "                  also stores it in the repository as the program's Save does\n"
    "  analyse POSITION [--json]\n"
    "                  the resuscitation review of one incident: compressions from the impedance\n"
    "                  (count, compression fraction, rates, pauses), analyses and shocks with their\n"
    "                  pauses, the rhythm per 4 s and the beats; --json: one JSON object\n"
    "  dump FILE       the whole 1 MiB memory into FILE\n"
    "  clock [--set]   device time, computer time (local) and their difference (s, device minus\n"
    "                  computer); --set first sets the ZUZ to the computer's time (Synchronize)\n"
    "  config [--set NAME=VALUE... [--password-stdin]]\n"
    "                  the configuration window's values: software, volume, metronome,\n"
    "                  language (number and name), energies, and one language-choice line per\n"
    "                  language the ZUZ can speak; --set changes volume=low|med|high|max,\n"
    "                  metronome=on|off, language=NUMBER: only when something changes, and then\n"
    "                  after the program's password, as the window does\n"
    "  test [POSITION] [--yes]\n"
    "                  without POSITION the diagnostic tests: position (from 1), name,\n"
    "                  description, who is needed (none|human);\n"
    "                  with it, runs that test and prints the window's outcome; tests that\n"
    "                  need someone at the ZUZ are refused; --yes answers the charge-up\n"
    "                  test's warning\n"
    "  erase [--password-stdin] [--yes] [--force]\n"
    "                  erases the ZUZ's memory after the program's password and a typed\n"
    "                  confirmation (--yes: none); refused while a patient incident is not\n"
    "                  saved in the records, unless --force (confirmed again)\n"
    "Reading the memory (list, read, dump, erase) also leaves it in <serial>.bin in the\n"
    "working folder, as the program does.\n"
    "  --emulate       an emulated ZUZ with four synthetic incidents instead of the adapter;\n"
    "                  --firmware picks its dump form (current; earlier and first: the earlier);\n"
    "                  --clock-offset S starts its clock S seconds off the computer's\n"
    "The password is asked on the terminal, or read from standard input's first line\n"
    "with --password-stdin.\n";

struct Zuz {
    std::unique_ptr<sim::ZuzEmulator> emulator;
    std::unique_ptr<PadLink> link;
};

// A connected link, or the exit status with the message printed.
int connect(bool emulate, const std::string& firmware, long long clockOffset, const EventCatalogue* catalogue,
            Zuz& zuz) {
    PadLinkSeams seams;
    if (emulate) {
        sim::ZuzFirmware kind;
        if (firmware == "current") kind = sim::ZuzFirmware::current();
        else if (firmware == "earlier") kind = sim::ZuzFirmware::earlier();
        else if (firmware == "first") kind = sim::ZuzFirmware::firstVersion();
        else return fail(kUsage, "unknown firmware " + firmware);
        zuz.emulator = std::make_unique<sim::ZuzEmulator>(systemClock(), kind);
        zuz.emulator->setSerial(kEmulatedSerial);
        zuz.emulator->setUtcClock(wxDateTime::UNow() + wxTimeSpan::Seconds(clockOffset));
        std::string error;
        if (catalogue &&
            !sim::buildDemoZuzMemory(*catalogue, kEmulatedSerial, emulatedLastStart(), zuz.emulator->memory(), &error))
            return fail(kUnreadable, "cannot build the emulated memory: " + error);
        seams.ftdi = zuz.emulator.get();
    }
    zuz.link = std::make_unique<PadLink>(PadLink::kConnect, seams);
    if (zuz.link->openResult() == PadLink::kOpenFailed)
        return fail(kUnreachable, std::string("no adapter \"") + PadLink::kDescription + "\" can be opened");
    if (!zuz.link->isConnected()) return fail(kUnreachable, "the ZUZ does not answer; check all connections");
    return kOk;
}

int list(PadIncidentSource& source, bool json) {
    std::vector<std::string> objects;
    for (std::size_t i = 0; i < source.incidents().size(); ++i) {
        if (json) objects.push_back(jsonListEntry(i + 1, source.incidents()[i], false));
        else printListLine(i + 1, source.incidents()[i], false);
    }
    if (json) printJsonList(objects);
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
    if (rc != 0) return fail(kUnreachable, "cannot read incident " + position + " (" + std::to_string(rc) + ")");
    if (analyseJson) return reportAnalysis(incident, *analyseJson);
    return reportReadIncident(incident, info, "icg", incident.icg().size(), patient);
}

int dump(PadLink& link, const std::string& file) {
    std::vector<uint8_t> image(PadDevice::kMemorySize);
    SilentProgress silent;
    if (!link.downloadMemory(image.data(), silent)) return fail(kUnreachable, "the memory dump broke off");
    SafeReplaceFile out(wxString::FromUTF8(shellPath(file).c_str()));
    if (!out.write(image.data(), image.size()) || !out.commit())
        return fail(kFailure, out.problem().empty() ? "cannot write " + file : std::string(out.problem().utf8_str()));
    std::cout << "serial\t" << terminalText(link.getSerialNumber()) << "\nbytes\t" << image.size() << "\nfile\t" << file << '\n';
    return kOk;
}

int clock(PadLink& link, bool set) {
    if (set && !setDeviceTime(link, wxDateTime::Now())) return fail(kUnreachable, "cannot set the ZUZ's clock");
    wxDateTime device;
    if (!readDeviceTime(link, device)) return fail(kUnreachable, "cannot read the ZUZ's clock");
    printClock(device, wxDateTime::Now());
    return kOk;
}

int config(PadLink& link, const EventCatalogue* catalogue, const Args& operands, bool set, bool passwordStdin) {
    padconfig::Reading reading;
    switch (padconfig::readConfiguration(link, reading)) {
    case padconfig::ReadResult::Ok: break;
    case padconfig::ReadResult::NoVersion:
    case padconfig::ReadResult::NoSector:
    case padconfig::ReadResult::LanguageNotSet:
        return fail(kUnreachable, "cannot read the ZUZ's configuration; check all connections");
    case padconfig::ReadResult::IllegalLanguage:
        return fail(kRefused, "The language detected is illegal. Please contact your dealer for further information.");
    }
    padconfig::LanguageList languages;
    if (catalogue) languages = padconfig::languageList(*catalogue, reading.language);
    if (!languages.available)
        warn("Your current version of zeloptions.conf does not contain the language option for this device.");
    const int volume = padconfig::volumeSetting(reading.sector);
    const bool metronome = padconfig::metronomeOn(reading.sector);

    if (!set) {
        const auto energies = padconfig::energyTexts(reading.sector);
        std::cout << "software\t" << int(reading.version[0]) << '.' << int(reading.version[1]) << '.'
                  << int(reading.version[2]) << "\nvolume\t" << volumeName(volume) << "\nmetronome\t"
                  << (reading.legacy ? "-" : metronome ? "on" : "off") << "\nlanguage\t" << reading.language << '\t'
                  << (languages.selection >= 0 ? std::string(languages.labels[languages.selection].utf8_str())
                                               : std::string("Not available"))
                  << "\nenergies\t" << energies[0] << '\t' << energies[1] << '\t' << energies[2] << '\n';
        for (std::size_t i = 0; i < languages.labels.size(); ++i)
            std::cout << "language-choice\t" << languages.numbers[i] << '\t' << languages.labels[i].utf8_str() << '\n';
        return kOk;
    }

    int newVolume = volume, newLanguage = reading.language;
    bool newMetronome = metronome;
    for (const auto& [name, value] : parseSettings(operands, {"volume", "metronome", "language"})) {
        if (name == "volume") {
            newVolume = parseVolume(value);
        } else if (name == "metronome") {
            // The first firmware keeps no metronome setting: the window greys it out.
            if (reading.legacy) throw UsageError("this ZUZ's software has no metronome setting");
            newMetronome = parseOnOff(name, value);
        } else {
            if (!languages.available) throw UsageError("no language can be chosen: the catalogue has none for this ZUZ");
            newLanguage = static_cast<int>(parseNumber(value, "language", 1, 99));
            if (std::find(languages.numbers.begin(), languages.numbers.end(), newLanguage) == languages.numbers.end())
                throw UsageError("language " + value + " is not one of the language-choice lines of zuz config");
        }
    }
    // As the dialog's OK: nothing changed, nothing asked and nothing written.
    if (newVolume == volume && newMetronome == metronome && newLanguage == reading.language) {
        std::cout << "unchanged\n";
        return kOk;
    }
    if (const int status = checkProgramPassword(passwordStdin)) return status;
    if (!padconfig::writeConfiguration(link, reading.sector, reading.legacy, newVolume, newMetronome,
                                       languages.available ? newLanguage : 0))
        return fail(kUnreachable, "the ZUZ did not take the configuration; check all connections");
    std::cout << "written\n";
    return kOk;
}

int erase(PadLink& link, PadIncidentSource& source, const EraseGate& gate) {
    RecordsIndex index;
    if (const int status = passEraseGate(gate, countNotDownloaded(source.incidents(), index), "ZUZ")) return status;
    std::cerr << "velyra-cli: Erasing ZUZ memory\n";
    const int result = link.eraseMemory();
    if (result == zuz::kCommunicationFailed)
        return fail(kUnreachable, "The erase action was interrupted and is incomplete. It is important that the "
                                  "device is successfully erased before re-use. Please check connections and try "
                                  "again.");
    if (result != zuz::kOk)
        return fail(kUnreachable, "A device error occurred while erasing the memory. If this problem persists, "
                                  "device service may be required. DO NOT USE ZUZ UNTIL SUCCESSFULLY ERASED");
    std::cout << "erased\t" << terminalText(link.getSerialNumber()) << '\n';
    std::cerr << "Erase Status: Events successfully erased\n";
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
    long long clockOffset = 0;
    if (takeNumber(args, "--clock-offset", -kMaxClockOffset, kMaxClockOffset, clockOffset) && !emulate)
        return fail(kUsage, "--clock-offset goes with --emulate");
    const bool save = takeFlag(args, "--save");
    PatientFields patient;
    const bool patientGiven = takePatientFields(args, patient);
    if (patientGiven && !save) return fail(kUsage, "patient fields go with --save");
    const bool set = takeFlag(args, "--set");
    const EraseGate gate = takeEraseGate(args);
    const bool yes = gate.yes;

    const std::vector<std::string> verbs = {"info",  "list",   "read", "analyse", "dump",
                                            "clock", "config", "test", "erase"};
    if (std::find(verbs.begin(), verbs.end(), verb) == verbs.end() || (save && verb != "read")) {
        std::cerr << kHelp;
        return fail(kUsage, "unknown verb or option for zuz " + verb);
    }
    if (set && verb != "clock" && verb != "config") return fail(kUsage, "--set goes with zuz clock and zuz config");
    if (gate.passwordStdin && verb != "erase" && verb != "config")
        return fail(kUsage, "--password-stdin goes with zuz erase and zuz config");
    if (gate.force && verb != "erase") return fail(kUsage, "--force goes with zuz erase");
    if (yes && verb != "erase" && verb != "test") return fail(kUsage, "--yes goes with zuz erase and zuz test");
    const bool json = takeJson(args);
    if (json && verb != "list" && verb != "analyse") return fail(kUsage, "--json goes with zuz analyse and zuz list");
    // Events are named through the catalogue; the emulator's incidents are built with it.
    // Verbs that read no incident manage without one (an emulated ZUZ then holds none).
    std::unique_ptr<EventCatalogue> catalogue;
    if (verb == "list" || verb == "read" || verb == "analyse" || verb == "erase") {
        catalogue = takeCatalogue(args);
        if (!catalogue) return kUnreadable;
    } else {
        bool failed = false;
        catalogue = takeOptionalCatalogue(args, failed);
        if (failed) return kUnreadable;
    }
    refuseUnknownOptions(args);
    const std::size_t operands = verb == "read" || verb == "analyse" || verb == "dump" ? 1 : 0;
    const bool operandsFit = verb == "config" && set ? !args.empty()
                             : verb == "test"        ? args.size() <= 1
                                                     : args.size() == operands;
    if (!operandsFit) {
        std::cerr << kHelp;
        return fail(kUsage, "zuz " + verb + (operands ? " takes one argument" : " takes no argument"));
    }
    if (verb == "test" && args.empty()) return listTests();
    int testPosition = -1;
    if (verb == "test" && (testPosition = checkTestPosition(args[0])) < 0) return -testPosition;

    Zuz zuz;
    if (const int status = connect(emulate, firmware, clockOffset, catalogue.get(), zuz)) return status;
    PadLink& link = *zuz.link;

    if (verb == "info") {
        PadLink::SoftwareVersion version{};
        wxDateTime clock;
        if (link.getSoftwareVersion(version) != zuz::kOk) return fail(kUnreachable, "cannot read the software version");
        if (link.readClock(clock) != zuz::kOk) return fail(kUnreachable, "cannot read the clock");
        std::cout << "serial\t" << terminalText(link.getSerialNumber()) << "\nsoftware\t" << int(version[0]) << '.'
                  << int(version[1]) << '.' << int(version[2]) << "\nclock\t" << localTimeText(clock) << '\n';
        return kOk;
    }
    if (verb == "dump") return dump(link, args[0]);
    if (verb == "clock") return clock(link, set);
    if (verb == "config") return config(link, catalogue.get(), args, set, gate.passwordStdin);
    if (verb == "test") return runTest(link, testPosition, yes);

    PadIncidentSource source(*catalogue);
    source.setLink(&link);
    SilentProgress silent;
    // The list is built from the whole memory, which is kept in <serial>.bin first.
    const int rc = source.buildFromPad(silent);
    if (rc != 0) return fail(kUnreachable, "cannot list the ZUZ's incidents (" + std::to_string(rc) + ")");
    if (verb == "analyse") return read(source, *catalogue, args[0], nullptr, &json);
    if (verb == "erase") return erase(link, source, gate);
    return verb == "list" ? list(source, json) : read(source, *catalogue, args[0], save ? &patient : nullptr);
}

} // namespace velyra::cli
