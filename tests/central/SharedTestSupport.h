#pragma once

#include "central/PgConnection.h"
#include "support/TempWorkDir.h"
#include "support/ThrowawayPostgres.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace velyra::test {

// The one cluster of this test program, started at first use.
ThrowawayPostgres& sharedCluster();

// Skips the test when the server is not installed; fails it when it is and did not start.
#define VELYRA_REQUIRE_POSTGRES()                                                                                  \
    do {                                                                                                           \
        auto& cluster_ = ::velyra::test::sharedCluster();                                                          \
        if (!cluster_.missingReason().empty()) GTEST_SKIP() << cluster_.missingReason();                         \
        ASSERT_TRUE(cluster_.running()) << cluster_.startFailure();                                              \
    } while (0)

// A fresh database for each test, with the schema set up, and a working
// folder for each workstation the test plays.
class SharedRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string conninfo(const std::string& user = ThrowawayPostgres::superuser()) const;
    // Opens a connection as the user; fails the test when it cannot.
    void connect(central::PgConnection& connection, const std::string& user = ThrowawayPostgres::superuser()) const;
    // A login with one of the roles ("uploader", "reviewer", "administrator"; empty: none).
    void createLogin(const std::string& login, const std::string& role);
    // Runs SQL as the superuser on the test's database; fails the test on error.
    void sql(const std::string& statement);
    // The same with the triggers off (session_replication_role = replica): the
    // one power left to a superuser, as an attacker holding it would use it.
    void sqlPastTriggers(const std::string& statement);
    // Stores a record's row and files on the server through its own
    // functions, as the superuser, whether or not the record loads.
    void storeOnServer(const std::string& key, const std::map<std::string, std::string>& files);

    // The four files of a record that loads, told apart by salt (see loadableRecordFiles).
    static std::map<std::string, std::string> recordFiles(const std::string& key, int salt, std::size_t frames = 35000);
    // Writes the files into <workstation>/Repository and enters the record in its index.
    void saveLocally(const std::string& workstation, const std::string& key,
                     const std::map<std::string, std::string>& files, const std::string& surname = "Doe");
    std::string workstation(const std::string& name) const { return work_.path() + "/" + name; }
    // Makes the workstation the working directory (the index and Repository are relative to it).
    void enter(const std::string& name) const;

    TempWorkDir work_;
    std::string database_;
};

} // namespace velyra::test
