/*
 * Wraps a libpq connection to the shared repository: opening it at once or step by step, running
 * parameterised statements, binary COPY uploads and transactions, and turning each failure into a
 * Status outcome. PgResult owns a PGresult and frees it with PQclear; PgConnection owns conn_,
 * which close() finishes and which each open attempt closes first. ConnectParameters puts the
 * program's defaults before the user's string so that the string wins. Statement errors pass
 * through failure(), which sorts SQLSTATE codes into Unreachable, Refused and NotFound.
 */
#include "central/PgConnection.h"
#include "central/SocketReady.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace velyra::central {

namespace {

// The first line of a server or library message: the rest is detail for a log.
std::string firstLine(const char* message) {
    // A null message gives an empty string; e.g. "FATAL: x\nDETAIL: y" keeps "FATAL: x".
    std::string text = message ? message : "";
    const std::size_t end = text.find('\n');
    if (end != std::string::npos) text.erase(end);
    return text;
}

// Zeroes the characters before clearing, so a password does not stay readable in the string's
// buffer.
void wipe(std::string& secret) {
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

} // namespace

void PgResult::freeResult(pg_result* result) { PQclear(result); }

// Only command and row results count as ok; a COPY-in result or a missing result does not.
bool PgResult::ok() const {
    if (!result_) return false;
    const ExecStatusType status = PQresultStatus(result_.get());
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

int PgResult::rows() const { return result_ ? PQntuples(result_.get()) : 0; }

bool PgResult::isNull(int row, int column) const { return PQgetisnull(result_.get(), row, column) != 0; }

// The length comes from PQgetlength so that binary values with zero bytes inside keep their full
// size.
std::string PgResult::value(int row, int column) const {
    return std::string(PQgetvalue(result_.get(), row, column),
                       static_cast<std::size_t>(PQgetlength(result_.get(), row, column)));
}

std::string PgResult::sqlState() const {
    if (!result_) return std::string();
    const char* state = PQresultErrorField(result_.get(), PG_DIAG_SQLSTATE);
    return state ? state : "";
}

std::string PgResult::errorMessage() const {
    if (!result_) return std::string();
    const char* primary = PQresultErrorField(result_.get(), PG_DIAG_MESSAGE_PRIMARY);
    // Prefers the server's primary message; an error raised by the library has no fields, so the
    // first line of the whole message is used instead.
    return primary ? primary : firstLine(PQresultErrorMessage(result_.get()));
}

PgConnection::PgConnection() = default;

PgConnection::~PgConnection() { close(); }

// On failure libpq allocates the message, which is freed with PQfreemem after its first line is
// taken.
bool PgConnection::isWellFormed(const std::string& conninfo, std::string* reason) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
    if (!options) {
        if (reason) *reason = firstLine(error ? error : "malformed connection string");
        PQfreemem(error);
        return false;
    }
    PQconninfoFree(options);
    return true;
}

// True only when a non-empty password keyword is present; a string that does not parse counts as
// having none.
bool PgConnection::carriesPassword(const std::string& conninfo) {
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), nullptr);
    if (!options) return false;
    bool found = false;
    for (PQconninfoOption* option = options; option->keyword; ++option)
        if (std::strcmp(option->keyword, "password") == 0 && option->val && *option->val) found = true;
    PQconninfoFree(options);
    return found;
}

namespace {

constexpr int kConnectTimeoutSeconds = 10;

// Later entries win, so the user's connection string overrides these defaults.
// (Appended one by one: MinGW's GCC 12 warns falsely on the vectors'
// initializer lists.)
struct ConnectParameters {
    std::vector<const char*> keywords;
    std::vector<const char*> values;

    // E.g. "host=db sslmode=require" becomes connect_timeout=10, application_name=velyra,
    // sslmode=verify-full, dbname="host=db sslmode=require"; with expand_dbname=1 libpq expands
    // the dbname string in place, and its sslmode=require replaces the default.
    ConnectParameters(const std::string& conninfo, const std::string* password) {
        add("connect_timeout", "10");
        add("application_name", "velyra");
        // Patient data crosses the network: TLS with the server verified,
        // unless the setting or PGSSLMODE says otherwise. libpq does not use
        // TLS through a Unix socket, so a server on this machine still connects.
        const char* fromEnvironment = std::getenv("PGSSLMODE");
        // With PGSSLMODE set, no sslmode is passed, so libpq takes the one from the environment.
        if (!fromEnvironment || !*fromEnvironment) add("sslmode", "verify-full");
        // An empty setting leaves the target to libpq's environment variables and defaults.
        if (!conninfo.empty()) add("dbname", conninfo.c_str());
        if (password) add("password", password->c_str());
        // Both arrays end with a null entry, as PQconnectdbParams requires.
        add(nullptr, nullptr);
    }

    void add(const char* keyword, const char* value) {
        keywords.push_back(keyword);
        values.push_back(value);
    }
};

} // namespace

// The wait a caller should allow: 10 unless the string sets its own; e.g. connect_timeout=1 gives
// 2, 30 gives 30, and 0 or non-numeric text keeps 10.
int PgConnection::connectTimeoutSeconds(const std::string& conninfo) {
    int seconds = kConnectTimeoutSeconds;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), nullptr);
    if (!options) return seconds;
    for (PQconninfoOption* option = options; option->keyword; ++option)
        if (std::strcmp(option->keyword, "connect_timeout") == 0 && option->val && *option->val) {
            // As libpq reads it: below 2 s counts as 2, 0 as none (which a window must not wait for).
            const int given = std::atoi(option->val);
            if (given > 0) seconds = std::max(given, 2);
        }
    PQconninfoFree(options);
    return seconds;
}

Status PgConnection::connectFailure() {
    const std::string message = conn_ ? firstLine(PQerrorMessage(conn_)) : std::string("out of memory");
    // Read before close(), which drops conn_; a null conn_ means libpq could not allocate one.
    needsPassword_ = conn_ && PQconnectionNeedsPassword(conn_);
    // A server that asked for a password or took one turned the user away, so that is Refused;
    // anything else is treated as Unreachable.
    const bool refused = conn_ && (needsPassword_ || PQconnectionUsedPassword(conn_));
    close();
    return Status::of(refused ? Outcome::Refused : Outcome::Unreachable,
                      "cannot connect to the shared repository: " + message);
}

// The captureless lambda turns into the plain function pointer that PQsetNoticeProcessor takes.
void PgConnection::connected() {
    // Errors are reported to the caller; the server's notices would only clutter a console.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
}

// Connects without a password first; only when the server demands one and a prompt is given is the
// user asked, under the user name libpq chose, and the attempt made again. An empty answer keeps
// the failed connection, which connectFailure then reports as Refused.
Status PgConnection::open(const std::string& conninfo, const PasswordPrompt& prompt) {
    close();
    std::string reason;
    if (!conninfo.empty() && !isWellFormed(conninfo, &reason))
        return Status::of(Outcome::Refused, "the server setting is not a valid connection string: " + reason);
    const auto connect = [&](const std::string* password) {
        const ConnectParameters parameters(conninfo, password);
        return PQconnectdbParams(parameters.keywords.data(), parameters.values.data(), 1);
    };
    conn_ = connect(nullptr);
    if (conn_ && PQstatus(conn_) == CONNECTION_BAD && PQconnectionNeedsPassword(conn_) && prompt) {
        std::string password = prompt(PQuser(conn_) ? PQuser(conn_) : "");
        if (!password.empty()) {
            PQfinish(conn_);
            conn_ = connect(&password);
        }
        // Wiped whether or not it was used.
        wipe(password);
    }
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) return connectFailure();
    connected();
    return Status::success();
}

// Starts a connection without blocking; the caller then calls pollOpen until it returns false. The
// password, if any, is passed in here rather than asked for.
Status PgConnection::startOpen(const std::string& conninfo, const std::string* password) {
    close();
    needsPassword_ = false;
    attemptUser_.clear();
    std::string reason;
    if (!conninfo.empty() && !isWellFormed(conninfo, &reason))
        return Status::of(Outcome::Refused, "the server setting is not a valid connection string: " + reason);
    const ConnectParameters parameters(conninfo, password);
    conn_ = PQconnectStartParams(parameters.keywords.data(), parameters.values.data(), 1);
    // Kept apart from conn_, which connectFailure closes.
    if (conn_ && PQuser(conn_)) attemptUser_ = PQuser(conn_);
    if (!conn_ || PQstatus(conn_) == CONNECTION_BAD) return connectFailure();
    waitForWrite_ = true; // as libpq asks before the first poll
    return Status::success();
}

// Returns true while the attempt is still under way and false once it ends, with status set. Each
// call waits at most waitMs for the direction libpq last asked for and polls libpq only when the
// socket is ready, or at once when there is no socket yet.
bool PgConnection::pollOpen(Status& status, int waitMs) {
    if (!conn_) {
        status = Status::of(Outcome::Unreachable, "cannot connect to the shared repository: no attempt under way");
        return false;
    }
    const int socket = PQsocket(conn_);
    if (socket >= 0 && !socketReadyWithin(socket, waitForWrite_, waitMs)) return true;
    switch (PQconnectPoll(conn_)) {
    case PGRES_POLLING_OK:
        connected();
        status = Status::success();
        return false;
    case PGRES_POLLING_FAILED:
        status = connectFailure();
        return false;
    case PGRES_POLLING_WRITING:
        waitForWrite_ = true;
        return true;
    // PGRES_POLLING_READING, and any other answer, waits for the socket to become readable next.
    default:
        waitForWrite_ = false;
        return true;
    }
}

void PgConnection::close() {
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
}

bool PgConnection::isOpen() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

std::string PgConnection::user() const { return conn_ && PQuser(conn_) ? PQuser(conn_) : ""; }

std::string PgConnection::sslMode() const {
    std::string mode;
    if (!conn_) return mode;
    PQconninfoOption* options = PQconninfo(conn_);
    if (!options) return mode;
    for (PQconninfoOption* option = options; option->keyword; ++option)
        if (std::strcmp(option->keyword, "sslmode") == 0 && option->val) mode = option->val;
    PQconninfoFree(options);
    return mode;
}

// Checked in order: a socket path, then no TLS, then TLS with or without verify-full; e.g. a host
// of /var/run/postgresql gives LocalSocket whatever sslmode says.
PgConnection::Transport PgConnection::transport() const {
    const char* host = conn_ ? PQhost(conn_) : nullptr;
    // libpq names a Unix socket by its folder (or, on Linux, an abstract name after '@').
    if (host && (host[0] == '/' || host[0] == '@')) return Transport::LocalSocket;
    if (!conn_ || !PQsslInUse(conn_)) return Transport::Plain;
    // Only verify-full checks the host name against the certificate; require and verify-ca both
    // come out Unverified.
    return sslMode() == "verify-full" ? Transport::Verified : Transport::Unverified;
}

std::string PgConnection::transportWarning() const {
    switch (transport()) {
    case Transport::Plain:
        return "the connection to the shared repository is not encrypted: patient data and passwords cross the "
               "network in plain text (set sslmode=verify-full)";
    case Transport::Unverified:
        return "the shared repository's certificate is not verified (sslmode=" + sslMode() +
               "): another server could pose as it (set sslmode=verify-full)";
    default: return std::string();
    }
}

// PQescapeIdentifier allocates the double-quoted name, which the unique_ptr frees; no connection
// or a failed escape gives an empty string.
std::string PgConnection::quotedIdentifier(const std::string& name) const {
    if (!conn_) return std::string();
    std::unique_ptr<char, decltype(&PQfreemem)> quoted(PQescapeIdentifier(conn_, name.c_str(), name.size()),
                                                       &PQfreemem);
    return quoted ? std::string(quoted.get()) : std::string();
}

// Parameter types are left for the server to infer from the null type array; the pointers in
// values refer into params, which must stay alive until the call returns.
PgResult PgConnection::exec(const std::string& sql, const std::vector<PgParam>& params, bool binaryResult) {
    if (!conn_) return PgResult();
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const PgParam& param : params) {
        // A null parameter is sent as a null pointer, which is how libpq marks SQL NULL.
        values.push_back(param.isNull ? nullptr : param.data().data());
        lengths.push_back(static_cast<int>(param.data().size()));
        formats.push_back(param.binary ? 1 : 0);
    }
    return PgResult(PQexecParams(conn_, sql.c_str(), static_cast<int>(params.size()), nullptr, values.data(),
                                 lengths.data(), formats.data(), binaryResult ? 1 : 0));
}

Status PgConnection::failure(const PgResult& result, const std::string& doing) const {
    const std::string state = result.sqlState();
    // SQLSTATE class 08 is a connection exception and 57P is operator intervention, such as a
    // server shutting down; both mean the session is gone, as does a connection that is no longer
    // OK.
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK || state.rfind("08", 0) == 0 || state.rfind("57P", 0) == 0)
        return Status::of(Outcome::Unreachable,
                          doing + ": the connection to the shared repository was lost; nothing of this step was kept");
    std::string message = result.errorMessage();
    if (message.empty() && conn_) message = firstLine(PQerrorMessage(conn_));
    if (state == "42501") return Status::of(Outcome::Refused, doing + ": permission denied (" + message + ")");
    if (state == "P0002") return Status::of(Outcome::NotFound, doing + ": " + message);
    // A missing schema, table, function or object means the repository was never created on this
    // database.
    if (state == "3F000" || state == "42P01" || state == "42883" || state == "42704")
        return Status::of(Outcome::Refused,
                          doing + ": the shared repository is not set up on this database (run 'velyra-cli shared init')");
    return Status::of(Outcome::Refused, doing + ": " + message);
}

namespace {

// Writes the low bytes of value, most significant first; e.g. value 3 with bytes 2 gives 00 03.
void appendBe(std::string& out, uint32_t value, int bytes) {
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

} // namespace

// Sends rows in PostgreSQL's binary COPY format: each row is a 16-bit field count, then each field
// as a 32-bit big-endian length followed by its bytes. beforeRow is asked before each row and can
// stop the copy.
Status PgConnection::copyIn(const char* copyStatement, const std::vector<std::vector<const std::string*>>& rows,
                            const std::string& doing, const std::function<bool()>& beforeRow) {
    const PgResult started(PQexec(conn_, copyStatement));
    if (PQresultStatus(started.get()) != PGRES_COPY_IN) return failure(started, doing);
    const auto send = [&](const char* data, std::size_t size) {
        return PQputCopyData(conn_, data, static_cast<int>(size)) == 1;
    };
    // The binary COPY header: signature, flags, header extension length.
    std::string frame("PGCOPY\n\377\r\n\0", 11);
    // After the 11-byte signature come a 32-bit flags field and a 32-bit header extension length,
    // both zero.
    frame.append(8, '\0');
    bool sent = send(frame.data(), frame.size());
    bool cancelled = false;
    for (const auto& row : rows) {
        if (!sent) break;
        if (beforeRow && !beforeRow()) {
            cancelled = true;
            break;
        }
        frame.clear();
        appendBe(frame, static_cast<uint32_t>(row.size()), 2);
        for (const std::string* field : row) {
            appendBe(frame, static_cast<uint32_t>(field->size()), 4);
            // Small fields are gathered in frame and sent with the row; a field of 4096 bytes or
            // more first flushes what frame holds and is then sent by itself, so a 5 MB field is
            // never copied into frame.
            if (field->size() < 4096) {
                frame += *field;
                continue;
            }
            // Large fields go out from where they are.
            sent = send(frame.data(), frame.size()) && send(field->data(), field->size());
            frame.clear();
            if (!sent) break;
        }
        if (sent && !frame.empty()) sent = send(frame.data(), frame.size());
    }
    if (sent && !cancelled) {
        const char trailer[] = {'\xFF', '\xFF'};
        sent = send(trailer, sizeof trailer);
    }
    // Passing an error message makes the server abort the COPY, so a cancelled or half-sent copy
    // stores nothing.
    PQputCopyEnd(conn_, sent && !cancelled ? nullptr : "the copy was abandoned");
    Status status;
    // Results are drained until PQgetResult returns null, as libpq requires before the next
    // command; only the first failure is kept.
    for (;;) {
        PgResult result(PQgetResult(conn_));
        if (!result.get()) break;
        if (status.ok() && !result.ok()) status = failure(result, doing);
    }
    // A send that failed without any server error is reported from the connection's state, which
    // usually means Unreachable.
    if (!sent && status.ok()) status = failure(PgResult(), doing);
    // Cancellation is reported over any error that the abort produced.
    if (cancelled) return Status::of(Outcome::Cancelled, doing + ": cancelled");
    return status;
}

Status PgConnection::begin() {
    const PgResult result = exec("BEGIN");
    return result.ok() ? Status::success() : failure(result, "starting a transaction");
}

Status PgConnection::commit() {
    const PgResult result = exec("COMMIT");
    if (!result.ok()) return failure(result, "committing");
    // A COMMIT of a failed transaction answers ROLLBACK without an error.
    if (std::strcmp(PQcmdStatus(result.get()), "ROLLBACK") == 0)
        return Status::of(Outcome::Refused, "committing: the server rolled the transaction back");
    return Status::success();
}

// A closed connection counts as failed as well.
bool PgConnection::transactionFailed() const {
    return !isOpen() || PQtransactionStatus(conn_) == PQTRANS_INERROR;
}

void PgConnection::rollback() {
    // Rolls back only when a transaction is open or has failed; an idle or closed connection is
    // left alone.
    if (isOpen() && PQtransactionStatus(conn_) != PQTRANS_IDLE) exec("ROLLBACK");
}

} // namespace velyra::central
