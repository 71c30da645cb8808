#include "cli/SynthCommand.h"

#include "events/EventCatalogue.h"
#include "events/IncidentInfo.h"
#include "analysis/CaseJson.h"
#include "simulation/SignalPlan.h"
#include "simulation/SyntheticTruth.h"
#include "simulation/SyntheticIncident.h"
#include "storage/SafeReplaceFile.h"

#include <fstream>
#include <iostream>
#include <locale>
#include <sstream>

namespace velyra::cli {
namespace {

const char kHelp[] =
    "usage: velyra-cli synth OUTPREFIX [--device aed|zuz|hxu]\n"
    "         [--scenario rescue|noshock|selftest|selftest-failed] [--serial S]\n"
    "         [--start \"YYYY-MM-DD HH:MM:SS\"] [--seed N] [--truth FILE]\n"
    "         [--compression-ohms X [--icg-noise-ohms Y]] [--catalogue FILE | --lang CODE]\n"
    "Builds a synthetic incident and writes OUTPREFIX.evt (10-byte records),\n"
    "OUTPREFIX.ecg and, where recorded, OUTPREFIX.icg (unsigned 8-bit, 170.66/s)\n"
    "and OUTPREFIX.voice (unsigned 8-bit, 4096/s). Prints the incident's name and sizes.\n"
    "--truth FILE also writes what a perfect review would find (the compressions placed,\n"
    "their metrics, the logged analyses and shocks, the rhythm drawn and its beats) as the\n"
    "JSON object of 'analyse --json', to measure the analysis against.\n"
    "--compression-ohms X draws the impedance as real recordings hold it, at 194 units an ohm:\n"
    "compressions of X ohms (0.1 to 10; from about 0.65 they clip the 8-bit channel),\n"
    "white noise of --icg-noise-ohms Y (0 to 1, default 0.05), breaths of 1 ohm, a slow\n"
    "respiration wave and baseline wander, and the pads off at the upper rail.\n";

bool writeBytes(const std::string& path, const void* data, std::size_t size) {
    SafeReplaceFile out(wxString::FromUTF8(path.c_str()));
    if (!out.problem().empty()) std::cerr << out.problem().utf8_str() << '\n';
    return out.write(data, size) && out.commit();
}

// "--name X" as a plain decimal (digits, an optional fraction) from min to max.
bool takeOhms(Args& args, const std::string& name, double min, double max, double& value) {
    std::string text;
    if (!takeOption(args, name, text)) return false;
    const std::size_t point = text.find('.');
    const bool plain = !text.empty() && text.size() <= 12 && text.front() != '.' && text.back() != '.' &&
                       text.find_first_not_of("0123456789.") == std::string::npos &&
                       (point == std::string::npos || text.find('.', point + 1) == std::string::npos);
    if (!plain) throw UsageError("invalid number '" + text + "' for " + name);
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    in >> value;
    if (value < min || value > max) {
        std::ostringstream range;
        range.imbue(std::locale::classic());
        range << name << " must be from " << min << " to " << max;
        throw UsageError(range.str());
    }
    return true;
}

} // namespace

int runSynth(const Args& input) {
    Args args = input;
    if (const int status = helpStatus(args, kHelp); status >= 0) return status;
    std::string device = "aed", scenarioName = "rescue", serial = "12345678", start = "2026-03-01 14:30:05";
    takeOption(args, "--device", device);
    takeOption(args, "--scenario", scenarioName);
    takeOption(args, "--serial", serial);
    takeOption(args, "--start", start);
    long long seed = 0;
    const bool seeded = takeNumber(args, "--seed", 0, 4294967295LL, seed);
    std::string truthFile;
    const bool truthWanted = takeOption(args, "--truth", truthFile);
    double compressionOhms = 0, noiseOhms = 0.05;
    const bool recordedScale = takeOhms(args, "--compression-ohms", 0.1, 10.0, compressionOhms);
    if (takeOhms(args, "--icg-noise-ohms", 0.0, 1.0, noiseOhms) && !recordedScale)
        throw UsageError("--icg-noise-ohms goes with --compression-ohms");
    const auto catalogue = takeCatalogue(args);
    if (!catalogue) return kUnreadable;
    refuseUnknownOptions(args);
    if (args.size() != 1) {
        std::cerr << kHelp;
        return fail(kUsage, "synth takes OUTPREFIX only");
    }

    sim::DeviceKind kind;
    if (device == "aed") kind = sim::DeviceKind::Aed;
    else if (device == "zuz") kind = sim::DeviceKind::Zuz;
    else if (device == "hxu") kind = sim::DeviceKind::Hxu;
    else return fail(kUsage, "unknown device " + device);

    wxDateTime when;
    wxString::const_iterator end;
    const wxString startText = wxString::FromUTF8(start.c_str());
    if (!when.ParseFormat(startText, "%Y-%m-%d %H:%M:%S", &end) || end != startText.end())
        return fail(kUsage, "--start wants \"YYYY-MM-DD HH:MM:SS\"");

    sim::Scenario scenario;
    if (scenarioName == "rescue") scenario = sim::typicalRescue(kind, serial, when);
    else if (scenarioName == "noshock") scenario = sim::noShockRescue(kind, serial, when);
    else if (scenarioName == "selftest") scenario = sim::selfTestStart(kind, serial, when, true);
    else if (scenarioName == "selftest-failed") scenario = sim::selfTestStart(kind, serial, when, false);
    else return fail(kUsage, "unknown scenario " + scenarioName);
    if (seeded) scenario.seed = static_cast<unsigned>(seed);
    if (recordedScale) scenario.icg = sim::recordedStyle(compressionOhms, noiseOhms);

    sim::SyntheticIncident incident;
    sim::SignalPlan plan;
    std::string error;
    if (!sim::buildIncident(*catalogue, scenario, incident, &error, &plan)) return fail(kUnreadable, error);

    std::vector<uint8_t> events(incident.events.size() * RawEvent::kSize);
    for (std::size_t i = 0; i < incident.events.size(); ++i) incident.events[i].toBytes(events.data() + i * RawEvent::kSize);
    const std::string prefix = shellPath(args[0]);
    bool ok = writeBytes(prefix + ".evt", events.data(), events.size()) &&
              writeBytes(prefix + ".ecg", incident.ecg.data(), incident.ecg.size());
    if (ok && !incident.icg.empty()) ok = writeBytes(prefix + ".icg", incident.icg.data(), incident.icg.size());
    if (ok && !incident.voice.empty()) ok = writeBytes(prefix + ".voice", incident.voice.data(), incident.voice.size());
    if (!ok) return fail(kUnreadable, "cannot write " + prefix + ".*");

    IncidentInfo info(0, 1, kind == sim::DeviceKind::Zuz ? -1 : 2);
    info.setIsHxu(kind == sim::DeviceKind::Hxu);
    info.setSerial(wxString::FromUTF8(serial.c_str()));
    info.setStartTime(when);
    if (truthWanted) {
        const std::string json = analysis::caseJson(
            sim::syntheticTruth(*catalogue, incident, plan, scenario.seed, std::string(info.name().utf8_str()))) + "\n";
        if (!writeBytes(shellPath(truthFile), json.data(), json.size()))
            return fail(kUnreadable, "cannot write " + truthFile);
    }
    std::cout << "name\t" << info.name() << "\nevents\t" << incident.events.size() << "\necg\t" << incident.ecg.size()
              << "\nicg\t" << incident.icg.size() << "\nvoice\t" << incident.voice.size() << '\n';
    return kOk;
}

} // namespace velyra::cli
