// The conventions every velyra-cli group keeps: exit statuses, strict values,
// paths relative to the shell's folder, results alone on standard output.
#include "support/RunCommand.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace velyra {
namespace {

namespace fs = std::filesystem;

// The status is -1 when killed by a signal (an uncaught exception aborts).
using CliRun = test::SeparateOutputs;

// Runs a command line in the shell folder `from`, standard output and standard
// error apart, with no terminal and, unless it redirects it, nothing on standard input.
CliRun shell(const test::TempWorkDir& dir, const std::string& from, const std::string& commandLine) {
    const std::string input = commandLine.find('<') == std::string::npos ? " </dev/null" : "";
    const std::string command = "cd " + dir.path() + "/" + from + " && TZ=UTC HOME=" + dir.path() + "/home setsid " +
                                commandLine + input;
    return test::runCommandApart(command, dir.path() + "/stderr");
}

CliRun cli(const test::TempWorkDir& dir, const std::string& from, const std::string& arguments) {
    return shell(dir, from, VELYRA_RUN_DIR "/velyra-cli " + arguments);
}

// A shell folder "sh" beside a working folder "w" holding the shipped catalogue,
// a generated HXU card "sh/card" and a synthetic event file "sh/r.evt".
class CliConventions : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"sh", "w/ZelOptions", "bare", "home"}) fs::create_directories(dir.path() + "/" + folder);
        fs::copy_file(VELYRA_DATA_DIR "/ZelOptions/en_zeloptions.conf", dir.path() + "/w/ZelOptions/en_zeloptions.conf");
        for (const std::string& args : {std::string("card make card --incidents 2"), std::string("synth r")})
            ASSERT_EQ(0, run(args).status) << args;
    }
    CliRun run(const std::string& arguments) const { return cli(dir, "sh", "--workdir ../w " + arguments); }

    test::TempWorkDir dir;
};

struct Case {
    std::string args;
    int status;
    std::string err; // a piece of standard error
};

TEST_F(CliConventions, ExitStatusesOfEveryGroup) {
    const std::string catalogue = VELYRA_DATA_DIR "/ZelOptions/en_zeloptions.conf";
    const Case cases[] = {
        // 1 not found
        {"card read card 3", 1, "no incident at 3"},
        {"catalogue " + catalogue + " --code 65000", 1, "no such entry"},
        {"datacell read 4 --emulate usb", 1, "no incident at 4"},
        {"records show AED00000000010101000000", 1, "no record AED00000000010101000000"},
        {"zuz read 5 --emulate", 1, "no incident at 5"},
        {"card analyse card 3", 1, "no incident at 3"},
        {"records analyse AED00000000010101000000", 1, "no record AED00000000010101000000"},
        {"records export-csv AED00000000010101000000 --out o", 1, "no record AED00000000010101000000"},
        {"records save --synth --type Ward", 1, "The record type \"Ward\" does not exist"},
        // 2 usage
        {"", 2, "usage: velyra-cli"},
        {"nonsense", 2, "unknown group nonsense"},
        {"card frob card", 2, "unknown verb card frob"},
        {"catalogue " + catalogue + " --code", 2, "--code needs a value"},
        {"datacell info --emulate", 2, "--emulate needs a value (usb or parallel)"},
        {"events r.evt --bogus", 2, "unknown option --bogus"},
        {"format-ecg only-one", 2, "format-ecg takes IN.u8 and OUT.sig"},
        {"records list --all", 2, "unknown option --all"},
        {"synth x --seed 12x", 2, "invalid number '12x' for --seed"},
        {"zuz list --emulate --json --lang xx", 2, "unknown language code 'xx' for --lang"},
        {"help nothing", 2, "help takes one of the groups"},
        {"card read card 2 --json", 2, "--json goes with card analyse"},
        {"records export-edf HXU12345678010326143005", 2, "needs --out DIR"},
        {"records report HXU12345678010326143005 --out o --paper a3", 2, "--paper wants a4 or letter"},
        {"records export-json HXU12345678010326143005 --out o --bogus", 2, "unknown option --bogus"},
        {"shared frobnicate", 2, "unknown verb frobnicate"},
        // 3 input missing or unreadable
        {"card list nocard", 3, "no HXU card in"},
        {"card config nocard", 3, "no config.dat"},
        {"catalogue missing.conf", 3, "cannot read catalogue"},
        {"events missing.evt", 3, "cannot read missing.evt"},
        {"format-ecg missing.u8 out.sig", 3, "cannot read missing.u8"},
        {"records import missing.vlr", 3, "no archive missing.vlr"},
        {"synth x --catalogue missing.conf", 3, "cannot read catalogue"},
        {"records analyse HXU12345678010326143005 --catalogue missing.conf", 3, "cannot read catalogue"},
        // 4 device not reachable (no adapter, no reader on this machine)
        {"zuz info", 4, "no adapter"},
        {"datacell list", 4, "no Data-Cell answers"},
        {"zuz analyse 1", 4, "no adapter"},
        {"shared list --server 'host=/nonexistent-velyra-socket dbname=x'", 4, "cannot connect"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun r = run(c.args);
        EXPECT_EQ(c.status, r.status) << r.err;
        EXPECT_NE(std::string::npos, r.err.find(c.err)) << r.err;
        EXPECT_EQ("", r.out) << "a failure prints no result";
    }
}

TEST_F(CliConventions, RefusalsExitFive) {
    ASSERT_EQ(0, run("records save --synth").status);
    const Case cases[] = {
        {"records save --synth", 5, "already exists"},
        {"records delete AED12345678010326143005 --password-stdin </dev/null", 2, "no password on standard input"},
        {"records add-type Subject", 5, "Record type already exists"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun r = run(c.args);
        EXPECT_EQ(c.status, r.status) << r.err;
        EXPECT_NE(std::string::npos, r.err.find(c.err)) << r.err;
    }
    dir.write("wrong", "not the password\n");
    const CliRun wrong = run("records delete AED12345678010326143005 --password-stdin <../wrong");
    EXPECT_EQ(5, wrong.status) << wrong.err;
    EXPECT_NE(std::string::npos, wrong.err.find("Incorrect Password Entered")) << wrong.err;
}

// Every option given a bad value, or none, is a usage error with a message
// naming it, never a crash or a value silently taken.
TEST_F(CliConventions, EveryOptionRefusesBadValues) {
    struct Option {
        std::string command; // the verb and operands the option goes with
        std::string option;
        std::vector<std::string> badValues;
        std::string message; // what the bad values say
    };
    const Option options[] = {
        {"synth x", "--seed", {"abc", "12x", "-1", "99999999999999999999", "4294967296", "' 7'", "+7", "''"}, "--seed"},
        {"synth x", "--device", {"toaster"}, "unknown device"},
        {"synth x", "--scenario", {"picnic"}, "unknown scenario"},
        {"synth x", "--start", {"yesterday", "'2026-02-30 10:00:00'", "'2026-03-01 14:30:05x'"}, "--start"},
        {"synth x", "--lang", {"xx", "EN"}, "unknown language code"},
        {"synth x", "--catalogue", {}, ""},
        {"synth x", "--truth", {}, ""},
        {"synth x", "--compression-ohms", {"abc", "1.", ".5", "-1", "1e2", "1,5", "0.05", "11"}, "--compression-ohms"},
        {"synth x --compression-ohms 2", "--icg-noise-ohms", {"x", "2"}, "--icg-noise-ohms"},
        {"card make c2", "--incidents", {"x", "501", "-1", "3.5"}, "--incidents"},
        {"card make c2", "--serial", {"1234", "abcdefgh"}, "--serial wants 8 digits"},
        {"card make c2", "--last", {"noon"}, "--last"},
        {"card config card", "--today", {"2025-13-45", "today"}, "--today"},
        {"card read card", "--type", {}, ""},
        {"catalogue " VELYRA_DATA_DIR "/ZelOptions/en_zeloptions.conf", "--code", {"seven", "7x", "99999999999"}, "--code"},
        {"catalogue " VELYRA_DATA_DIR "/ZelOptions/en_zeloptions.conf --sub energyLevel", "", {"x"}, "--sub"},
        {"datacell info", "--emulate", {"serial"}, "--emulate wants usb or parallel"},
        {"zuz info --emulate", "--firmware", {"newest"}, "unknown firmware"},
        {"zuz read --emulate", "", {"one", "-1", "1x"}, "POSITION"},
        {"zuz analyse --emulate", "", {"one", "-1", "1x"}, "POSITION"},
        {"datacell analyse --emulate usb", "", {"one", "1x"}, "POSITION"},
        {"records report HXU12345678010326143005 --out o", "--paper", {"a3"}, "--paper wants a4 or letter"},
        {"shared list", "--server", {}, ""},
        {"records save --synth", "--device", {"toaster"}, "unknown device"},
        {"records save --synth", "--serial", {"1234"}, "--serial wants 8 digits"},
        {"records save --synth", "--start", {"noon"}, "--start"},
        {"records show AED12345678010326143005", "--lang", {"xx"}, "unknown language code"},
        {"", "--workdir", {}, ""},
    };
    for (const Option& o : options) {
        for (const std::string& value : o.badValues) {
            const std::string args = o.command + " " + o.option + " " + value;
            SCOPED_TRACE(args);
            const CliRun r = run(args);
            EXPECT_EQ(2, r.status) << r.err;
            EXPECT_NE(std::string::npos, r.err.find(o.message)) << r.err;
            EXPECT_EQ("", r.out);
        }
        if (o.option.empty()) continue;
        // The option last, without its value.
        const std::string args = o.command + " " + o.option;
        SCOPED_TRACE(args);
        const CliRun r = o.option == "--workdir" ? cli(dir, "sh", "--workdir") : run(args);
        EXPECT_EQ(2, r.status) << r.err;
        EXPECT_NE(std::string::npos, r.err.find(o.option + " needs a value")) << r.err;
    }
}

TEST_F(CliConventions, PathsAreRelativeToTheShellFolder) {
    // Made from "sh" with the working folder "w": the card, the event file and
    // the dump land in "sh", the saved record and the memory image in "w".
    EXPECT_TRUE(fs::exists(dir.path() + "/sh/card/data.dat"));
    EXPECT_TRUE(fs::exists(dir.path() + "/sh/r.evt"));
    EXPECT_FALSE(fs::exists(dir.path() + "/w/card"));
    const Case cases[] = {
        {"card list card", 0, ""},
        {"events r.evt", 0, ""},
        {"format-ecg r.ecg r.sig", 0, ""},
        {"zuz dump image.bin --emulate", 0, ""},
        {"card read card 2 --save", 0, ""},
        {"records export archive.vlr HXU12345678010326143005", 0, ""},
        {"catalogue ../w/ZelOptions/en_zeloptions.conf", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun r = run(c.args);
        EXPECT_EQ(c.status, r.status) << r.err;
    }
    for (const char* made : {"sh/r.sig", "sh/image.bin", "sh/archive.vlr", "w/12345678.bin",
                             "w/Repository/HXU12345678010326143005.header"})
        EXPECT_TRUE(fs::exists(dir.path() + "/" + made)) << made;
    for (const char* stray : {"w/r.sig", "w/image.bin", "w/archive.vlr", "sh/Repository"})
        EXPECT_FALSE(fs::exists(dir.path() + "/" + stray)) << stray;
    // --workdir itself is named relative to the shell's folder, each time it is given.
    const CliRun twice = cli(dir, "sh", "--workdir ../bare --workdir ../w records list");
    EXPECT_EQ(0, twice.status) << twice.err;
    EXPECT_NE(std::string::npos, twice.out.find("HXU12345678010326143005")) << twice.out;
    EXPECT_EQ(3, cli(dir, "sh", "--workdir nowhere records list").status);
}

// Results alone on standard output, whatever the device and record layers
// say on the way; --json lists read by an independent parser.
TEST_F(CliConventions, ListingsAsJson) {
    ASSERT_EQ(0, run("records save --synth --surname 'D\"oe' --forename 'Jo\\tAnn'").status);
    const struct {
        std::string args;
        std::string check; // a jq expression that must hold
    } cases[] = {
        {"card list card --json", "length == 2 and .[0].position == 1 and .[1].position == 2 and .[1].autostart == false and "
                                  ".[1].selfTest == null and (.[0].eventSectors | length) == 2"},
        {"zuz list --emulate --json", "length == 4 and .[1].kind == \"patient\" and .[1].duration == 249 and "
                                      ".[1].start == \"2026-02-27 14:30:05\""},
        {"datacell list --emulate usb --json", "length == 3 and (.[0].voiceSectors | length) == 2"},
        {"records list --json", "length == 1 and .[0].key == \"AED12345678010326143005\" and "
                                ".[0].surname == \"D\\\"oe\" and .[0].recordName == \"Subject0001\""},
        {"records show AED12345678010326143005 --json",
         ".record == \"Subject0001\" and .signals == 1 and (.events | length) > 3 and "
         "(.events | map(select(.mnemonic == \"EV_SYS_SHOCK\")) | length) == 2"},
        {"records types --json", ".[0].type == \"Subject\" and .[0].next == \"Subject0002\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun r = run(c.args);
        ASSERT_EQ(0, r.status) << r.err;
        dir.write("out.json", r.out);
        const CliRun parsed = shell(dir, "sh", "jq -e '" + c.check + "' ../out.json >/dev/null");
        EXPECT_EQ(0, parsed.status) << r.out << parsed.err;
    }
    // Asking for JSON where nothing is listed is a mistake, not ignored.
    EXPECT_EQ(2, run("zuz info --emulate --json").status);
}

TEST_F(CliConventions, HelpOfEveryGroupAndVerbsWithoutACatalogue) {
    for (const char* group : {"card", "catalogue", "datacell", "events", "format-ecg", "records", "synth", "zuz"}) {
        SCOPED_TRACE(group);
        const CliRun help = cli(dir, "sh", std::string("help ") + group);
        EXPECT_EQ(0, help.status);
        EXPECT_NE(std::string::npos, help.out.find(std::string("usage: velyra-cli ") + group)) << help.out;
        EXPECT_EQ(help.out, cli(dir, "sh", std::string(group) + " --help").out);
    }
    // A copy of the program in "bare", run there: no catalogue anywhere it
    // looks, and the ZUZ's identity and clock need none.
    fs::copy_file(VELYRA_RUN_DIR "/velyra-cli", dir.path() + "/bare/velyra-cli");
    const CliRun info = shell(dir, "bare", "./velyra-cli zuz info --emulate");
    EXPECT_EQ(0, info.status) << info.err;
    EXPECT_NE(std::string::npos, info.out.find("serial\t12345678\n")) << info.out;
    const CliRun list = shell(dir, "bare", "./velyra-cli zuz list --emulate");
    EXPECT_EQ(3, list.status);
    EXPECT_NE(std::string::npos, list.err.find("no event catalogue")) << list.err;
}

} // namespace
} // namespace velyra
