/*
 * Gives every test its own database on one cluster shared by the whole test program, with the
 * schema migrated, plus helpers that run SQL, create logins and store records on the server, and
 * that build workstation folders on disk. SetUp must run before the other helpers: until it names
 * `database_`, `conninfo` falls back to the cluster's `postgres` database. Each SQL helper opens a
 * new superuser connection on the test's database and drops it on return, so session settings
 * never carry from one call to the next. The workstation helpers change the process's working
 * directory, and TearDown moves it back to the root of the work folder.
 */
#include "central/SharedTestSupport.h"

#include "central/SharedSchema.h"
#include "storage/RecordsIndex.h"
#include "support/LoadableRecordFiles.h"

#include <wx/log.h>

#include <filesystem>

namespace velyra::test {

namespace fs = std::filesystem;

// The index's notes ("CREATE") would bury the test output.
const bool quietLog = (wxLog::SetLogLevel(wxLOG_Warning), true);

// A function-local static is built on the first call and lives until the program exits, so every
// test of the program talks to the same server.
ThrowawayPostgres& sharedCluster() {
    static ThrowawayPostgres cluster;
    return cluster;
}

void SharedRepositoryTest::SetUp() {
    VELYRA_REQUIRE_POSTGRES();
    // The counter lives across tests in the process, so each SetUp asks for a new name: case_1,
    // case_2, and so on.
    static int databases = 0;
    database_ = "case_" + std::to_string(++databases);
    // Connects to the cluster's default database, because the test's database does not exist yet.
    central::PgConnection admin;
    ASSERT_TRUE(admin.open(sharedCluster().conninfo()).ok());
    // CREATE DATABASE takes no bind parameters, so the name is concatenated; it is built only from
    // the prefix and the counter.
    ASSERT_TRUE(admin.exec("CREATE DATABASE " + database_).ok()) << database_;
    central::PgConnection owner;
    connect(owner);
    // The schema is migrated through the new database's own connection before any test body runs.
    const central::Status status = central::SharedSchema::migrate(owner);
    ASSERT_TRUE(status.ok()) << status.message;
}

void SharedRepositoryTest::TearDown() {
    // A test that called enter() would otherwise leave its workstation folder as the current
    // directory.
    fs::current_path(work_.path());
}

std::string SharedRepositoryTest::conninfo(const std::string& user) const {
    // Before SetUp has named a database, `database_` is empty and the `postgres` database is used.
    return sharedCluster().conninfo(user, database_.empty() ? "postgres" : database_);
}

void SharedRepositoryTest::connect(central::PgConnection& connection, const std::string& user) const {
    const central::Status status = connection.open(conninfo(user));
    ASSERT_TRUE(status.ok()) << status.message;
}

void SharedRepositoryTest::sql(const std::string& statement) {
    central::PgConnection admin;
    connect(admin);
    const central::PgResult result = admin.exec(statement);
    ASSERT_TRUE(result.ok()) << statement << ": " << result.errorMessage();
}

void SharedRepositoryTest::sqlPastTriggers(const std::string& statement) {
    central::PgConnection admin;
    connect(admin);
    // The replica role suppresses ordinary triggers for this session only, and the connection
    // closes when the function returns.
    ASSERT_TRUE(admin.exec("SET session_replication_role = replica").ok());
    const central::PgResult result = admin.exec(statement);
    ASSERT_TRUE(result.ok()) << statement << ": " << result.errorMessage();
}

void SharedRepositoryTest::storeOnServer(const std::string& key, const std::map<std::string, std::string>& files) {
    central::PgConnection admin;
    connect(admin);
    // Inside one transaction the row and all its files become visible together at commit.
    ASSERT_TRUE(admin.begin().ok());
    const central::PgResult row = admin.exec(
        "SELECT velyra.upload_record($1, 'Subject0001', 'Subject', 'Doe', 'Jane', '', '', '', '', '', '', NULL, false,"
        " NULL)",
        {central::PgParam::text(key)});
    ASSERT_TRUE(row.ok()) << row.errorMessage();
    for (const auto& [extension, bytes] : files) {
        const central::PgResult file =
            admin.exec("SELECT velyra.upload_file($1, $2, $3)",
                       {central::PgParam::text(key), central::PgParam::text(extension), central::PgParam::bytes(bytes)});
        ASSERT_TRUE(file.ok()) << file.errorMessage();
    }
    ASSERT_TRUE(admin.commit().ok());
}

void SharedRepositoryTest::createLogin(const std::string& login, const std::string& role) {
    // Logins are cluster-wide; tests reuse a name across databases.
    central::PgConnection admin;
    connect(admin);
    // The result is not checked, so an "already exists" error from an earlier test does not stop
    // the grant below.
    admin.exec("CREATE ROLE " + login + " LOGIN");
    // An empty role leaves the login with no grants at all.
    if (role.empty()) return;
    central::SharedSchema::Role parsed;
    ASSERT_TRUE(central::SharedSchema::parseRole(role, parsed));
    const central::Status granted = central::SharedSchema::grant(admin, parsed, login);
    ASSERT_TRUE(granted.ok()) << granted.message;
}

std::map<std::string, std::string> SharedRepositoryTest::recordFiles(const std::string& key, int salt,
                                                                     std::size_t frames) {
    return loadableRecordFiles(key, salt, frames);
}

void SharedRepositoryTest::enter(const std::string& name) const {
    fs::create_directories(workstation(name));
    fs::current_path(workstation(name));
}

void SharedRepositoryTest::saveLocally(const std::string& station, const std::string& key,
                                       const std::map<std::string, std::string>& files, const std::string& surname) {
    enter(station);
    for (const auto& [extension, bytes] : files) work_.write(station + "/Repository/" + key + "." + extension, bytes);
    RecordsIndex index;
    RecordEntry entry;
    entry.key = key;
    // The index is opened after enter(), so the next name comes from this workstation's index.
    entry.recordName = index.GetNextRecordName("Subject");
    entry.surname = surname;
    entry.forename = "Jane";
    entry.dateOfBirth = "1960-02-03";
    entry.patientId = "P-42";
    entry.eventDateTime = "01/03/2026 14:30:05";
    entry.sourceId = "card-7";
    ASSERT_EQ(index.AddRecord(entry), 0);
    ASSERT_TRUE(index.Save());
}

} // namespace velyra::test
