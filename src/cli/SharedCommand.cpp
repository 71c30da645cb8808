#include "cli/SharedCommand.h"

#include "central/PgConnection.h"
#include "central/SharedRepository.h"
#include "central/SharedSchema.h"
#include "cli/TerminalPrompt.h"
#include "cli/TerminalText.h"
#include "storage/RecordsIndex.h"

#include <unistd.h>

#include <cstring>
#include <iostream>

namespace velyra::cli {
namespace {

using namespace velyra::central;

const char kHelp[] =
    "usage: velyra-cli shared VERB [ARGS] [OPTIONS] [--server CONNINFO]\n"
    "The organisation's shared case repository on a PostgreSQL server. The working folder's\n"
    "repository and index stay the working copy; records are copied to and from the server\n"
    "explicitly, each record whole or not at all.\n"
    "verbs:\n"
    "  init                  creates or upgrades the schema, its roles and rights (run once by the\n"
    "                        database owner; prints the schema version)\n"
    "  push KEY... [--deidentified]\n"
    "                        uploads saved records, each whole (all files and the row) or not at\n"
    "                        all, several to a transaction; a key already there with other\n"
    "                        content is refused and nothing changes;\n"
    "                        --deidentified leaves the patient fields empty; prints\n"
    "                        \"uploaded\" or \"unchanged\" and the key\n"
    "  pull KEY...           downloads records into Repository and the records index under the\n"
    "                        next name of their type; prints \"downloaded\" or \"unchanged\", the\n"
    "                        key and the local record name; a record whose files do not match\n"
    "                        their SHA-256 or that does not load is refused, nothing of it kept\n"
    "  list [--state S] [--since DATE] [--until DATE] [--serial SERIAL] [--limit N] [--after KEY]\n"
    "                        key, record name, device kind, device serial, incident start,\n"
    "                        review state, reviewer, review note, uploaded by, uploaded at,\n"
    "                        de-identified (yes/no); newest incident first. DATE: YYYY-MM-DD.\n"
    "                        One page of N rows (default 500, 0: all); when more follow, the\n"
    "                        standard error says so and --after the last key lists the next page\n"
    "  review KEY --state S [--note TEXT]\n"
    "                        sets the review state (new, in-review, reviewed) and the note\n"
    "  audit [--record KEY]  the audit trail: number, time, user, key, action, detail\n"
    "  grant ROLE USER       makes a database login an uploader, reviewer or administrator\n"
    "--server CONNINFO: a PostgreSQL connection string (\"host=... dbname=... user=...\n"
    "sslmode=verify-full\" or postgresql://...); without it the PG* environment variables apply.\n"
    "Passwords come from ~/.pgpass (or PGPASSFILE) or are asked on the terminal; never put one\n"
    "in CONNINFO.\n"
    "exit status: 0 done, 1 record not found, 2 usage, 3 local file missing or unreadable,\n"
    "4 server not reachable or connection lost, 5 refused (rights, conflicting content, no schema).\n";

int exitStatus(const Status& status) {
    switch (status.outcome) {
    case Outcome::Ok: return kOk;
    case Outcome::NotFound: return kNotFound;
    case Outcome::Unreachable: return kUnreachable;
    case Outcome::LocalFailure: return kUnreadable;
    case Outcome::Refused:
    case Outcome::Cancelled: return kRefused;
    }
    return kRefused;
}

int report(const Status& status) { return status.ok() ? kOk : fail(exitStatus(status), status.message); }

// Tabs and line breaks would break the one-record-a-line output; other
// control characters from the server are shown escaped.
std::string cell(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return terminalText(text);
}

bool isDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return false;
    const int month = std::stoi(text.substr(5, 2)), day = std::stoi(text.substr(8, 2));
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

std::string askPassword(const std::string& user) {
    if (!isatty(STDIN_FILENO)) return std::string();
    const std::string prompt = "Password for database user " + user + ": ";
    std::string password;
    if (!askOnTerminal(prompt, true, password)) return std::string();
    return password;
}

int push(PgConnection& connection, Args& args) {
    const bool deidentified = takeFlag(args, "--deidentified");
    refuseUnknownOptions(args);
    if (args.empty()) return fail(kUsage, "push needs at least one KEY");
    RecordsIndex index;
    int result = kOk;
    const auto failed = [&](const Status& status) {
        const int code = fail(exitStatus(status), status.message);
        if (result == kOk) result = code;
    };
    std::vector<RecordEntry> entries;
    for (const std::string& key : args) {
        const int position = index.FindRecord(wxString::FromUTF8(key.c_str()));
        if (position < 0)
            failed(Status::of(Outcome::NotFound, "no record " + key + " in the index"));
        else
            entries.push_back(index.GetRecords()[position]);
    }
    const Status stopped = SharedRepository(connection).push(entries, deidentified, {},
                                                             [&](const SharedRepository::PushResult& r) {
        if (r.status.ok())
            std::cout << (r.alreadyThere ? "unchanged\t" : "uploaded\t") << cell(r.key) << '\n';
        else
            failed(r.status);
    });
    if (!stopped.ok()) failed(stopped);
    return result;
}

int pull(PgConnection& connection, Args& args) {
    refuseUnknownOptions(args);
    if (args.empty()) return fail(kUsage, "pull needs at least one KEY");
    RecordsIndex index;
    int result = kOk;
    const Status stopped = SharedRepository(connection).pull(args, index, {}, [&](const SharedRepository::PullResult& r) {
        if (r.status.ok()) {
            std::cout << (r.alreadyThere ? "unchanged\t" : "downloaded\t") << cell(r.key) << '\t' << cell(r.localName)
                      << '\n';
            return;
        }
        const int code = fail(exitStatus(r.status), r.status.message);
        if (result == kOk) result = code;
    });
    if (!stopped.ok()) {
        const int code = fail(exitStatus(stopped), stopped.message);
        if (result == kOk) result = code;
    }
    return result;
}

int list(PgConnection& connection, Args& args) {
    SharedListFilter filter;
    takeOption(args, "--state", filter.state);
    takeOption(args, "--since", filter.since);
    takeOption(args, "--until", filter.until);
    takeOption(args, "--serial", filter.serial);
    long long limit = kSharedListPageRows;
    takeNumber(args, "--limit", 0, 999999999, limit);
    filter.limit = static_cast<int>(limit);
    takeOption(args, "--after", filter.after);
    refuseUnknownOptions(args);
    if (!args.empty()) return fail(kUsage, "list takes no operands");
    std::string state;
    if (!filter.state.empty() && !normaliseReviewState(filter.state, state))
        return fail(kUsage, "--state must be new, in-review or reviewed");
    for (const std::string* date : {&filter.since, &filter.until})
        if (!date->empty() && !isDate(*date)) return fail(kUsage, "dates are written YYYY-MM-DD");
    if (!filter.after.empty() && !isValidRecordKey(filter.after)) return fail(kUsage, "--after needs a record key");
    std::vector<SharedRecordRow> rows;
    bool more = false;
    const Status status = SharedRepository(connection).list(filter, rows, &more);
    if (!status.ok()) return report(status);
    for (const SharedRecordRow& r : rows)
        std::cout << cell(r.key) << '\t' << cell(r.recordName) << '\t' << cell(r.deviceKind) << '\t'
                  << cell(r.deviceSerial) << '\t' << cell(r.incidentStart) << '\t' << cell(r.reviewState) << '\t'
                  << cell(r.reviewer) << '\t' << cell(r.reviewNote) << '\t' << cell(r.uploadedBy) << '\t'
                  << cell(r.uploadedAt) << '\t' << (r.deidentified ? "yes" : "no") << '\n';
    if (more) std::cerr << "more records follow: list the next page with --after " << cell(rows.back().key) << '\n';
    return kOk;
}

int review(PgConnection& connection, Args& args) {
    std::string state, note;
    const bool hasState = takeOption(args, "--state", state);
    const bool hasNote = takeOption(args, "--note", note);
    refuseUnknownOptions(args);
    if (!hasState || args.size() != 1) return fail(kUsage, "review needs KEY and --state S");
    std::string normal;
    if (!normaliseReviewState(state, normal)) return fail(kUsage, "--state must be new, in-review or reviewed");
    const Status status = SharedRepository(connection).review(args[0], normal, hasNote ? &note : nullptr);
    if (status.ok()) std::cout << cell(args[0]) << '\t' << normal << '\n';
    return report(status);
}

int audit(PgConnection& connection, Args& args) {
    std::string key;
    takeOption(args, "--record", key);
    refuseUnknownOptions(args);
    if (!args.empty()) return fail(kUsage, "audit takes no operands");
    std::vector<AuditRow> rows;
    const Status status = SharedRepository(connection).audit(key, rows);
    if (!status.ok()) return report(status);
    for (const AuditRow& r : rows)
        std::cout << cell(r.id) << '\t' << cell(r.at) << '\t' << cell(r.actor) << '\t' << cell(r.key) << '\t'
                  << cell(r.action) << '\t' << cell(r.detail) << '\n';
    return kOk;
}

int grant(PgConnection& connection, Args& args) {
    refuseUnknownOptions(args);
    SharedSchema::Role role;
    if (args.size() != 2 || !SharedSchema::parseRole(args[0], role))
        return fail(kUsage, "grant needs ROLE (uploader, reviewer or administrator) and USER");
    const Status status = SharedSchema::grant(connection, role, args[1]);
    if (status.ok()) std::cout << "granted\t" << args[0] << '\t' << args[1] << '\n';
    return report(status);
}

int init(PgConnection& connection, Args& args) {
    refuseUnknownOptions(args);
    if (!args.empty()) return fail(kUsage, "init takes no operands");
    std::vector<int> applied;
    const Status status = SharedSchema::migrate(connection, &applied);
    if (!status.ok()) return report(status);
    for (int version : applied) std::cout << "applied\t" << version << '\n';
    std::cout << "schema version\t" << SharedSchema::latestVersion() << '\n';
    return kOk;
}

} // namespace

int runShared(const Args& arguments) {
    Args args = arguments;
    if (int status = helpStatus(args, kHelp); status >= 0) return status;
    std::string server;
    const bool named = takeOption(args, "--server", server);
    if (!named && std::find(args.begin(), args.end(), "--server") != args.end())
        return fail(kUsage, "--server needs a connection string");
    const std::string verb = takeVerb(args);
    using Verb = int (*)(PgConnection&, Args&);
    Verb run = nullptr;
    if (verb == "init") run = init;
    else if (verb == "push") run = push;
    else if (verb == "pull") run = pull;
    else if (verb == "list") run = list;
    else if (verb == "review") run = review;
    else if (verb == "audit") run = audit;
    else if (verb == "grant") run = grant;
    else {
        std::cerr << kHelp;
        return fail(kUsage, "unknown verb " + verb);
    }
    std::string reason;
    if (named && !PgConnection::isWellFormed(server, &reason)) return fail(kUsage, "--server: " + reason);
    PgConnection connection;
    const Status opened = connection.open(server, askPassword);
    if (!opened.ok()) return report(opened);
    return run(connection, args);
}

} // namespace velyra::cli
