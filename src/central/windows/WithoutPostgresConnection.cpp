// The Windows build has no PostgreSQL client library (Debian builds none for
// MinGW), so the shared repository is left out: every connection attempt
// says so, and nothing else of the program changes.
#include "central/PgConnection.h"

namespace velyra::central {
namespace {

// Every failure in this file reports this text, either alone or after the caller's description of
// what it was doing.
const char kLeftOut[] =
    "the shared repository is not part of the Windows build (it needs PostgreSQL's client library)";

} // namespace

// Every result reads as failed with no rows, and any cell reads as null and empty, whatever row
// and column are asked for.
bool PgResult::ok() const { return false; }
int PgResult::rows() const { return 0; }
bool PgResult::isNull(int, int) const { return true; }
std::string PgResult::value(int, int) const { return std::string(); }
std::string PgResult::sqlState() const { return std::string(); }
std::string PgResult::errorMessage() const { return kLeftOut; }
void PgResult::freeResult(pg_result*) {}

PgConnection::PgConnection() = default;
PgConnection::~PgConnection() = default;

// Each way of opening ends as Unreachable, so callers handle it as they would a server that cannot
// be reached.
Status PgConnection::open(const std::string&, const PasswordPrompt&) {
    return Status::of(Outcome::Unreachable, kLeftOut);
}
Status PgConnection::startOpen(const std::string&, const std::string*) {
    return Status::of(Outcome::Unreachable, kLeftOut);
}
// Fills the status with the same Unreachable outcome and returns false.
bool PgConnection::pollOpen(Status& status, int) {
    status = Status::of(Outcome::Unreachable, kLeftOut);
    return false;
}
// Returns a fixed 10 seconds, whatever the connection string holds.
int PgConnection::connectTimeoutSeconds(const std::string&) { return 10; }
// A transaction always reads as failed and the connection as never open; close and rollback do
// nothing.
bool PgConnection::transactionFailed() const { return true; }
void PgConnection::close() {}
bool PgConnection::isOpen() const { return false; }
std::string PgConnection::user() const { return std::string(); }
std::string PgConnection::quotedIdentifier(const std::string&) const { return std::string(); }
PgResult PgConnection::exec(const std::string&, const std::vector<PgParam>&, bool) { return PgResult(); }
Status PgConnection::failure(const PgResult&, const std::string& doing) const {
    return Status::of(Outcome::Unreachable, doing + ": " + kLeftOut);
}
Status PgConnection::copyIn(const char*, const std::vector<std::vector<const std::string*>>&, const std::string& doing,
                            const std::function<bool()>&) {
    return Status::of(Outcome::Unreachable, doing + ": " + kLeftOut);
}
Status PgConnection::begin() { return Status::of(Outcome::Unreachable, kLeftOut); }
Status PgConnection::commit() { return Status::of(Outcome::Unreachable, kLeftOut); }
void PgConnection::rollback() {}

// Every string is refused and given this build's message as the reason when one is asked for. So
// SharedServerSetting::Validate answers Malformed for any non-empty string, and only an empty one
// passes.
bool PgConnection::isWellFormed(const std::string&, std::string* reason) {
    if (reason) *reason = kLeftOut;
    return false;
}
// No string is said to carry a password, since isWellFormed has already refused them all.
bool PgConnection::carriesPassword(const std::string&) { return false; }

} // namespace velyra::central
