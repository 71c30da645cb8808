#include "cli/CatalogueCommand.h"

#include "events/EventCatalogue.h"

#include <cerrno>
#include <cstdlib>
#include <iostream>

namespace velyra::cli {
namespace {

const char kHelp[] =
    "usage: velyra-cli catalogue FILE [LOOKUP]\n"
    "Loads an event-code catalogue and prints \"revision<TAB>R\" and \"entries<TAB>N\",\n"
    "or the entry one lookup finds (exit 1 when none):\n"
    "  --code N          the first event entry with code N\n"
    "  --mnemonic NAME   the first entry of either kind named NAME\n"
    "  --sub TABLE N     the first entry with sub-code N in table TABLE\n"
    "An entry prints as one line of tab-separated fields:\n"
    "  kind(event|sub) table code mnemonic param(none|int|bool|long|table)\n"
    "  column5(true|false) listed(true|false) text short-text column9(true|-|false) style\n";

bool parseInt(const std::string& text, int& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE) return false;
    value = static_cast<int>(v);
    return true;
}

const char* paramKindName(EventCodeEntry::ParamKind kind) {
    switch (kind) {
    case EventCodeEntry::ParamKind::None: return "none";
    case EventCodeEntry::ParamKind::Int: return "int";
    case EventCodeEntry::ParamKind::Bool: return "bool";
    case EventCodeEntry::ParamKind::Long: return "long";
    case EventCodeEntry::ParamKind::Table: return "table";
    }
    return "none";
}

const char* triStateName(EventCodeEntry::TriState value) {
    switch (value) {
    case EventCodeEntry::TriState::Yes: return "true";
    case EventCodeEntry::TriState::Unset: return "-";
    case EventCodeEntry::TriState::No: return "false";
    }
    return "false";
}

void printEntry(const EventCodeEntry& e) {
    std::cout << (e.isEvent() ? "event" : "sub") << '\t' << e.tableName() << '\t' << e.code() << '\t'
              << e.mnemonic() << '\t' << paramKindName(e.paramKind()) << '\t'
              << (e.column5() ? "true" : "false") << '\t' << (e.listed() ? "true" : "false") << '\t'
              << e.text() << '\t' << e.shortText() << '\t' << triStateName(e.column9()) << '\t'
              << e.style() << '\n';
}

} // namespace

int runCatalogue(const Args& args) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::cout << kHelp;
        return args.empty() ? kUsage : kOk;
    }
    const std::string& file = args[0];
    const EventCatalogue catalogue(file);
    if (!catalogue.isLoaded()) return fail(kFailure, "cannot read catalogue " + file);

    if (args.size() == 1) {
        std::cout << "revision\t" << catalogue.revision() << "\nentries\t" << catalogue.entryCount() << '\n';
        return kOk;
    }

    const EventCodeEntry* entry = nullptr;
    int number = 0;
    const std::string& lookup = args[1];
    if (lookup == "--code" && args.size() == 3 && parseInt(args[2], number)) {
        entry = catalogue.findEvent(number);
    } else if (lookup == "--mnemonic" && args.size() == 3) {
        entry = catalogue.findMnemonic(args[2]);
    } else if (lookup == "--sub" && args.size() == 4 && parseInt(args[3], number)) {
        entry = catalogue.findSubCode(args[2], number);
    } else {
        std::cerr << kHelp;
        return kUsage;
    }
    if (!entry) return fail(kNotFound, "no such entry");
    printEntry(*entry);
    return kOk;
}

} // namespace velyra::cli
