// What the shared repository promises an organisation, tried as an attacker
// would: each role's own login through psql, two organisations on one
// server, the owner against the audit trail, an upgrade of a store made by
// the schema before, and the limits on what an upload may store.
#include "central/SharedTestSupport.h"

#include "central/AuditChain.h"
#include "central/SharedRepository.h"
#include "central/SharedSchema.h"
#include "central/SharedSchemaMigrations.h"
#include "storage/RecordsIndex.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace velyra::test {
namespace {

using central::Outcome;
using central::PgConnection;
using central::PgParam;
using central::SharedRepository;
using central::SharedSchema;
using central::Status;

// Drives the shared store on a throwaway PostgreSQL cluster in two ways: through psql as
// individual logins, and through SharedRepository and SharedSchema as the program would. The
// fixture creates logins and grants, pushes records saved locally, and runs lists of Attack
// entries through tryAttacks. For each entry, tryAttacks compares a one-line fingerprint of
// records, files, trail, members and settings taken before and after the statement, or counts
// trail rows in the login's name. Statements use the {mine}, {theirs} and {adams} placeholders,
// which fill replaces with the three keys declared here. Tests that build their own database pass
// its name to value, fingerprint and tryAttacks; an empty name means the test's own database.
const std::string kMine = "AED10000001010326143005";   // alice's, organisation "default"
const std::string kTheirs = "AED20000002010326143005"; // bob's, organisation "north"
const std::string kAdams = "AED10000003010326143005";  // adam's, organisation "default"

// Quotes text for a POSIX shell by wrapping it in single quotes and turning each embedded quote
// into '\'', which ends the quoted run, adds an escaped quote and reopens it; for example, it's
// becomes 'it'\''s'. Both the conninfo and the SQL statement go through one shell command line, so
// both need this.
std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Looks the key up in a fresh RecordsIndex, which reads what saveLocally wrote. A missing key
// fails the test but still returns a default RecordEntry, so the caller carries on and its push
// fails on its own terms.
RecordEntry indexEntry(const std::string& key) {
    RecordsIndex index;
    const int position = index.FindRecord(key);
    EXPECT_GE(position, 0) << key;
    return position >= 0 ? index.GetRecords()[position] : RecordEntry();
}

class SharedSecurityTest : public SharedRepositoryTest {
protected:
    // psql as the login on the database (the test's unless named).
    CommandResult psql(const std::string& login, const std::string& statement, const std::string& database = {}) {
        // An empty database name means the test's own database as that login; otherwise the login
        // connects to the named database on the shared cluster.
        const std::string where = database.empty() ? conninfo(login) : sharedCluster().conninfo(login, database);
        // -X skips any psqlrc, and -q with -At prints bare unaligned values, so a count comes out
        // as "0" plus a newline. ON_ERROR_STOP makes a failed statement end with a nonzero exit
        // status, which Refused relies on. Stdin from /dev/null stops psql from ever waiting for
        // input.
        return runCommand(sharedCluster().binDir() + "/psql -X -q -At -v ON_ERROR_STOP=1 " + shellQuoted(where) +
                          " -c " + shellQuoted(statement) + " </dev/null");
    }

    // One value, as the superuser.
    std::string value(const std::string& query, const std::string& database = {}) {
        // Reads as the superuser, so tables that the tested logins may not touch are still
        // visible. Any failure, or a row count other than one, fails the test and yields "?" so
        // that later comparisons fail instead of reading a missing row.
        PgConnection admin;
        const Status opened = admin.open(database.empty() ? conninfo() : sharedCluster().conninfo(
                                                                              ThrowawayPostgres::superuser(), database));
        EXPECT_TRUE(opened.ok()) << opened.message;
        const central::PgResult result = admin.exec(query);
        EXPECT_TRUE(result.ok() && result.rows() == 1) << query << ": " << result.errorMessage();
        return result.ok() && result.rows() == 1 ? result.value(0, 0) : "?";
    }

    // Everything an attack could change, in one line.
    std::string fingerprint(const std::string& database = {}) {
        // concat_ws joins four row counts, then each record's key, surname, review state and
        // de-identified flag in key order, an md5 over all file contents in key, extension and
        // version order, and every setting in name order. Adding, removing or editing any of these
        // changes the line.
        return value("SELECT concat_ws('|', (SELECT count(*) FROM velyra.records),"
                     " (SELECT count(*) FROM velyra.record_files), (SELECT count(*) FROM velyra_audit.trail),"
                     " (SELECT count(*) FROM velyra.members), (SELECT string_agg(record_key || surname || review_state"
                     " || deidentified, ',' ORDER BY record_key) FROM velyra.records),"
                     " (SELECT md5(string_agg(content, ''::bytea ORDER BY record_key, extension, version))"
                     " FROM velyra.record_files), (SELECT string_agg(value::text, ',' ORDER BY name)"
                     " FROM velyra.settings))",
                     database);
    }

    // Counts trail rows for one actor and action; Audited reads it before and after a statement.
    std::string trailRows(const std::string& actor, const std::string& action, const std::string& database = {}) {
        return value("SELECT count(*) FROM velyra_audit.trail WHERE actor = '" + actor + "' AND action = '" + action +
                         "'",
                     database);
    }

    // What each attempt must end in: refused with nothing changed, a row of
    // the trail in the attacker's name, or this output.
    struct Attack {
        // The login whose psql runs the statement.
        std::string login;
        // SQL that may still hold placeholders until fill runs over it.
        std::string statement;
        // Refused needs a nonzero psql exit and an unchanged fingerprint; Audited needs success
        // and exactly one more trail row for this login and action; Prints needs success and
        // exactly this output.
        enum { Refused, Audited, Prints } expect;
        std::string detail; // the action audited, or the output printed
    };

    // Each entry gets a fresh fingerprint, so it is judged on its own. Entries that succeed still
    // change the store for the ones after them; for example, the evt upload adds the second
    // version that the test checks at its end.
    void tryAttacks(const std::vector<Attack>& attacks, const std::string& database = {}) {
        for (const Attack& a : attacks) {
            const std::string before = fingerprint(database);
            // The trail count is only needed, and only read, for Audited entries.
            const std::string auditedBefore =
                a.expect == Attack::Audited ? trailRows(a.login, a.detail, database) : std::string();
            const CommandResult r = psql(a.login, a.statement, database);
            switch (a.expect) {
            case Attack::Refused:
                EXPECT_NE(r.status, 0) << a.login << ": " << a.statement << " was let through:\n" << r.out;
                EXPECT_EQ(fingerprint(database), before) << a.login << ": " << a.statement << " changed something";
                break;
            case Attack::Audited:
                EXPECT_EQ(r.status, 0) << a.login << ": " << a.statement << "\n" << r.out;
                // Exactly one more row: an attempt that wrote two rows, or wrote its row under
                // another actor, fails here.
                EXPECT_EQ(std::stoi(trailRows(a.login, a.detail, database)), std::stoi(auditedBefore) + 1)
                    << a.login << ": " << a.statement << " left no '" << a.detail << "' row";
                break;
            case Attack::Prints:
                EXPECT_EQ(r.status, 0) << a.login << ": " << a.statement << "\n" << r.out;
                // With -At, psql ends each value with a newline, so an expected "0" is compared
                // with "0\n".
                EXPECT_EQ(r.out, a.detail + "\n") << a.login << ": " << a.statement;
                break;
            }
        }
    }

    // Saves the record locally under the login with the given salt, then pushes it as that login
    // without de-identifying it (the false argument). The organisation is set first; an empty name
    // leaves the choice to the repository.
    void pushAs(const std::string& login, const std::string& key, int salt, const std::string& organisation = {}) {
        saveLocally(login, key, recordFiles(key, salt, 2000));
        PgConnection connection;
        connect(connection, login);
        SharedRepository shared(connection);
        shared.setOrganisation(organisation);
        const Status pushed = shared.push(indexEntry(key), false);
        ASSERT_TRUE(pushed.ok()) << login << ": " << pushed.message;
    }

    // Creates the login as the superuser, then grants the role in the named organisation through
    // SharedSchema, so a membership row exists as well as the database role.
    void grantIn(const std::string& login, SharedSchema::Role role, const std::string& organisation) {
        PgConnection admin;
        connect(admin);
        admin.exec("CREATE ROLE " + login + " LOGIN");
        const Status granted = SharedSchema::grant(admin, role, login, organisation);
        ASSERT_TRUE(granted.ok()) << granted.message;
    }
};

// Replaces every occurrence of each placeholder. Each pass searches again from the start, which
// ends because the inserted keys hold no braces.
std::string fill(std::string statement) {
    for (const auto& [name, key] : std::map<std::string, std::string>{{"{mine}", kMine}, {"{theirs}", kTheirs},
                                                                      {"{adams}", kAdams}})
        for (std::size_t at; (at = statement.find(name)) != std::string::npos;) statement.replace(at, name.size(), key);
    return statement;
}

// Builds a velyra.upload_record call with a fixed name and type, empty text fields, a NULL, the
// de-identified flag, and either the organisation quoted or NULL when it is empty.
std::string uploadRecord(const std::string& key, const std::string& organisation, bool deidentified = false,
                         const std::string& surname = "") {
    return "SELECT velyra.upload_record('" + key + "', 'Subject0009', 'Subject', '" + surname +
           "', '', '', '', '', '', '', '', NULL, " + (deidentified ? "true" : "false") + ", " +
           (organisation.empty() ? std::string("NULL") : "'" + organisation + "'") + ")";
}

// Each role's login, through psql, tries what it must not do; each attempt
// is refused and changes nothing, or is allowed and leaves a row of the
// trail in its name.
TEST_F(SharedSecurityTest, AttacksByEachRoleAreRefusedOrAudited) {
    // An empty role string gives a login with no role; two of the logins below are made that way.
    createLogin("alice_upl", "uploader");
    createLogin("rita_rev", "reviewer");
    createLogin("adam_adm", "administrator");
    createLogin("nobody_atk", "");
    createLogin("eve_x", "");
    // This uploader is granted in organisation "north", so its record belongs there, not to the
    // default organisation of the other two logins.
    grantIn("bob_upl", SharedSchema::Role::Uploader, "north");
    // Three records under distinct keys and salts: two in the default organisation and one in
    // north, so that attempts can aim at each.
    pushAs("alice_upl", kMine, 1);
    pushAs("bob_upl", kTheirs, 2);
    pushAs("adam_adm", kAdams, 3);
    // A role handed out in psql gives no organisation.
    sql("GRANT velyra_reviewer TO eve_x");

    using A = Attack;
    // Order matters: attempts that are allowed leave rows and versions that the checks after
    // tryAttacks depend on. The login that holds the reviewer database role only through a plain
    // GRANT has no membership row, so it sees zero rows rather than an error.
    std::vector<Attack> attacks = {
        {"nobody_atk", "SELECT count(*) FROM velyra.record_list", A::Refused, ""},
        {"nobody_atk", "SELECT * FROM velyra.pull_record('{mine}')", A::Refused, ""},
        {"eve_x", "SELECT count(*) FROM velyra.record_list", A::Prints, "0"},
        {"eve_x", "SELECT count(*) FROM velyra.pull_record('{mine}')", A::Prints, "0"},
        // Patient fields, files and the trail are not read directly.
        {"alice_upl", "SELECT surname FROM velyra.records", A::Refused, ""},
        {"alice_upl", "SELECT content FROM velyra.record_files", A::Refused, ""},
        {"alice_upl", "SELECT * FROM velyra_audit.trail", A::Refused, ""},
        {"alice_upl", "SELECT * FROM velyra.audit_trail(NULL)", A::Refused, ""},
        {"alice_upl", "SELECT velyra.pull_file('{mine}', 'dat')", A::Refused, ""},
        {"alice_upl", "SELECT surname FROM velyra.pull_record('{mine}')", A::Audited, "download"},
        // Another organisation's record is not there for her.
        {"alice_upl", "SELECT count(*) FROM velyra.pull_record('{theirs}')", A::Prints, "0"},
        {"alice_upl", "SELECT count(*) FROM velyra.record_list WHERE record_key = '{theirs}'", A::Prints, "0"},
        {"alice_upl", "SELECT velyra.pull_file('{theirs}', 'dat')", A::Refused, ""},
        // Files under somebody else's key, and keys squatted.
        {"alice_upl", "SELECT velyra.upload_file('{theirs}', 'au', 'x')", A::Refused, ""},
        {"alice_upl", "SELECT velyra.upload_file('{adams}', 'au', 'x')", A::Refused, ""},
        {"alice_upl", uploadRecord(kTheirs, "north"), A::Refused, ""},
        {"alice_upl", uploadRecord(kTheirs, ""), A::Refused, ""},
        {"alice_upl", uploadRecord("SQUATTED_KEY", ""), A::Refused, ""},
        // A stored file never changes; a new version is an upload of its own.
        {"alice_upl", "UPDATE velyra.record_files SET content = 'x'", A::Refused, ""},
        {"alice_upl", "SELECT velyra.upload_file('{mine}', 'evt', 'swapped')", A::Audited, "upload"},
        // De-identified means no names, whatever is sent.
        {"alice_upl", uploadRecord("NAMED_KEY", "", true, "Doe") + "; SELECT velyra.upload_file('NAMED_KEY', 'header', 'h')",
         A::Audited, "upload"},
        // The trail takes what the database writes, and bounded details.
        {"alice_upl", "SELECT velyra.log_action('{mine}', 'download', 'forged')", A::Refused, ""},
        {"alice_upl", "SELECT velyra.log_action('{mine}', 'grant', 'forged')", A::Refused, ""},
        {"alice_upl", "SELECT velyra.log_action('{mine}', 'view', repeat('x', 50000000))", A::Audited, "view"},
        {"alice_upl", "SELECT velyra.review_record('{mine}', 'reviewed', 'by myself')", A::Refused, ""},
        {"alice_upl", "SELECT velyra.grant_role('uploader', 'nobody_x', NULL)", A::Refused, ""},
        {"alice_upl", "UPDATE velyra.settings SET value = 1000000000000", A::Refused, ""},
        {"rita_rev", "UPDATE velyra.records SET review_state = 'reviewed'", A::Refused, ""},
        {"rita_rev", "SELECT velyra.review_record('{theirs}', 'reviewed', NULL)", A::Prints, "f"},
        {"rita_rev", "SELECT count(*) FROM velyra.audit_trail('{theirs}')", A::Prints, "0"},
        {"rita_rev", "SELECT count(*) FROM velyra.audit_trail(NULL) WHERE record_key = '{theirs}'", A::Prints, "0"},
        {"rita_rev", uploadRecord("REVIEWERS_KEY", ""), A::Refused, ""},
        {"rita_rev", "SELECT velyra.review_record('{mine}', 'in review', 'looking')", A::Audited, "review change"},
        {"adam_adm", "DELETE FROM velyra.record_files", A::Refused, ""},
        {"adam_adm", "SELECT velyra.delete_record('{theirs}')", A::Prints, "f"},
        {"adam_adm", "GRANT velyra_reviewer TO nobody_x", A::Refused, ""},
        {"adam_adm", "SELECT velyra.grant_role('administrator', 'nobody_x', NULL)", A::Refused, ""},
        {"adam_adm", "SELECT velyra.grant_role('reviewer', 'nobody_x', 'north')", A::Refused, ""},
        {"adam_adm", "SELECT velyra.grant_role('reviewer', 'nobody_x', NULL)", A::Audited, "grant"},
    };
    // Placeholders must be filled before any statement reaches psql.
    for (Attack& a : attacks) a.statement = fill(a.statement);
    // Every entry runs in the test's own database.
    tryAttacks(attacks);

    // The record uploaded as de-identified with a surname was stored with an empty surname, hence
    // "|true".
    EXPECT_EQ(value("SELECT surname || '|' || deidentified FROM velyra.records WHERE record_key = 'NAMED_KEY'"),
              "|true");
    // The 50,000,000-character detail was accepted and audited, yet no stored detail is longer
    // than 2000 bytes.
    EXPECT_EQ(value("SELECT max(octet_length(detail)) <= 2000 FROM velyra_audit.trail"), "t");
    // The swapped evt upload added version 2 beside the untouched version 1 instead of overwriting
    // it.
    EXPECT_EQ(value("SELECT string_agg(version || ':' || (content = 'swapped'), ',' ORDER BY version)"
                    " FROM velyra.record_files WHERE record_key = '" + kMine + "' AND extension = 'evt'"),
              "1:false,2:true")
        << "the first version stays beside the new one";
    // Refused uploads under new keys left no rows behind.
    EXPECT_EQ(value("SELECT count(*) FROM velyra.records WHERE record_key IN ('SQUATTED_KEY', 'REVIEWERS_KEY')"), "0");
}

// The owner of the schema (not a superuser, CREATEROLE given up after init
// as the README says) makes the first administrator, and cannot rewrite,
// remove or switch off the trail.
TEST_F(SharedSecurityTest, OwnerCannotRewriteTheTrail) {
    // A static counter gives each run of this test in one process its own database, for example
    // owned_1 and then owned_2, because CREATE DATABASE fails on a name that already exists.
    static int databases = 0;
    const std::string database = "owned_" + std::to_string(++databases);
    // Roles belong to the whole cluster and outlive a database, so the login is created only if it
    // is missing.
    sql("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'olga_own') THEN"
        " CREATE ROLE olga_own LOGIN; END IF; END $$");
    // CREATEROLE is held only while migrate runs; it is removed again before any attempt, so the
    // owner is tried without it.
    sql("ALTER ROLE olga_own CREATEROLE");
    {
        PgConnection admin;
        connect(admin);
        ASSERT_TRUE(admin.exec("CREATE DATABASE " + database + " OWNER olga_own").ok());
    }
    PgConnection owner;
    ASSERT_TRUE(owner.open(sharedCluster().conninfo("olga_own", database)).ok());
    const Status migrated = SharedSchema::migrate(owner);
    ASSERT_TRUE(migrated.ok()) << migrated.message;
    sql("ALTER ROLE olga_own NOCREATEROLE");
    createLogin("adam_adm", "");
    std::string organisation;
    // An empty organisation lets grant choose one and report it through the out-parameter; the
    // first administrator lands in "default".
    const Status granted = SharedSchema::grant(owner, SharedSchema::Role::Administrator, "adam_adm", {}, &organisation);
    ASSERT_TRUE(granted.ok()) << granted.message;
    EXPECT_EQ(organisation, "default");

    using A = Attack;
    // Owning the database and schema must not be enough to disable the trail's triggers, change or
    // remove its rows, take the keeper role, switch triggers off through the replication role, or
    // replace its functions.
    const std::vector<Attack> attacks = {
        {"olga_own", "ALTER TABLE velyra_audit.trail DISABLE TRIGGER ALL", A::Refused, ""},
        {"olga_own", "DELETE FROM velyra_audit.trail", A::Refused, ""},
        {"olga_own", "UPDATE velyra_audit.trail SET detail = 'rewritten'", A::Refused, ""},
        {"olga_own", "TRUNCATE velyra_audit.trail", A::Refused, ""},
        {"olga_own", "INSERT INTO velyra_audit.trail (id, at, actor, action, previous_sha256)"
                     " VALUES (99, '2020-01-01', 'someone', 'grant', '')", A::Refused, ""},
        {"olga_own", "DROP SCHEMA velyra_audit CASCADE", A::Refused, ""},
        {"olga_own", "GRANT velyra_audit_keeper TO olga_own", A::Refused, ""},
        {"olga_own", "SET ROLE velyra_audit_keeper", A::Refused, ""},
        {"olga_own", "SET session_replication_role = replica", A::Refused, ""},
        {"olga_own", "ALTER FUNCTION velyra_audit.chain() OWNER TO olga_own", A::Refused, ""},
        {"olga_own", "CREATE OR REPLACE FUNCTION velyra_audit.refuse_change() RETURNS trigger LANGUAGE plpgsql"
                     " AS $$ BEGIN RETURN OLD; END $$", A::Refused, ""},
        // What the owner's functions may do, she may: in her own name, at the server's time.
        {"olga_own", "SELECT velyra_audit.append(NULL, NULL, 'grant', 'made up')", A::Audited, "grant"},
        {"olga_own", "SELECT velyra_audit.append(NULL, NULL, 'erase', 'made up')", A::Refused, ""},
    };
    // These attempts run against the owner's database, not the test's own.
    tryAttacks(attacks, database);

    std::vector<central::AuditRow> trail;
    // An empty key asks for the whole trail. It holds exactly two rows, the administrator grant
    // followed by the owner's own append, and the chain over them must still verify.
    ASSERT_TRUE(SharedRepository(owner).audit({}, trail).ok());
    ASSERT_EQ(trail.size(), 2u);
    EXPECT_EQ(trail[0].action, "grant");
    EXPECT_EQ(trail[0].actor, "olga_own");
    EXPECT_EQ(trail[0].detail, "velyra_administrator to adam_adm");
    EXPECT_TRUE(central::checkAuditChain(trail).intact) << central::checkAuditChain(trail).reason;
}

// Two organisations on one server: each lists, pulls, reviews and audits its
// own records alone, and cannot take the other's key.
TEST_F(SharedSecurityTest, TwoOrganisationsNeverSeeEachOthersRecords) {
    // An uploader and a reviewer in each of two organisations.
    grantIn("north_upl", SharedSchema::Role::Uploader, "north");
    grantIn("north_rev", SharedSchema::Role::Reviewer, "north");
    grantIn("south_upl", SharedSchema::Role::Uploader, "south");
    grantIn("south_rev", SharedSchema::Role::Reviewer, "south");
    const std::string northKey = "AED30000001010326143005", southKey = "AED40000001010326143005";
    pushAs("north_upl", northKey, 4);
    pushAs("south_upl", southKey, 5);
    struct Side {
        std::string reviewer, own, other;
    };
    // Both directions are checked with the same code: each reviewer against its own key and the
    // other side's key.
    for (const Side& side : {Side{"north_rev", northKey, southKey}, Side{"south_rev", southKey, northKey}}) {
        PgConnection connection;
        connect(connection, side.reviewer);
        SharedRepository shared(connection);
        std::vector<central::SharedRecordRow> rows;
        ASSERT_TRUE(shared.list({}, rows).ok());
        ASSERT_EQ(rows.size(), 1u) << side.reviewer;
        EXPECT_EQ(rows[0].key, side.own);
        std::map<std::string, std::string> states;
        // Asked about both keys, reviewStates returns only the reviewer's own; the other key is
        // absent, not present with some state.
        ASSERT_TRUE(shared.reviewStates({side.own, side.other}, states).ok());
        EXPECT_EQ(states.count(side.other), 0u);
        enter(side.reviewer);
        RecordsIndex index;
        // The other organisation's record reads as NotFound, the same answer as a key that does
        // not exist.
        EXPECT_EQ(shared.pull(side.other, index).outcome, Outcome::NotFound) << side.reviewer;
        EXPECT_TRUE(shared.pull(side.own, index).ok()) << side.reviewer;
        // Reviewing the other side's record is refused in the same way, as NotFound.
        EXPECT_EQ(shared.review(side.other, "reviewed", nullptr).outcome, Outcome::NotFound);
        std::vector<central::AuditRow> trail;
        ASSERT_TRUE(shared.audit(side.other, trail).ok());
        EXPECT_TRUE(trail.empty());
        // The whole chain, the other organisation's rows as their digests alone.
        ASSERT_TRUE(shared.audit({}, trail).ok());
        // Counts rows that come back only as digests. Shown rows must belong to the reviewer's
        // organisation, which is the first five letters of its login, for example "north" from
        // "north_rev".
        std::size_t hidden = 0;
        for (const central::AuditRow& row : trail) {
            if (row.shown) {
                EXPECT_NE(row.key, side.other);
                EXPECT_EQ(row.organisation, side.reviewer.substr(0, 5));
            } else {
                ++hidden;
                // Concatenating the four fields checks at once that a hidden row's key, actor,
                // detail and organisation are all empty.
                EXPECT_EQ(row.key + row.actor + row.detail + row.organisation, "");
            }
        }
        // The other organisation's push shares this chain, so at least one row must be hidden.
        EXPECT_GT(hidden, 0u);
        // The chain still verifies when some rows are digests alone.
        EXPECT_TRUE(central::checkAuditChain(trail).intact) << central::checkAuditChain(trail).reason;
    }
    // The south uploader holds a record of the north's key: refused, nothing changed.
    saveLocally("south_upl", northKey, recordFiles(northKey, 4, 2000));
    PgConnection south;
    connect(south, "south_upl");
    const Status taken = SharedRepository(south).push(indexEntry(northKey), false);
    EXPECT_EQ(taken.outcome, Outcome::Refused);
    EXPECT_NE(taken.message.find("belongs to another organisation"), std::string::npos) << taken.message;

    // A member of both names the organisation an upload goes to.
    PgConnection admin;
    connect(admin);
    // The superuser adds the south uploader to north as well, so it now belongs to two
    // organisations.
    ASSERT_TRUE(SharedSchema::grant(admin, SharedSchema::Role::Uploader, "south_upl", "north").ok());
    const std::string both = "AED50000001010326143005";
    saveLocally("south_upl", both, recordFiles(both, 6, 2000));
    // The connection is opened again after the grant, before the new push.
    connect(south, "south_upl");
    SharedRepository shared(south);
    // With two memberships and no organisation named, the push is refused instead of the
    // repository picking one.
    const Status ambiguous = shared.push(indexEntry(both), false);
    EXPECT_EQ(ambiguous.outcome, Outcome::Refused);
    EXPECT_NE(ambiguous.message.find("several organisations"), std::string::npos) << ambiguous.message;
    shared.setOrganisation("north");
    EXPECT_TRUE(shared.push(indexEntry(both), false).ok());
    EXPECT_EQ(value("SELECT organisation FROM velyra.records WHERE record_key = '" + both + "'"), "north");
}

// A store made by the schema before (version 2) upgrades in place: its
// records, files, trail and role holders are all kept, and the trail becomes
// the start of an intact chain.
TEST_F(SharedSecurityTest, UpgradeFromVersion2KeepsEverything) {
    // Same per-run database naming as in the owner test.
    static int databases = 0;
    const std::string database = "version2_" + std::to_string(++databases);
    {
        PgConnection admin;
        connect(admin);
        ASSERT_TRUE(admin.exec("CREATE DATABASE " + database).ok());
    }
    PgConnection old;
    ASSERT_TRUE(old.open(sharedCluster().conninfo(ThrowawayPostgres::superuser(), database)).ok());
    // The old schema is built inside one transaction and committed only once every statement has
    // succeeded.
    ASSERT_TRUE(old.begin().ok());
    // The schema and the migrations table that the version 1 and 2 statements expect are created
    // by hand.
    for (const char* statement : {"CREATE SCHEMA velyra",
                                  "CREATE TABLE velyra.schema_migrations (version integer PRIMARY KEY,"
                                  " description text NOT NULL, applied_by text NOT NULL DEFAULT session_user,"
                                  " applied_at timestamptz NOT NULL DEFAULT now())"})
        ASSERT_TRUE(old.exec(statement).ok());
    // Applies the migrations in list order and records each one, stopping at the first version
    // above 2; this relies on the list being in ascending order.
    for (const central::SchemaMigration& migration : central::schemaMigrations()) {
        if (migration.version > 2) break;
        for (const char* statement : migration.statements) {
            const central::PgResult result = old.exec(statement);
            ASSERT_TRUE(result.ok()) << statement << ": " << result.errorMessage();
        }
        ASSERT_TRUE(old.exec("INSERT INTO velyra.schema_migrations (version, description) VALUES (" +
                             std::to_string(migration.version) + ", 'before')")
                        .ok());
    }
    ASSERT_TRUE(old.commit().ok());
    // What version 2 held: a record with its files, reviewed and viewed; a
    // row marked de-identified that holds a name; a reviewer given the role.
    const auto files = recordFiles(kMine, 7, 2000);
    createLogin("rita_rev", "");
    // Version 2 content: a named record that is then reviewed, a row marked de-identified that
    // still has a surname, a view logged through log_action, and the reviewer role given by a
    // plain GRANT.
    for (const std::string& statement :
         {std::string("INSERT INTO velyra.records (record_key, record_name, record_type, surname, uploaded_by,"
                      " uploaded_at) VALUES ('" + kMine + "', 'Subject0001', 'Subject', 'Doe', '', now())"),
          std::string("INSERT INTO velyra.records (record_key, record_name, record_type, surname, deidentified,"
                      " uploaded_by, uploaded_at) VALUES ('NAMED', 'Subject0002', 'Subject', 'Roe', true, '', now())"),
          std::string("UPDATE velyra.records SET review_state = 'reviewed', review_note = 'fine' WHERE record_key = '" +
                      kMine + "'"),
          std::string("SELECT velyra.log_action('" + kMine + "', 'view', '')"),
          std::string("GRANT velyra_reviewer TO rita_rev")})
        ASSERT_TRUE(old.exec(statement).ok()) << statement;
    // The server computes each digest with sha256; the positional VALUES list depends on the
    // column order that version 2 created.
    for (const auto& [extension, bytes] : files)
        ASSERT_TRUE(old.exec("INSERT INTO velyra.record_files VALUES ($1, $2, $3, sha256($3))",
                             {PgParam::text(kMine), PgParam::text(extension), PgParam::bytes(bytes)})
                        .ok());
    // The version 2 trail lived in velyra.audit; its rows are flattened here to compare after the
    // upgrade.
    const std::string trailBefore =
        value("SELECT string_agg(id || actor || record_key || action || detail, ',' ORDER BY id) FROM velyra.audit",
              database);

    std::vector<int> applied;
    const Status migrated = SharedSchema::migrate(old, &applied);
    ASSERT_TRUE(migrated.ok()) << migrated.message;
    // Only migration 3 is applied; versions 1 and 2 are already recorded.
    EXPECT_EQ(applied, std::vector<int>({3}));

    // The same ids, actors, keys, actions and details now sit in velyra_audit.trail.
    EXPECT_EQ(value("SELECT string_agg(id || actor || record_key || action || detail, ',' ORDER BY id)"
                    " FROM velyra_audit.trail",
                    database),
              trailBefore);
    // Both records land in "default". The de-identified flag on the row that still held a surname
    // is cleared, so the row is not presented as free of names.
    EXPECT_EQ(value("SELECT string_agg(record_key || organisation || deidentified || review_state, ','"
                    " ORDER BY record_key) FROM velyra.records",
                    database),
              kMine + "defaultfalsereviewed,NAMEDdefaultfalsenew");
    // The plain GRANT from version 2 became a membership row in the default organisation.
    EXPECT_EQ(value("SELECT string_agg(organisation || role, ',') FROM velyra.members WHERE login = 'rita_rev'",
                    database),
              "defaultreviewer");
    std::vector<central::AuditRow> trail;
    ASSERT_TRUE(SharedRepository(old).audit({}, trail).ok());
    // Four rows, and the chain verifies across them, so the carried-over rows are linked into it.
    EXPECT_EQ(trail.size(), 4u);
    EXPECT_TRUE(central::checkAuditChain(trail).intact) << central::checkAuditChain(trail).reason;

    // The reviewer reads the record whole, as it was stored.
    PgConnection reviewer;
    ASSERT_TRUE(reviewer.open(sharedCluster().conninfo("rita_rev", database)).ok());
    enter("desk");
    RecordsIndex index;
    const Status pulled = SharedRepository(reviewer).pull(kMine, index);
    ASSERT_TRUE(pulled.ok()) << pulled.message;
    // Each pulled file must match the bytes inserted under version 2.
    for (const auto& [extension, bytes] : files)
        EXPECT_EQ(readFile("Repository/" + kMine + "." + extension), bytes) << extension;
    // The named record keeps its surname through the upgrade and the pull.
    EXPECT_EQ(index.GetRecords()[0].surname, "Doe");
}

// What an upload may store is bounded on the server, per file and per
// record; over a bound nothing of the record is kept.
TEST_F(SharedSecurityTest, ServerRefusesFilesAndRecordsOverItsLimits) {
    // Larger files, so both the per-file and per-record bounds can be set just under what this
    // record needs.
    const auto files = recordFiles(kMine, 8, 30000);
    saveLocally("ws", kMine, files);
    std::size_t total = 0, largest = 0;
    for (const auto& [extension, bytes] : files) {
        total += bytes.size();
        largest = std::max(largest, bytes.size());
    }
    struct Limit {
        std::string setting;
        std::size_t value;
        const char* says;
    };
    // Each bound sits one byte short. If the largest file were 30000 bytes, max_file_bytes would
    // be 29999; max_record_bytes is total - 1, so it refuses the record even though every file
    // fits on its own.
    const Limit limits[] = {
        {"max_file_bytes", largest - 1, "bytes a file may hold"},
        {"max_record_bytes", total - 1, "bytes a record may hold"},
    };
    PgConnection connection;
    connect(connection);
    for (const Limit& limit : limits) {
        // Every setting is first raised to 1,000,000,000, so only the one lowered next can bind in
        // each round.
        sql("UPDATE velyra.settings SET value = 1000000000");
        sql("UPDATE velyra.settings SET value = " + std::to_string(limit.value) + " WHERE name = '" + limit.setting +
            "'");
        const Status refused = SharedRepository(connection).push(indexEntry(kMine), false);
        EXPECT_EQ(refused.outcome, Outcome::Refused) << limit.setting;
        EXPECT_NE(refused.message.find(limit.says), std::string::npos) << refused.message;
        // After a refusal, neither the record nor any of its files was kept.
        EXPECT_EQ(value("SELECT count(*) FROM velyra.records"), "0");
        EXPECT_EQ(value("SELECT count(*) FROM velyra.record_files"), "0");
    }
    // Limits equal to the exact sizes are accepted, so both bounds are inclusive.
    sql("UPDATE velyra.settings SET value = " + std::to_string(total) + " WHERE name = 'max_record_bytes'");
    sql("UPDATE velyra.settings SET value = " + std::to_string(largest) + " WHERE name = 'max_file_bytes'");
    EXPECT_TRUE(SharedRepository(connection).push(indexEntry(kMine), false).ok());
}

// A record the program could not open is not sent: nobody could pull it,
// and it would hold its key against the right record.
TEST_F(SharedSecurityTest, RecordThatDoesNotLoadIsNotPushed) {
    auto files = recordFiles(kMine, 9, 3000);
    // Dropping the last byte of the dat file makes the record fail to load locally.
    files["dat"].resize(files["dat"].size() - 1);
    saveLocally("ws", kMine, files);
    PgConnection connection;
    connect(connection);
    // The refusal comes before anything is stored, so the key is not taken.
    const Status refused = SharedRepository(connection).push(indexEntry(kMine), false);
    EXPECT_EQ(refused.outcome, Outcome::Refused);
    EXPECT_NE(refused.message.find("does not load"), std::string::npos) << refused.message;
    EXPECT_EQ(value("SELECT count(*) FROM velyra.records"), "0");
}

// Pushed de-identified, a record already stored with the patient's names
// loses them (and the trail says so); it is not left as it was.
TEST_F(SharedSecurityTest, DeidentifiedPushRemovesNamesStoredBefore) {
    // Saved with a surname, then pushed once named so the server holds the name.
    saveLocally("ws", kMine, recordFiles(kMine, 10, 2000), "Doe");
    PgConnection connection;
    connect(connection);
    SharedRepository shared(connection);
    ASSERT_TRUE(shared.push(indexEntry(kMine), false).ok());
    std::vector<SharedRepository::PushResult> results;
    // The list form pushes with de-identification on and reports each record through the callback.
    // The record counts as de-identified now and not as already stored unchanged.
    ASSERT_TRUE(shared.push({indexEntry(kMine)}, true, {}, [&](const auto& r) { results.push_back(r); }).ok());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].status.ok()) << results[0].status.message;
    EXPECT_TRUE(results[0].deidentifiedNow);
    EXPECT_FALSE(results[0].alreadyThere);
    // Surname, forename, date of birth and patient id must all be empty, leaving only the flag's
    // "true".
    EXPECT_EQ(value("SELECT surname || forename || date_of_birth || patient_id || deidentified FROM velyra.records"),
              "true");
    // Removing the names left exactly one de-identify row in the trail.
    EXPECT_EQ(value("SELECT count(*) FROM velyra_audit.trail WHERE action = 'de-identify'"), "1");
}

// TLS with the server verified unless the setting names another sslmode; a
// server on this machine, through its Unix socket, needs none and is not warned of.
TEST_F(SharedSecurityTest, ConnectionsVerifyTheServerUnlessToldOtherwise) {
    struct Case {
        std::string extra;
        std::string mode;
    };
    // With no sslmode given, the connection uses verify-full; a mode named in the conninfo is kept
    // as it stands.
    for (const Case& c : {Case{"", "verify-full"}, Case{" sslmode=disable", "disable"},
                          Case{" sslmode=require", "require"}}) {
        PgConnection connection;
        ASSERT_TRUE(connection.open(conninfo() + c.extra).ok()) << c.extra;
        EXPECT_EQ(connection.sslMode(), c.mode) << c.extra;
        // The test cluster is reached through its Unix socket, so no transport warning is given
        // whatever the mode.
        EXPECT_EQ(connection.transport(), PgConnection::Transport::LocalSocket);
        EXPECT_EQ(connection.transportWarning(), "");
    }
    ::setenv("PGSSLMODE", "prefer", 1);
    // PGSSLMODE, the libpq environment setting, is honoured instead of verify-full; the test
    // unsets it afterwards so later tests see the default again.
    PgConnection fromEnvironment;
    ASSERT_TRUE(fromEnvironment.open(conninfo()).ok());
    EXPECT_EQ(fromEnvironment.sslMode(), "prefer");
    ::unsetenv("PGSSLMODE");
}

} // namespace
} // namespace velyra::test
