// Connecting step by step, as the program's windows do (startOpen, then
// pollOpen while the window keeps answering): a refused connection ends the
// attempt at once with the library's reason, rather than after the whole
// connection timeout (nothing listens on port 1); and, given a server, the
// whole handshake, TLS included, goes through the same waits.
#include "central/PgConnection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace velyra::central {
namespace {

TEST(ConnectAttemptTest, RefusedConnectionEndsTheAttemptAtOnce) {
    PgConnection connection;
    Status status = connection.startOpen("host=127.0.0.1 port=1 dbname=x connect_timeout=30", nullptr);
    const auto started = std::chrono::steady_clock::now();
    while (status.ok() && connection.pollOpen(status, 50))
        ASSERT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << "still waiting";
    EXPECT_EQ(status.outcome, Outcome::Unreachable) << status.message;
    EXPECT_NE(status.message.find("refused"), std::string::npos) << status.message;
    EXPECT_FALSE(connection.isOpen());
}

// tests/windows/run.sh names its throwaway server (TLS only) in
// VELYRA_TEST_SERVER; without one there is nothing to connect to.
TEST(ConnectAttemptTest, ConnectsStepByStepToTheServerGiven) {
    const char* server = std::getenv("VELYRA_TEST_SERVER");
    if (!server) GTEST_SKIP() << "VELYRA_TEST_SERVER names no server";
    PgConnection connection;
    Status status = connection.startOpen(server, nullptr);
    const auto started = std::chrono::steady_clock::now();
    while (status.ok() && connection.pollOpen(status, 50))
        ASSERT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << "still waiting";
    ASSERT_TRUE(status.ok()) << status.message;
    EXPECT_TRUE(connection.isOpen());
    EXPECT_TRUE(connection.exec("SELECT 1").ok());
}

} // namespace
} // namespace velyra::central
