#include "cli/CatalogueCommand.h"
#include "cli/TerminalText.h"

#include "events/EventCatalogue.h"

#include <limits>
#include <algorithm>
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
    std::cout << (e.isEvent() ? "event" : "sub") << '\t' << terminalText(e.tableName()) << '\t' << e.code() << '\t'
              << terminalText(e.mnemonic()) << '\t' << paramKindName(e.paramKind()) << '\t'
              << (e.column5() ? "true" : "false") << '\t' << (e.listed() ? "true" : "false") << '\t'
              << terminalText(e.text()) << '\t' << terminalText(e.shortText()) << '\t' << triStateName(e.column9()) << '\t'
              << e.style() << '\n';
}

} // namespace

int runCatalogue(const Args& input) {
    Args args = input;
    if (const int status = helpStatus(args, kHelp); status >= 0) return status;
    const std::string file = shellPath(takeVerb(args));
    if (file.rfind("--", 0) == 0 && !args.empty()) throw UsageError("catalogue takes FILE first");
    constexpr long long kIntMax = std::numeric_limits<int>::max(), kIntMin = std::numeric_limits<int>::min();
    std::string code, mnemonic, table;
    const bool byCode = takeOption(args, "--code", code);
    const bool byMnemonic = takeOption(args, "--mnemonic", mnemonic);
    const auto sub = std::find(args.begin(), args.end(), "--sub");
    const bool bySub = sub != args.end();
    std::string subCode;
    if (bySub) {
        if (args.end() - sub < 3) throw UsageError("--sub needs TABLE and N");
        table = *(sub + 1);
        subCode = *(sub + 2);
        args.erase(sub, sub + 3);
    }
    refuseUnknownOptions(args);
    if (!args.empty()) throw UsageError("unknown argument " + args[0]);
    if (int(byCode) + int(byMnemonic) + int(bySub) > 1) throw UsageError("one lookup at a time");
    const int number = byCode ? static_cast<int>(parseNumber(code, "--code", kIntMin, kIntMax))
                       : bySub ? static_cast<int>(parseNumber(subCode, "--sub", kIntMin, kIntMax))
                               : 0;

    const EventCatalogue catalogue(file);
    if (!catalogue.isLoaded()) return fail(kUnreadable, "cannot read catalogue " + file);
    if (!byCode && !byMnemonic && !bySub) {
        std::cout << "revision\t" << terminalText(catalogue.revision()) << "\nentries\t" << catalogue.entryCount() << '\n';
        return kOk;
    }
    const EventCodeEntry* entry = byCode       ? catalogue.findEvent(number)
                                  : byMnemonic ? catalogue.findMnemonic(mnemonic)
                                               : catalogue.findSubCode(table, number);
    if (!entry) return fail(kNotFound, "no such entry");
    printEntry(*entry);
    return kOk;
}

} // namespace velyra::cli
