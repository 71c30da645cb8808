// Connecting step by step, as the program's windows do (startOpen, then
// pollOpen while the window keeps answering): a refused connection ends the
// attempt at once with the library's reason, rather than after the whole
// connection timeout. Needs no server: nothing listens on port 1.
#include "central/PgConnection.h"

#include <gtest/gtest.h>

#include <chrono>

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

} // namespace
} // namespace velyra::central
