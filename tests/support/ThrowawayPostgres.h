#pragma once

#include <string>

namespace velyra::test {

// A PostgreSQL cluster of its own for one test program or benchmark run:
// initdb in a temporary folder, the server listening only on a Unix socket in
// that folder, stopped and removed at destruction. initdb refuses to run as
// root, so under root the server runs as the unprivileged "postgres" user the
// server package creates, owning the folder. The superuser is "velyra_test";
// every local connection is trusted, so tests can connect as any login they create.
class ThrowawayPostgres {
public:
    // durable: keep the server's fsync on (benchmarks); off for tests, where
    // a crash loses nothing of value.
    explicit ThrowawayPostgres(bool durable = false);
    ~ThrowawayPostgres();
    ThrowawayPostgres(const ThrowawayPostgres&) = delete;
    ThrowawayPostgres& operator=(const ThrowawayPostgres&) = delete;

    // False when the server binaries are not installed (missingReason says
    // so); a cluster that fails to start otherwise is a fault: startFailure.
    bool running() const { return running_; }
    const std::string& missingReason() const { return missing_; }
    const std::string& startFailure() const { return failure_; }

    static const char* superuser() { return "velyra_test"; }
    std::string conninfo(const std::string& user = superuser(), const std::string& database = "postgres") const;
    std::string binDir() const { return binDir_; }
    const std::string& folder() const { return folder_; }

private:
    std::string run(const std::string& command) const; // empty when it succeeded, else its output

    std::string binDir_;
    std::string folder_;
    std::string runAs_;
    std::string missing_;
    std::string failure_;
    bool running_ = false;
};

} // namespace velyra::test
