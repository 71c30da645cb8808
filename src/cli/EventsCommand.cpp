#include "cli/EventsCommand.h"
#include "cli/TerminalText.h"

#include "cli/IncidentVerbs.h"

#include "events/EcgDisplayCache.h"
#include "events/EventCatalogue.h"
#include "events/EventTimeText.h"
#include "events/Incident.h"

#include <fstream>
#include <iostream>
#include <iterator>

namespace velyra::cli {
namespace {

const char kHelp[] =
    "usage: velyra-cli events FILE [--raw] [--catalogue FILE | --lang CODE]\n"
    "Reads an event file of 10-byte records and prints the incident's event list,\n"
    "one line per listed event: time, mnemonic, sub-mnemonic, label, style.\n"
    "  --raw   every record decoded: index, time, code, parameter, mnemonic,\n"
    "          sub-mnemonic, label, listed(true|false), style\n";

} // namespace

int runEvents(const Args& input) {
    Args args = input;
    if (const int status = helpStatus(args, kHelp); status >= 0) return status;
    const bool raw = takeFlag(args, "--raw");
    const auto catalogue = takeCatalogue(args);
    if (!catalogue) return kUnreadable;
    refuseUnknownOptions(args);
    if (args.size() != 1) {
        std::cerr << kHelp;
        return fail(kUsage, "events takes FILE only");
    }

    std::ifstream in(shellPath(args[0]), std::ios::binary);
    if (!in) return fail(kUnreadable, "cannot read " + args[0]);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() % RawEvent::kSize != 0)
        warn(std::to_string(bytes.size() % RawEvent::kSize) + " trailing bytes ignored");

    Incident incident(*catalogue, "cli");
    RawEventList& events = incident.rawEvents();
    for (std::size_t at = 0; at + RawEvent::kSize <= bytes.size(); at += RawEvent::kSize)
        events.push_back(RawEvent::fromBytes(reinterpret_cast<const uint8_t*>(bytes.data()) + at));

    if (raw) {
        for (std::size_t i = 0; i < events.size(); ++i) {
            const EventItem item = EventItem::decode(*catalogue, events[i]);
            std::cout << i << '\t' << EventTimeText(item.time(), kEcgSampleRate, true) << '\t' << item.code() << '\t'
                      << item.parameter() << '\t' << terminalText(item.mnemonic()) << '\t'
                      << terminalText(item.subMnemonic()) << '\t' << terminalText(item.label()) << '\t' << (item.listed() ? "true" : "false") << '\t' << item.style() << '\n';
        }
        return kOk;
    }
    incident.buildEventList();
    printEventList(incident);
    return kOk;
}

} // namespace velyra::cli
