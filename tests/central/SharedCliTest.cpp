// velyra-cli shared: a synthetic rescue saved on one workstation, pushed,
// listed, pulled on another byte for byte, reviewed, audited; and the exit
// statuses scripts rely on.
#include "central/SharedTestSupport.h"
#include "support/RunCommand.h"
#include "support/SilentServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

namespace velyra::test {
namespace {

namespace fs = std::filesystem;

const char kKey[] = "AED12345678010326143005";

using Result = SeparateOutputs;

class SharedCliTest : public SharedRepositoryTest {
protected:
    // A "shared" verb against the test's database (or the server given).
    Result cli(const std::string& station, const std::string& arguments, const std::string& server = {}) {
        return run(station, arguments + " --server '" + (server.empty() ? conninfo() : server) + "'");
    }

    Result run(const std::string& station, const std::string& arguments) {
        fs::create_directories(workstation(station));
        fs::create_directories(work_.path() + "/home");
        const std::string command = "TZ=UTC HOME=" + work_.path() + "/home " VELYRA_RUN_DIR "/velyra-cli --workdir " +
                                    workstation(station) + " " + arguments + " </dev/null";
        return runCommandApart(command, work_.path() + "/stderr");
    }
};

TEST_F(SharedCliTest, SavedRescueTravelsBetweenWorkstationsByteForByte) {
    Result r = run("ambulance", "records save --synth --voice --serial 12345678 --start '2026-03-01 14:30:05'"
                                " --surname Doe --catalogue " VELYRA_DATA_DIR "/ZelOptions/en_zeloptions.conf");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(fs::exists(workstation("ambulance") + "/Repository/" + kKey + ".au"));

    r = cli("ambulance", std::string("shared push ") + kKey);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string("uploaded\t") + kKey + "\n");
    r = cli("ambulance", std::string("shared push ") + kKey);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string("unchanged\t") + kKey + "\n");

    r = cli("office", "shared list --state new --since 2026-03-01");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind(std::string(kKey) + "\tSubject0001\tAED\t12345678\t2026-03-01 14:30:05\tnew\t", 0), 0u)
        << r.out;
    r = cli("office", "shared list --since 2026-03-02");
    EXPECT_EQ(r.out, "");

    r = cli("office", std::string("shared pull ") + kKey);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string("downloaded\t") + kKey + "\tSubject0001\n");
    for (const char* extension : {"header", "dat", "evt", "au"}) {
        const std::string file = std::string("/Repository/") + kKey + "." + extension;
        EXPECT_EQ(readFile(workstation("office") + file), readFile(workstation("ambulance") + file)) << extension;
    }
    EXPECT_NE(readFile(workstation("office") + "/cache.db").find("\"Doe\""), std::string::npos);

    r = cli("office", std::string("shared review ") + kKey + " --state reviewed --note 'good CPR'");
    EXPECT_EQ(r.status, 0) << r.err;
    r = cli("office", std::string("shared audit --record ") + kKey);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\tupload\t"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\tdownload\t"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\treview change\tnew -> reviewed: good CPR\n"), std::string::npos) << r.out;
}

// What another workstation put on the server is printed escaped, and a record
// type it names is created here only as the New Record Type entry would.
TEST_F(SharedCliTest, ServerTextsAreShownEscapedAndPulledTypesKeepTheEntryRules) {
    saveLocally("ambulance", kKey, recordFiles(kKey, 1));
    // An uploader's own index naming the record as a path.
    const std::string index = workstation("ambulance") + "/cache.db";
    std::string entries = readFile(index);
    entries.replace(entries.find("Subject0001"), 11, "../../etc0001");
    writeFile(index, entries);
    Result r = cli("ambulance", std::string("shared push ") + kKey);
    ASSERT_EQ(r.status, 0) << r.err;

    r = cli("office", std::string("shared review ") + kKey + " --state reviewed --note \"$(printf 'ok\\033]0;owned\\007\\033[2J')\"");
    ASSERT_EQ(r.status, 0) << r.err;
    const struct {
        std::string arguments;
        std::string shown;
    } cases[] = {
        {"shared list", std::string(kKey) + "\t../../etc0001\tAED\t"},
        {"shared list", "\treviewed\t"},
        {"shared list", "\tok\\x1b]0;owned\\x07\\x1b[2J\t"},
        {std::string("shared audit --record ") + kKey, "\treview change\tnew -> reviewed: ok\\x1b]0;owned\\x07\\x1b[2J\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        r = cli("office", c.arguments);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(c.shown), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
        EXPECT_EQ(r.out.find('\x07'), std::string::npos);
    }

    r = cli("office", std::string("shared pull ") + kKey);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string("downloaded\t") + kKey + "\tSubject0001\n");
    EXPECT_EQ(readFile(workstation("office") + "/cache.index").find("etc"), std::string::npos);
    EXPECT_NE(readFile(workstation("office") + "/cache.db").find("\"Subject0001\""), std::string::npos);
}

TEST_F(SharedCliTest, ExitStatusesTellScriptsWhatWentWrong) {
    createLogin("rita_rev", "reviewer");
    saveLocally("ws", kKey, recordFiles(kKey, 1));
    saveLocally("other", kKey, recordFiles(kKey, 2));
    ASSERT_EQ(cli("ws", std::string("shared push ") + kKey).status, 0);
    SilentServer silent;
    ASSERT_NE(silent.port(), 0);
    struct Case {
        const char* station;
        std::string arguments;
        std::string server; // empty: the test's database as its superuser
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"ws", "shared push AED99999999010326143005", "", 1, "no record AED99999999010326143005 in the index"},
        {"ws", "shared pull AED99999999010326143005", "", 1, "no such record in the shared repository"},
        {"ws", "shared review AED99999999010326143005 --state reviewed", "", 1, "no such record"},
        {"ws", "shared list --state done", "", 2, "--state must be"},
        {"ws", "shared list --since 1.3.2026", "", 2, "YYYY-MM-DD"},
        {"ws", "shared list --since 2026-02-31", "", 2, "YYYY-MM-DD"},
        {"ws", "shared list --until 2025-02-29", "", 2, "YYYY-MM-DD"},
        {"ws", "shared list", conninfo() + " password=secret", 2, "must not carry a password"},
        {"ws", "shared list", "postgresql://velyra_test:secret@localhost/x", 2, "must not carry a password"},
        {"ws", "shared audit --verify --record " + std::string(kKey), "", 2, "not --record"},
        {"ws", "shared audit --verify --against 12:abc", "", 2, "--against needs ID:SHA256"},
        {"ws", "shared list --limit 12x", "", 2, "invalid number '12x' for --limit"},
        {"ws", "shared frobnicate", "", 2, "unknown verb"},
        {"ws", "shared grant janitor somebody", "", 2, "grant needs ROLE"},
        {"ws", "shared list", "host=" + work_.path() + "/nowhere dbname=x", 4, "cannot connect"},
        {"ws", "shared list", "colour=blue", 2, "--server: invalid connection option"},
        // Taken but never answered: the command waits out the connection timeout.
        {"ws", "shared list", "host=127.0.0.1 port=" + std::to_string(silent.port()) + " dbname=x connect_timeout=2", 4,
         "failed: timeout expired"},
        {"ws", "shared list --after AED99999999010326143005", "", 1, "no such record in the shared repository to list after"},
        {"ws", "shared list --after 'no key'", "", 2, "--after needs a record key"},
        {"other", std::string("shared push ") + kKey, "", 5, "with other content; nothing was changed"},
        {"ws", std::string("shared push ") + kKey, conninfo("rita_rev"), 5, "permission denied"},
    };
    for (const Case& c : cases) {
        const Result r = cli(c.station, c.arguments, c.server);
        EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.arguments << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.arguments;
    }
    // A leap day is a day.
    const Result leap = cli("ws", "shared list --since 2028-02-29");
    EXPECT_EQ(leap.status, 0) << leap.err;
    const Result help = cli("ws", "shared --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("grant ROLE USER"), std::string::npos);
}

// The trail lists in the order of its numbers (10 after 9), and --verify
// names the first row that no longer fits once a superuser has changed one;
// a chain recomputed after the change no longer holds a head shipped before.
TEST_F(SharedCliTest, AuditListsInOrderAndVerifyNamesTheRowThatDoesNotFit) {
    saveLocally("ws", kKey, recordFiles(kKey, 3));
    ASSERT_EQ(cli("ws", std::string("shared push ") + kKey).status, 0);
    for (int i = 0; i < 11; ++i) sql(std::string("SELECT velyra.log_action('") + kKey + "', 'view', 'look " +
                                     std::to_string(i) + "')");
    Result r = cli("ws", "shared audit");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<int> ids;
    for (std::size_t at = 0; at < r.out.size(); at = r.out.find('\n', at) + 1) ids.push_back(std::stoi(r.out.substr(at)));
    std::vector<int> expected;
    for (int id = 1; id <= 12; ++id) expected.push_back(id);
    EXPECT_EQ(ids, expected) << r.out;

    r = cli("ws", "shared audit --verify");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("intact\t12\t12\t", 0), 0u) << r.out;
    r = cli("ws", "shared audit --head");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.out.size(), std::string("head\t12\t").size() + 64 + 1) << r.out;
    const std::string head = "12:" + r.out.substr(8, 64);
    EXPECT_EQ(cli("ws", "shared audit --verify --against " + head).status, 0);

    sqlPastTriggers("UPDATE velyra_audit.trail SET detail = 'forged' WHERE id = 5");
    r = cli("ws", "shared audit --verify");
    EXPECT_EQ(r.status, 5);
    EXPECT_NE(r.err.find("the audit trail does not verify: row 6 does not fit: it does not follow row 5"),
              std::string::npos)
        << r.err;
    sqlPastTriggers("DELETE FROM velyra_audit.trail WHERE id = 8");
    r = cli("ws", "shared audit --verify");
    EXPECT_NE(r.err.find("row 6 does not fit"), std::string::npos) << r.err;

    // Rewritten from row 5 on with every link recomputed, the chain holds in
    // itself, but not the head taken before.
    sqlPastTriggers("DO $$ DECLARE r record; previous bytea; BEGIN"
                    " FOR r IN SELECT id FROM velyra_audit.trail WHERE id > 5 ORDER BY id LOOP"
                    "  SELECT velyra_audit.digest(t.id, t.at, t.actor, t.organisation, t.record_key, t.action,"
                    "   t.detail, t.previous_sha256) INTO previous FROM velyra_audit.trail t WHERE t.id < r.id"
                    "   ORDER BY t.id DESC LIMIT 1;"
                    "  UPDATE velyra_audit.trail SET previous_sha256 = previous, id = id - (r.id > 8)::int"
                    "   WHERE id = r.id;"
                    " END LOOP; END $$");
    r = cli("ws", "shared audit --verify");
    EXPECT_EQ(r.status, 0) << r.err;
    r = cli("ws", "shared audit --verify --against " + head);
    EXPECT_EQ(r.status, 5);
    EXPECT_NE(r.err.find("it has no row 12"), std::string::npos) << r.err;
}

// The owner who set the repository up makes its first administrator;
// "push --deidentified" of a record stored with names says what it did.
TEST_F(SharedCliTest, OwnerGrantsTheFirstAdministratorAndDeidentifiedPushSaysSo) {
    createLogin("adam_adm", "");
    Result r = cli("ws", "shared grant administrator adam_adm");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "granted\tadministrator\tadam_adm\tdefault\n");
    r = cli("ws", "shared grant reviewer adam_adm --organisation west");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "granted\treviewer\tadam_adm\twest\n");

    saveLocally("ws", kKey, recordFiles(kKey, 4), "Doe");
    ASSERT_EQ(cli("ws", std::string("shared push --organisation default ") + kKey).status, 0);
    r = cli("ws", std::string("shared push --deidentified --organisation default ") + kKey);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string("de-identified\t") + kKey + "\n");
    r = cli("ws", std::string("shared push --deidentified --organisation default ") + kKey);
    EXPECT_EQ(r.out, std::string("unchanged\t") + kKey + "\n");
}

} // namespace
} // namespace velyra::test
