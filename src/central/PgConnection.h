#pragma once

#include "central/SharedStatus.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace velyra::central {

// One result of the server; empty (null) when the connection failed before one came.
class PgResult {
public:
    PgResult() = default;
    explicit PgResult(pg_result* result) : result_(result, &freeResult) {}

    pg_result* get() const { return result_.get(); }
    // True for a statement that ran: a command or rows.
    bool ok() const;
    int rows() const;
    bool isNull(int row, int column) const;
    std::string value(int row, int column) const; // text, or the raw bytes of a binary result
    // The server's five-character SQLSTATE, empty when there is none.
    std::string sqlState() const;
    std::string errorMessage() const;

private:
    static void freeResult(pg_result* result);
    std::shared_ptr<pg_result> result_;
};

// A statement parameter: text, raw bytes (bytea, sent in binary), or NULL.
struct PgParam {
    static PgParam text(std::string value) { return {std::move(value), nullptr, false, false}; }
    static PgParam bytes(std::string value) { return {std::move(value), nullptr, true, false}; }
    // Raw bytes sent from where they are, without a copy; they must outlive the statement.
    static PgParam bytesAt(const std::string& value) { return {std::string(), &value, true, false}; }
    static PgParam null() { return {std::string(), nullptr, false, true}; }

    const std::string& data() const { return external ? *external : value; }

    std::string value;
    const std::string* external = nullptr;
    bool binary = false;
    bool isNull = false;
};

// A connection to the shared repository's PostgreSQL server. Where, as whom
// and how securely (sslmode, ~/.pgpass) comes from the connection string or
// the PG* environment, as for every PostgreSQL client, except that TLS with
// the server's certificate verified (sslmode=verify-full) is the default
// where neither names an sslmode; a password the server
// asks for and that is not found there is asked for through the prompt and
// forgotten after connecting. Statements go to the server with their values
// as separate parameters, never spliced into the SQL text.
class PgConnection {
public:
    // Returns the password for the user, or empty to give up.
    using PasswordPrompt = std::function<std::string(const std::string& user)>;

    PgConnection();
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Empty connection string: the PG* environment variables alone. Waits
    // for the server up to the connection timeout (10 s unless the string
    // sets connect_timeout).
    Status open(const std::string& conninfo, const PasswordPrompt& prompt = {});

    // Connecting without waiting, for a window that must stay responsive:
    // startOpen, then pollOpen until it returns false; status then tells how
    // it ended. The caller keeps the time (connectTimeoutSeconds) and may
    // give up with close(). A refusal for want of a password
    // (needsPassword) is tried again with startOpen and the password.
    Status startOpen(const std::string& conninfo, const std::string* password = nullptr);
    // Waits up to waitMs for the server, then advances the attempt.
    bool pollOpen(Status& status, int waitMs);
    bool needsPassword() const { return needsPassword_; }
    // The login the last attempt used, for a password prompt.
    const std::string& attemptUser() const { return attemptUser_; }
    static int connectTimeoutSeconds(const std::string& conninfo);
    void close();
    bool isOpen() const;
    pg_conn* get() const { return conn_; }
    // The login the server knows this session by.
    std::string user() const;
    // How the open connection travels: through a Unix socket on this machine,
    // over TLS with the server's certificate and name verified, over TLS
    // unverified, or in plain text.
    enum class Transport { LocalSocket, Verified, Unverified, Plain };
    Transport transport() const;
    // The connection's sslmode, as libpq applies it.
    std::string sslMode() const;
    // For a plain or unverified connection, a warning in English; else empty.
    std::string transportWarning() const;
    // The name as a quoted SQL identifier, for the statements that cannot take
    // it as a parameter (GRANT); empty when it cannot be quoted.
    std::string quotedIdentifier(const std::string& name) const;

    PgResult exec(const std::string& sql, const std::vector<PgParam>& params = {}, bool binaryResult = false);
    // A status for a result that is not ok: lost connection, refusal, fault.
    Status failure(const PgResult& result, const std::string& doing) const;

    // Sends rows through a fixed "COPY ... FROM STDIN (FORMAT binary)"
    // statement: the values travel as data, never as SQL text, and the server
    // stores them in bulk. Each row is its fields' raw bytes (text as UTF-8,
    // bytea as is). beforeRow, asked before each row, may cancel: the copy then
    // fails and the transaction must be rolled back.
    Status copyIn(const char* copyStatement, const std::vector<std::vector<const std::string*>>& rows,
                  const std::string& doing, const std::function<bool()>& beforeRow = {});

    // Runs statements that change nothing unless all succeed.
    Status begin();
    Status commit();
    void rollback();
    // True when a statement of the open transaction failed (or the connection
    // is gone): nothing of it can commit any more.
    bool transactionFailed() const;

    // Checks a connection string without connecting; the reason when it is malformed.
    static bool isWellFormed(const std::string& conninfo, std::string* reason = nullptr);
    // True when the string carries a password, which must never be kept in settings.
    static bool carriesPassword(const std::string& conninfo);

private:
    Status connectFailure();
    void connected();

    pg_conn* conn_ = nullptr;
    bool needsPassword_ = false;
    bool waitForWrite_ = true;
    std::string attemptUser_;
};

} // namespace velyra::central
