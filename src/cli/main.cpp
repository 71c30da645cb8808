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
#include "cli/TerminalText.h"
#include "cli/SynthCommand.h"
#include "cli/ZuzCommand.h"
#include "devices/ConsoleLines.h"
#include "storage/ProgramTempFolder.h"

#include <wx/filefn.h>
#include <wx/init.h>
#include <wx/log.h>

#include <iostream>
#include <new>
#include <string>
#include <utility>

namespace {

const char kHelp[] =
    "usage: velyra-cli [--workdir DIR] GROUP VERB [ARGS] [OPTIONS]\n"
    "       velyra-cli help [GROUP]\n"
    "       velyra-cli --version\n"
    "groups:\n"
    "  card list|read|analyse|config|make DIR  the HXU memory card in a folder\n"
    "  catalogue FILE [--code N | --mnemonic NAME | --sub TABLE N]\n"
    "  datacell info|list|read|analyse|clock|config|erase [--emulate usb|parallel]\n"
    "                                      the Data-Cell in the RXU reader\n"
    "  events FILE [--raw]                 event list of an event file\n"
    "  format-ecg IN.u8 OUT.sig            raw ECG to the display cache\n"
    "  records list|show|analyse|export|export-edf|export-wfdb|export-csv|export-json|report|\n"
    "          import|delete|save|types|add-type\n"
    "                                      the saved records of the repository\n"
    "  shared init|push|pull|list|review|audit|grant [--server CONNINFO]\n"
    "                                      the shared case repository\n"
    "  synth OUTPREFIX [OPTIONS]           a synthetic incident as raw files (--truth FILE: its review truth)\n"
    "  zuz info|list|read|analyse|dump|clock|config|test|erase [--emulate]  the ZUZ over its adapter\n"
    "Files named on the command line are relative to the shell's folder; the working folder\n"
    "(--workdir, default the current one) holds the program's own files (Repository, the\n"
    "records index, ZelOptions, memory images). Results go to standard output, every message\n"
    "to standard error. Positions in listings count from 1, as the program's lists number incidents.\n"
    "--json on card list, zuz list, datacell list, records list, show and types, and on every\n"
    "analyse verb, prints JSON.\n"
    "Exit status: 0 success, 1 not found, 2 usage, 3 input file missing or unreadable (or an\n"
    "output not written), 4 device not reachable, 5 refused (password, unconfirmed or unsaved\n"
    "incidents, a record refused).\n"
    "Files and folders it creates are its user's alone (0600, 0700) unless the folder they are\n"
    "made in is shared with a group on purpose (set-group-ID, as 'chmod 2770 DIR'); it never\n"
    "writes through a link found where a file of its own belongs.\n"
    "Run 'velyra-cli help GROUP' for a group's verbs and options.\n";

} // namespace

namespace {

using Runner = int (*)(const velyra::cli::Args&);

Runner groupRunner(const std::string& group) {
    using namespace velyra::cli;
    static const std::pair<const char*, Runner> groups[] = {
        {"card", runCard},     {"catalogue", runCatalogue}, {"datacell", runDataCell}, {"events", runEvents},
        {"format-ecg", runFormatEcg}, {"records", runRecords}, {"shared", runShared},     {"synth", runSynth},
        {"zuz", runZuz},
    };
    for (const auto& [name, runner] : groups)
        if (group == name) return runner;
    return nullptr;
}

int run(velyra::cli::Args& args) {
    using namespace velyra::cli;
    rememberShellFolder();
    std::string dir;
    // Each --workdir is named relative to the shell's folder, as every other path.
    while (!args.empty() && (args[0] == "--workdir" || args[0].rfind("--workdir=", 0) == 0)) {
        takeOption(args, "--workdir", dir);
        const std::string folder = shellPath(dir);
        if (!wxDirExists(wxString::FromUTF8(folder.c_str()))) return fail(kUnreadable, "no folder " + dir);
        if (!wxSetWorkingDirectory(wxString::FromUTF8(folder.c_str())))
            return fail(kUnreadable, "cannot enter " + dir);
    }

    if (!args.empty() && args[0] == "--version") {
        std::cout << "velyra-cli " VELYRA_VERSION "\n";
        return kOk;
    }
    velyra::ClearStaleProgramTempFolders();
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        (args.empty() ? std::cerr : std::cout) << kHelp;
        return args.empty() ? kUsage : kOk;
    }
    if (args[0] == "help") {
        if (args.size() == 1) {
            std::cout << kHelp;
            return kOk;
        }
        const Runner runner = groupRunner(args[1]);
        if (!runner || args.size() > 2) return fail(kUsage, "help takes one of the groups: " + args[1] + " is none");
        return runner(Args{"--help"});
    }
    const std::string group = args[0];
    args.erase(args.begin());
    if (const Runner runner = groupRunner(group)) return runner(args);
    std::cerr << kHelp;
    return fail(kUsage, "unknown group " + group);
}

// Log lines quote names from archives, records and devices: shown escaped as every other output.
class TerminalLog : public wxLogStderr {
protected:
    void DoLogText(const wxString& message) override {
        const wxScopedCharBuffer utf8 = message.utf8_str();
        wxLogStderr::DoLogText(wxString::FromUTF8(velyra::cli::terminalLines(std::string(utf8.data(), utf8.length()))));
    }
};

} // namespace

int main(int argc, char** argv) {
    using namespace velyra::cli;
    wxInitializer initializer;
    if (!initializer.IsOk()) return fail(kUnreadable, "cannot initialise");
    wxLog::SetLogLevel(wxLOG_Warning); // the program log's notes would clutter scripts
    delete wxLog::SetActiveTarget(new TerminalLog);
    // Standard output carries results only; the device links' console lines are diagnostics.
    velyra::setConsoleStream(stderr);

    Args args(argv + 1, argv + argc);
    try {
        return run(args);
    } catch (const UsageError& e) {
        return fail(kUsage, e.what());
    } catch (const std::bad_alloc&) {
        return fail(kUnreadable, "out of memory");
    } catch (const std::exception& e) {
        return fail(kUnreadable, std::string("internal error: ") + e.what());
    } catch (...) {
        return fail(kUnreadable, "internal error");
    }
}
