// What velyra-cli takes as a name and how it prints what others wrote: names
// bounded and UTF-8 or refused, a line the index cannot read kept, and no
// control character from a record reaching the reader's terminal.
#include "support/RunCommand.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

#include <string>

namespace velyra {
namespace {

const std::string kCatalogue = " --catalogue " VELYRA_DATA_DIR "/ZelOptions/en_zeloptions.conf";

std::string repeat(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// One run in the folder; arguments go through the shell, so $(printf ...) makes any bytes.
test::SeparateOutputs cli(const test::TempWorkDir& dir, const std::string& arguments) {
    return test::runCommandApart("TZ=UTC HOME=" + dir.path() + " " VELYRA_RUN_DIR "/velyra-cli --workdir " +
                                     dir.path() + " " + arguments + " </dev/null",
                                 dir.path() + "/.stderr");
}

std::string entryLine(const std::string& key, const std::string& name, const std::string& surname,
                      const std::string& forename = "") {
    return "\"" + key + "\"\t\"" + name + "\"\t\"" + surname + "\"\t\"" + forename +
           "\"\t\"\"\t\"\"\t\"01 Mar 2026 14:30:05 UTC\"\t\"\"\n";
}

TEST(EntryFieldsCli, NamesTooLongOrNotUtf8AreRefusedAndNothingIsSaved) {
    if (!test::shellCommandsRun()) GTEST_SKIP() << "no POSIX shell here";
    struct Case {
        std::string args;
        std::string message;
    };
    const Case cases[] = {
        {"records save --synth --surname " + repeat("a", 5000) + kCatalogue,
         "velyra-cli: --surname: The surname can hold at most 128 characters.\n"},
        {"records save --synth --patient-id " + repeat("Ж", 3000) + kCatalogue,
         "velyra-cli: --patient-id: The patient ID can hold at most 128 characters.\n"},
        {"records save --synth --forename \"$(printf 'Caf\\351')\"" + kCatalogue,
         "velyra-cli: --forename is not valid UTF-8 text: Caf\\xe9\n"},
        {"records save --synth --surname \"$(printf 'Caf\\303')\"" + kCatalogue,
         "velyra-cli: --surname is not valid UTF-8 text: Caf\\xc3\n"},
        {"records save --synth --type \"$(printf 'Ward\\351e')\"" + kCatalogue, "--type is not valid UTF-8 text"},
        {"zuz read 2 --emulate --save --forename \"$(printf 'Caf\\351')\"" + kCatalogue,
         "velyra-cli: --forename is not valid UTF-8 text: Caf\\xe9\n"},
        {"zuz read 2 --emulate --save --surname " + repeat("b", 129) + kCatalogue,
         "velyra-cli: --surname: The surname can hold at most 128 characters.\n"},
        {"records add-type \"$(printf 'Ward\\351e')\"", "NAME is not valid UTF-8 text"},
        {"records add-type ../../etc", "A record type cannot contain slashes, backslashes or control characters."},
        {"records add-type " + repeat("W", 61), "A record type can hold at most 60 characters."},
        {"records list --filter \"$(printf 'caf\\351')\"", "--filter is not valid UTF-8 text"},
    };
    test::TempWorkDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.substr(0, 80));
        const test::SeparateOutputs r = cli(dir, c.args);
        EXPECT_EQ(2, r.status) << r.err;
        EXPECT_NE(std::string::npos, r.err.find(c.message)) << r.err;
        EXPECT_EQ("", dir.read("cache.db"));
        EXPECT_EQ(std::string::npos, dir.read("cache.index").find("etc"));
    }
    // At the limit a name is taken, and read back whole.
    const std::string longest = repeat("Ж", 128);
    EXPECT_EQ(0, cli(dir, "records save --synth --surname " + longest + kCatalogue).status);
    const test::SeparateOutputs listed = cli(dir, "records list");
    EXPECT_NE(std::string::npos, listed.out.find("\tSubject0001\t" + longest + "\t")) << listed.err;
    EXPECT_EQ("", listed.err);
}

// An earlier version saved a 5,000-letter surname: this one cannot read that
// line, and must not lose it (nor the record's files) by saving another record.
TEST(EntryFieldsCli, AnIndexLineThisVersionCannotReadSurvivesTheNextSave) {
    if (!test::shellCommandsRun()) GTEST_SKIP() << "no POSIX shell here";
    test::TempWorkDir dir;
    const std::string kept = entryLine("AED12345678280226143005", "Subject0001", repeat("a", 5000));
    dir.write("cache.index", "Subject\t1\n");
    dir.write("cache.db", kept);
    const test::SeparateOutputs saved = cli(dir, "records save --synth" + kCatalogue);
    EXPECT_EQ(0, saved.status) << saved.err;
    EXPECT_NE(std::string::npos, saved.err.find("Refused 1 lines of cache.db")) << saved.err;
    const std::string db = dir.read("cache.db");
    EXPECT_EQ(0u, db.find(kept)) << db.substr(0, 200);
    EXPECT_NE(std::string::npos, db.find("\"AED12345678010326143005\"\t\"Subject0002\""));
}

TEST(EntryFieldsCli, ControlCharactersFromRecordsAreShownEscaped) {
    if (!test::shellCommandsRun()) GTEST_SKIP() << "no POSIX shell here";
    test::TempWorkDir dir;
    // A title change, a bell, a clear screen, a C1 CSI and a DEL, as an archive or a pull could bring them.
    const std::string surname = "Evil\x1b]0;owned\x07\x1b[2J";
    const std::string forename = "Jo\xC2\x9B" "31m\x7F";
    const std::string db = entryLine("AED12345678010326143005", "Ward\x1b[5mx0001", surname, forename);
    dir.write("cache.index", "Ward\x1b[5mx\t1\n");
    dir.write("cache.db", db);
    struct Case {
        std::string args;
        std::string out, err;
    };
    const Case cases[] = {
        {"records list",
         "AED12345678010326143005\tWard\\x1b[5mx0001\tEvil\\x1b]0;owned\\x07\\x1b[2J\tJo\\xc2\\x9b31m\\x7f\t", ""},
        {"records list --filter evil",
         "AED12345678010326143005\tWard\\x1b[5mx0001\tEvil\\x1b]0;owned\\x07\\x1b[2J\t", ""},
        {"records list --json",
         "\"recordName\":\"Ward\\u001b[5mx0001\",\"surname\":\"Evil\\u001b]0;owned\\u0007\\u001b[2J\","
         "\"forename\":\"Jo\\u009b31m\\u007f\"",
         ""},
        {"records types", "Ward\\x1b[5mx\tWard\\x1b[5mx0002\n", ""},
        {"records show \"$(printf 'K\\033[2J')\"", "", "velyra-cli: no record K\\x1b[2J in the index\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const test::SeparateOutputs r = cli(dir, c.args);
        EXPECT_NE(std::string::npos, r.out.find(c.out)) << r.out;
        EXPECT_EQ(c.err, r.err);
        for (const std::string* printed : {&r.out, &r.err})
            for (char control : {'\x1b', '\x07', '\x7f'}) EXPECT_EQ(std::string::npos, printed->find(control));
        EXPECT_EQ(std::string::npos, r.out.find("\xC2\x9B"));
    }
    // What is stored stays as it was.
    EXPECT_EQ(db, dir.read("cache.db"));
}

} // namespace
} // namespace velyra
