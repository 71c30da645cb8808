#include "cli/ServiceVerbs.h"

#include "cli/Confirmation.h"
#include "cli/IncidentVerbs.h"

#include <algorithm>
#include <iostream>

namespace velyra::cli {

void printClock(const wxDateTime& device, const wxDateTime& computer) {
    std::cout << "device\t" << localTimeText(device) << "\ncomputer\t" << localTimeText(computer)
              << "\ndifference\t";
    if (device.IsValid() && computer.IsValid())
        std::cout << (device.GetValue() - computer.GetValue()).ToLong() / 1000;
    else
        std::cout << '-';
    std::cout << '\n';
}

Settings parseSettings(const Args& operands, const std::vector<std::string>& names) {
    Settings settings;
    for (const std::string& operand : operands) {
        const std::size_t equals = operand.find('=');
        if (equals == std::string::npos || equals == 0) throw UsageError("--set wants NAME=VALUE, not " + operand);
        const std::string name = operand.substr(0, equals);
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            std::string known;
            for (const std::string& n : names) known += (known.empty() ? "" : " ") + n;
            throw UsageError("unknown setting " + name + " (one of: " + known + ")");
        }
        for (const auto& given : settings)
            if (given.first == name) throw UsageError("setting " + name + " given twice");
        settings.emplace_back(name, operand.substr(equals + 1));
    }
    if (settings.empty()) throw UsageError("--set wants NAME=VALUE...");
    return settings;
}

bool parseOnOff(const std::string& name, const std::string& value) {
    if (value == "on" || value == "yes") return true;
    if (value == "off" || value == "no") return false;
    throw UsageError("invalid value '" + value + "' for " + name + " (on or off)");
}

namespace {
const char* const kVolumes[] = {"low", "med", "high", "max"};
} // namespace

int parseVolume(const std::string& value) {
    for (int i = 0; i < 4; ++i)
        if (value == kVolumes[i]) return i + 1;
    throw UsageError("invalid value '" + value + "' for volume (low, med, high or max)");
}

const char* volumeName(int volume) { return volume >= 1 && volume <= 4 ? kVolumes[volume - 1] : "-"; }

EraseGate takeEraseGate(Args& args) {
    EraseGate gate;
    gate.passwordStdin = takeFlag(args, "--password-stdin");
    gate.yes = takeFlag(args, "--yes");
    gate.force = takeFlag(args, "--force");
    return gate;
}

int passEraseGate(const EraseGate& gate, int notDownloaded, const std::string& device) {
    if (const int status = checkProgramPassword(gate.passwordStdin)) return status;
    const auto confirmed = [&gate](const std::string& question) {
        return gate.yes || confirmOnTerminal(question);
    };
    if (!confirmed("Please confirm that you wish to delete the record."))
        return fail(kRefused, "erase not confirmed (type yes on the terminal, or give --yes)");
    if (notDownloaded == 0) return kOk;
    const std::string count = notDownloaded == 1 ? "There is 1 event in the " + device +
                                                       " memory that has not been downloaded"
                                                 : "There are " + std::to_string(notDownloaded) + " events in the " +
                                                       device + " memory that have not been downloaded";
    if (!gate.force) return fail(kRefused, count + "; save them first (or --force)");
    if (!confirmed(count + ". Continue erase?")) return fail(kRefused, count + "; erase not confirmed");
    return kOk;
}

} // namespace velyra::cli
