// velyra-cli: the program's device and record operations for service staff
// and scripts, on the same core code as the windowed program.
#include "cli/CardCommand.h"
#include "cli/CatalogueCommand.h"
#include "cli/CliCommon.h"
#include "cli/DataCellCommand.h"
#include "cli/EventsCommand.h"
#include "cli/FormatEcgCommand.h"
#include "cli/RecordsCommand.h"
#include "cli/SharedCommand.h"
#include "cli/SynthCommand.h"
#include "cli/ZuzCommand.h"
#include "storage/ProgramTempFolder.h"

#include <wx/filefn.h>
#include <wx/init.h>
#include <wx/log.h>

#include <iostream>
#include <string>

namespace {

const char kHelp[] =
    "usage: velyra-cli [--workdir DIR] GROUP VERB [ARGS] [OPTIONS]\n"
    "       velyra-cli --version\n"
    "groups:\n"
    "  card list|read|analyse|config|make DIR  the HXU memory card in a folder\n"
    "  catalogue FILE [--code N | --mnemonic NAME | --sub TABLE N]\n"
    "  datacell info|list|read N|analyse N [--emulate usb|parallel]  the Data-Cell in the RXU reader\n"
    "  events FILE [--raw]                 event list of an event file\n"
    "  format-ecg IN.u8 OUT.sig            raw ECG to the display cache\n"
    "  records list|show|analyse|export|import|delete|save  the saved records of the repository\n"
    "  shared init|push|pull|list|review|audit|grant [--server CONNINFO]  the shared case repository\n"
    "  synth OUTPREFIX [OPTIONS]           a synthetic incident as raw files (--truth FILE: its review truth)\n"
    "  zuz info|list|read N|analyse N|dump FILE [--emulate]  the ZUZ over its adapter\n"
    "Run 'velyra-cli GROUP --help' for a group's verbs and options.\n";

} // namespace

int main(int argc, char** argv) {
    using namespace velyra::cli;
    wxInitializer initializer;
    if (!initializer.IsOk()) return fail(kFailure, "cannot initialise");
    wxLog::SetLogLevel(wxLOG_Warning); // the program log's notes would clutter scripts

    Args args(argv + 1, argv + argc);
    while (!args.empty() && args[0].rfind("--workdir", 0) == 0) {
        std::string dir;
        if (args[0] == "--workdir" && args.size() >= 2) {
            dir = args[1];
            args.erase(args.begin(), args.begin() + 2);
        } else if (args[0].rfind("--workdir=", 0) == 0) {
            dir = args[0].substr(10);
            args.erase(args.begin());
        } else {
            return fail(kUsage, "--workdir needs a folder");
        }
        if (!wxSetWorkingDirectory(wxString::FromUTF8(dir))) return fail(kFailure, "cannot enter " + dir);
    }

    if (!args.empty() && args[0] == "--version") {
        std::cout << "velyra-cli " VELYRA_VERSION "\n";
        return kOk;
    }
    velyra::ClearStaleProgramTempFolders();
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::cout << kHelp;
        return args.empty() ? kUsage : kOk;
    }
    const std::string group = args[0];
    args.erase(args.begin());
    if (group == "card") return runCard(args);
    if (group == "catalogue") return runCatalogue(args);
    if (group == "datacell") return runDataCell(args);
    if (group == "events") return runEvents(args);
    if (group == "format-ecg") return runFormatEcg(args);
    if (group == "records") return runRecords(args);
    if (group == "shared") return runShared(args);
    if (group == "synth") return runSynth(args);
    if (group == "zuz") return runZuz(args);
    std::cerr << kHelp;
    return fail(kUsage, "unknown group " + group);
}
