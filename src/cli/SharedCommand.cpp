#include "cli/SharedCommand.h"

#include "central/AuditChain.h"
#include "central/PgConnection.h"
#include "central/SharedRepository.h"
#include "central/SharedSchema.h"
#include "cli/TerminalPrompt.h"
#include "cli/TerminalText.h"
#include "storage/RecordsIndex.h"

#include <unistd.h>

#include <algorithm>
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
    "  push KEY... [--deidentified] [--organisation ORG]\n"
    "                        uploads saved records, each whole (all files and the row) or not at\n"
    "                        all, several to a transaction, to your organisation (ORG when you\n"
    "                        belong to several); a key already there with other content, and a\n"
    "                        record that does not load, are refused and nothing changes;\n"
    "                        --deidentified leaves the patient fields empty (and removes them from\n"
    "                        a record already there); prints \"uploaded\", \"unchanged\" or\n"
    "                        \"de-identified\" and the key\n"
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
    "  audit [--record KEY]  the audit trail: number, time (UTC), user, key, action, detail\n"
    "  audit --verify [--against ID:SHA256]\n"
    "                        walks the trail's hash chain and names the first row that does not\n"
    "                        fit (exit 5); prints \"intact\", the rows and the head; --against: a\n"
    "                        head shipped before must still be row ID's SHA-256\n"
    "  audit --head          prints \"head\", the last row's number and its SHA-256, for a log\n"
    "                        outside the server (e.g. daily: ... | logger -t velyra-audit)\n"
    "  grant ROLE USER [--organisation ORG]\n"
    "                        makes a database login an uploader, reviewer or administrator of\n"
    "                        an organisation (the owner: of any, creating it; an administrator:\n"
    "                        uploaders and reviewers of their own)\n"
    "--server CONNINFO: a PostgreSQL connection string (\"host=... dbname=... user=...\n"
    "sslmode=verify-full\" or postgresql://...); without it the PG* environment variables apply.\n"
    "TLS with the server's certificate verified (sslmode=verify-full) unless CONNINFO or\n"
    "PGSSLMODE names another sslmode; a plain or unverified connection is warned of.\n"
    "Passwords come from ~/.pgpass (or PGPASSFILE) or are asked on the terminal; a CONNINFO\n"
    "with a password in it is refused.\n"
    "exit status: 0 done, 1 record not found, 2 usage, 3 local file missing or unreadable,\n"
    "4 server not reachable or connection lost, 5 refused (rights, conflicting content, no schema,\n"
    "an audit trail that does not verify).\n";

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

// A day of the calendar: 2026-02-31 is none, and the server would refuse it.
bool isDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return false;
    const int year = std::stoi(text.substr(0, 4)), month = std::stoi(text.substr(5, 2)),
              day = std::stoi(text.substr(8, 2));
    if (month < 1 || month > 12 || day < 1) return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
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
    std::string organisation;
    takeOption(args, "--organisation", organisation);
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
    SharedRepository shared(connection);
    shared.setOrganisation(organisation);
    const Status stopped = shared.push(entries, deidentified, {}, [&](const SharedRepository::PushResult& r) {
        if (r.status.ok())
            std::cout << (r.alreadyThere ? "unchanged\t" : r.deidentifiedNow ? "de-identified\t" : "uploaded\t")
                      << cell(r.key) << '\n';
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

// "ID:SHA256" of a head shipped before; false when malformed.
bool parseHead(const std::string& text, std::string& id, std::string& sha256) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || text.size() - colon - 1 != 64) return false;
    id = text.substr(0, colon);
    sha256 = text.substr(colon + 1);
    return id.find_first_not_of("0123456789") == std::string::npos &&
           sha256.find_first_not_of("0123456789abcdef") == std::string::npos;
}

int verifyAudit(const std::vector<AuditRow>& rows, bool head, const std::string& against) {
    const AuditChainCheck check = checkAuditChain(rows);
    if (head && !check.headId.empty()) std::cout << "head\t" << check.headId << '\t' << check.headSha256 << '\n';
    if (!check.intact) return fail(kRefused, "the audit trail does not verify: " + check.reason);
    if (!against.empty()) {
        std::string id, sha256;
        parseHead(against, id, sha256);
        const std::string found = auditChainDigestOf(rows, id);
        if (found.empty()) return fail(kRefused, "the audit trail does not verify: it has no row " + id);
        if (found != sha256)
            return fail(kRefused, "the audit trail does not verify: row " + id + " is not the row of the head " +
                                      against + " (its SHA-256 is " + found + ")");
    }
    if (!head) std::cout << "intact\t" << check.rows << '\t' << check.headId << '\t' << check.headSha256 << '\n';
    return kOk;
}

int audit(PgConnection& connection, Args& args) {
    std::string key, against;
    takeOption(args, "--record", key);
    const bool verify = takeFlag(args, "--verify");
    const bool head = takeFlag(args, "--head");
    const bool checkAgainst = takeOption(args, "--against", against);
    refuseUnknownOptions(args);
    if (!args.empty()) return fail(kUsage, "audit takes no operands");
    if ((verify || head) && !key.empty()) return fail(kUsage, "--verify and --head walk the whole trail, not --record");
    if (checkAgainst && !verify) return fail(kUsage, "--against goes with --verify");
    std::string id, sha256;
    if (checkAgainst && !parseHead(against, id, sha256)) return fail(kUsage, "--against needs ID:SHA256 (64 hex digits)");
    std::vector<AuditRow> rows;
    const Status status = SharedRepository(connection).audit(key, rows);
    if (!status.ok()) return report(status);
    if (verify || head) return verifyAudit(rows, head, against);
    // Rows of other organisations are there for the chain alone.
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const AuditRow& r) { return !r.shown; }), rows.end());
    for (const AuditRow& r : rows)
        std::cout << cell(r.id) << '\t' << cell(r.at) << '\t' << cell(r.actor) << '\t' << cell(r.key) << '\t'
                  << cell(r.action) << '\t' << cell(r.detail) << '\n';
    return kOk;
}

int grant(PgConnection& connection, Args& args) {
    std::string organisation;
    takeOption(args, "--organisation", organisation);
    refuseUnknownOptions(args);
    SharedSchema::Role role;
    if (args.size() != 2 || !SharedSchema::parseRole(args[0], role))
        return fail(kUsage, "grant needs ROLE (uploader, reviewer or administrator) and USER");
    std::string grantedIn;
    const Status status = SharedSchema::grant(connection, role, args[1], organisation, &grantedIn);
    if (status.ok()) std::cout << "granted\t" << args[0] << '\t' << args[1] << '\t' << grantedIn << '\n';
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
    // As in the program's setting: a password on the command line is in the process list for all to read.
    if (named && PgConnection::carriesPassword(server))
        return fail(kUsage, "--server: a connection string must not carry a password "
                            "(use ~/.pgpass or PGPASSFILE, or answer the prompt)");
    PgConnection connection;
    const Status opened = connection.open(server, askPassword);
    if (!opened.ok()) return report(opened);
    if (const std::string warning = connection.transportWarning(); !warning.empty())
        warn(warning);
    return run(connection, args);
}

} // namespace velyra::cli
