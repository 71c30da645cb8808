/*
 * Creates and upgrades the shared repository's PostgreSQL schema, reads its version and hands out
 * its roles. migrate does all its work in one transaction. It takes an advisory lock and makes
 * sure the velyra schema and its schema_migrations table exist. It then reads the version through
 * currentVersion, runs every newer migration from schemaMigrations and records each one. grant
 * strips the "velyra_" prefix from the role and leaves the permission check to the server function
 * grant_role.
 */
#include "central/SharedSchema.h"

#include "central/PgConnection.h"
#include "central/SharedSchemaMigrations.h"

#include <memory>

namespace velyra::central {

namespace {

// Serialises migrations of one database: a second "init" waits, then finds nothing to do.
const char kLockMigrations[] = "SELECT pg_advisory_xact_lock(hashtext('velyra.schema'))";

// The failed result becomes a Status before the rollback, so each error path in migrate ends the
// open transaction before returning.
Status fail(PgConnection& connection, const PgResult& result, const std::string& doing) {
    const Status status = connection.failure(result, doing);
    connection.rollback();
    return status;
}

} // namespace

// Takes the last listed migration as the newest, so schemaMigrations has to stay in ascending
// version order.
int SharedSchema::latestVersion() { return schemaMigrations().back().version; }

Status SharedSchema::currentVersion(PgConnection& connection, int& version) {
    version = 0;
    // to_regclass yields NULL instead of an error when the table is absent, so a database never
    // set up reads as version 0. The boolean comes back as the text "t" or "f".
    const PgResult exists = connection.exec("SELECT to_regclass('velyra.schema_migrations') IS NOT NULL");
    if (!exists.ok()) return connection.failure(exists, "reading the schema version");
    if (exists.value(0, 0) != "t") return Status::success();
    // coalesce gives 0 when the table exists but has no rows yet.
    const PgResult result = connection.exec("SELECT coalesce(max(version), 0) FROM velyra.schema_migrations");
    if (!result.ok()) return connection.failure(result, "reading the schema version");
    version = std::stoi(result.value(0, 0));
    return Status::success();
}

Status SharedSchema::migrate(PgConnection& connection, std::vector<int>* applied) {
    // Every pending migration runs in this one transaction, so a failure in any of them also
    // undoes those applied earlier in the same call.
    Status status = connection.begin();
    if (!status.ok()) return status;
    // The lock comes first and is held until commit or rollback. A concurrent migrate blocks here,
    // then reads the version this one committed.
    for (const char* sql : {kLockMigrations, "CREATE SCHEMA IF NOT EXISTS velyra",
                            "CREATE TABLE IF NOT EXISTS velyra.schema_migrations ("
                            " version integer PRIMARY KEY, description text NOT NULL,"
                            " applied_by text NOT NULL DEFAULT session_user,"
                            " applied_at timestamptz NOT NULL DEFAULT now())"}) {
        const PgResult result = connection.exec(sql);
        if (!result.ok()) return fail(connection, result, "setting up the shared repository");
    }
    int version = 0;
    status = currentVersion(connection, version);
    if (!status.ok()) {
        connection.rollback();
        return status;
    }
    if (version > latestVersion()) {
        connection.rollback();
        return Status::of(Outcome::Refused, "the shared repository is at schema version " + std::to_string(version) +
                                                ", newer than this program knows (" +
                                                std::to_string(latestVersion()) + "); update the program");
    }
    // Example: at version 1, with migrations 1, 2 and 3 listed, 1 is skipped, 2 and 3 run in that
    // order, and applied receives {2, 3}.
    for (const SchemaMigration& migration : schemaMigrations()) {
        if (migration.version <= version) continue;
        const std::string doing = "migrating to schema version " + std::to_string(migration.version);
        for (const char* sql : migration.statements) {
            const PgResult result = connection.exec(sql);
            if (!result.ok()) return fail(connection, result, doing);
        }
        // The version is sent as text and cast in SQL. Recording it in the same transaction means
        // the statements and the version reached are committed together.
        const PgResult noted =
            connection.exec("INSERT INTO velyra.schema_migrations (version, description) VALUES ($1::integer, $2)",
                            {PgParam::text(std::to_string(migration.version)), PgParam::text(migration.description)});
        if (!noted.ok()) return fail(connection, noted, doing);
        if (applied) applied->push_back(migration.version);
    }
    return connection.commit();
}

// Only these three exact lower-case spellings match. Anything else returns false and leaves role
// as it was.
bool SharedSchema::parseRole(const std::string& name, Role& role) {
    if (name == "uploader") role = Role::Uploader;
    else if (name == "reviewer") role = Role::Reviewer;
    else if (name == "administrator") role = Role::Administrator;
    else return false;
    return true;
}

const char* SharedSchema::databaseRoleName(Role role) {
    switch (role) {
    case Role::Uploader: return "velyra_uploader";
    case Role::Reviewer: return "velyra_reviewer";
    case Role::Administrator: return "velyra_administrator";
    }
    return "";
}

Status SharedSchema::grant(PgConnection& connection, Role role, const std::string& login,
                           const std::string& organisation, std::string* grantedIn) {
    if (login.empty()) return Status::of(Outcome::Refused, "granting: no user named");
    // Example: Role::Reviewer gives "velyra_reviewer", which is cut to "reviewer", the spelling
    // grant_role accepts.
    std::string name = databaseRoleName(role);
    name.erase(0, std::string("velyra_").size());
    // The server checks who may grant what where, grants, and writes the trail.
    const PgResult granted =
        connection.exec("SELECT velyra.grant_role($1, $2, $3)",
                        {PgParam::text(name), PgParam::text(login),
                         organisation.empty() ? PgParam::null() : PgParam::text(organisation)});
    if (!granted.ok()) return connection.failure(granted, "granting " + name + " to " + login);
    // grant_role returns the organisation it granted in. When organisation was empty it was sent
    // as SQL NULL, and this is the organisation the server chose.
    if (grantedIn) *grantedIn = granted.value(0, 0);
    return Status::success();
}

} // namespace velyra::central
