#pragma once

// What the ZUZ's and the Data-Cell's service verbs (clock, config, erase) share.

#include "cli/CliCommon.h"

#include <wx/datetime.h>

#include <string>
#include <utility>
#include <vector>

namespace velyra::cli {

// "device", "computer" (local times; "-" when the device clock is not ready)
// and "difference" (device minus computer, whole seconds; "-" when unknown).
void printClock(const wxDateTime& device, const wxDateTime& computer);

// The NAME=VALUE operands of "config --set", names checked against `names`.
using Settings = std::vector<std::pair<std::string, std::string>>;
Settings parseSettings(const Args& operands, const std::vector<std::string>& names);
// "on"/"off" (also "yes"/"no"); else a UsageError naming the setting.
bool parseOnOff(const std::string& name, const std::string& value);
// "low", "med", "high", "max" as the dialogs' volume 1 to 4; else a UsageError.
int parseVolume(const std::string& value);
const char* volumeName(int volume); // "-" outside 1 to 4

// The gate in front of an erase, in the window's order: the program's
// password, "Please confirm that you wish to delete the record", then the
// incidents not yet saved. Confirmations are typed on the terminal, or given
// with --yes; unsaved incidents refuse the erase unless --force.
struct EraseGate {
    bool passwordStdin = false, yes = false, force = false;
};
EraseGate takeEraseGate(Args& args);
// kOk to go on, else the exit status with the reason printed. `device` is
// "ZUZ" or "AED" as the window names it.
int passEraseGate(const EraseGate& gate, int notDownloaded, const std::string& device);

} // namespace velyra::cli
