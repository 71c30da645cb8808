// velyra-cli's service verbs on the emulated ZUZ and Data-Cell: clocks,
// configuration, diagnostic tests, erase, record types.
#include "security/Password.h"

#include "support/RunCommand.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

#include <wx/fileconf.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace velyra {
namespace {

using Result = test::SeparateOutputs;

// Runs in the test's folder with the shipped catalogue, HOME in the folder
// (the program's password there is "lime"), no terminal, and `input` on
// standard input.
class ServiceCli : public ::testing::Test {
protected:
    // The home folder must exist before the store is written, and the store goes out of scope when
    // SetUp returns, so the password file is on disk before any run. ASSERT_TRUE stops the test if
    // the password cannot be set.
    void SetUp() override {
        std::filesystem::create_directory(dir.path() + "/home");
        wxFileConfig store("velyra", "", dir.path() + "/home/.velyra", "", wxCONFIG_USE_LOCAL_FILE);
        ASSERT_TRUE(SetPassword(&store, "lime"));
    }

    // Standard input comes from a file in the folder, rewritten on every call. rfind(x, 0) == 0 is
    // a prefix test, so "records types" gets no catalogue, while "records save --synth" and "zuz
    // clock" do.
    Result run(const std::string& arguments, const std::string& input = {}) const {
        dir.write("stdin", input);
        // The record-type verbs take no catalogue.
        const bool catalogue = arguments.rfind("records", 0) != 0 || arguments.rfind("records save", 0) == 0;
        // The arguments are pasted into the shell line unquoted, so shell quoting in a case, such
        // as 'Side Ward', reaches the program as one argument. setsid starts the program with no
        // controlling terminal, which is why password prompts and confirmations fail unless
        // --password-stdin or --yes is given.
        const std::string command = "cd " + dir.path() + " && HOME=" + dir.path() + "/home setsid " VELYRA_RUN_DIR
                                    "/velyra-cli " + arguments +
                                    (catalogue ? " --catalogue " VELYRA_DATA_DIR "/ZelOptions/en_zeloptions.conf" : "") +
                                    " <stdin";
        // Standard error goes to its own file so that the two outputs can be checked apart.
        return test::runCommandApart(command, dir.path() + "/stderr");
    }

    // An empty out or err always matches, because find("") returns 0, so an empty piece means
    // nothing is expected on that stream.
    struct Case {
        std::string args, input;
        int status;
        std::string out, err; // pieces of standard output and standard error
    };
    // The cases run in order in the same folder, so a case can depend on files or records left by
    // the ones before it, such as a record type added earlier.
    void expectCases(const std::vector<Case>& cases) const {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.args);
            const Result r = run(c.args, c.input);
            EXPECT_EQ(c.status, r.status) << r.out << r.err;
            EXPECT_NE(std::string::npos, r.out.find(c.out)) << r.out;
            EXPECT_NE(std::string::npos, r.err.find(c.err)) << r.err;
        }
    }

    // Each TEST_F builds a fresh fixture, so state is shared only within one test.
    test::TempWorkDir dir;
};

// The difference line of a clock verb, in seconds.
long difference(const std::string& out) {
    // 11 is the length of "difference\t". For "difference\t-3720\n", strtol reads -3720. With no
    // such line, 999999 is returned, which fails any EXPECT_NEAR below.
    const std::size_t at = out.find("difference\t");
    return at == std::string::npos ? 999999 : std::strtol(out.c_str() + at + 11, nullptr, 10);
}

// The emulated ZUZ takes a bare --emulate, the Data-Cell takes --emulate usb. -3720 s is 62 min,
// and 2 s of tolerance covers the time between reading the two clocks. "device\t20" and
// "computer\t20" only check that each line begins with a year. Without --emulate, --clock-offset
// is a usage error, status 2.
TEST_F(ServiceCli, ClocksAreShownAndSynchronized) {
    for (const std::string device : {"zuz", "datacell"}) {
        const std::string emulate = device == "zuz" ? " --emulate" : " --emulate usb";
        SCOPED_TRACE(device);
        // A device clock 1 h 2 min slow, as read, then after Synchronize.
        const Result slow = run(device + " clock" + emulate + " --clock-offset -3720");
        ASSERT_EQ(0, slow.status) << slow.err;
        EXPECT_NE(std::string::npos, slow.out.find("device\t20")) << slow.out;
        EXPECT_NE(std::string::npos, slow.out.find("computer\t20")) << slow.out;
        EXPECT_NEAR(-3720, difference(slow.out), 2) << slow.out;
        const Result set = run(device + " clock --set" + emulate + " --clock-offset -3720");
        ASSERT_EQ(0, set.status) << set.err;
        EXPECT_NEAR(0, difference(set.out), 2) << set.out;
        EXPECT_EQ(2, run(device + " clock --clock-offset 5").status) << "an offset for a real device";
    }
}

TEST_F(ServiceCli, ZuzConfiguration) {
    dir.write("lime", "lime\n");
    // The "unchanged" case repeats the values shown by the first case, so it succeeds with no
    // password and no terminal. The invalid-value cases fail with status 2 even though no password
    // is given, while volume=low alone fails for want of a terminal, so values are checked before
    // any password is asked for.
    expectCases({
        {"zuz config --emulate", "", 0,
         "software\t2.4.17\nvolume\thigh\nmetronome\ton\nlanguage\t1\tEnglish (UK)\nenergies\t100J\t150J\t200J\n"
         "language-choice\t1\tEnglish (UK)\nlanguage-choice\t2\tFrench\n",
         ""},
        {"zuz config --emulate --firmware first", "", 0, "software\t1.0.9\n", ""},
        {"zuz config --emulate --firmware first", "", 0, "metronome\t-\n", ""},
        // Nothing changed: no password asked, nothing written.
        {"zuz config --emulate --set volume=high metronome=on language=1", "", 0, "unchanged\n", ""},
        {"zuz config --emulate --set volume=low language=3 --password-stdin", "lime\n", 0, "written\n", ""},
        {"zuz config --emulate --firmware first --set volume=max --password-stdin", "lime\n", 0, "written\n", ""},
        {"zuz config --emulate --set volume=low --password-stdin", "kumquats\n", 5, "", "Incorrect Password Entered"},
        {"zuz config --emulate --set volume=low", "", 2, "", "no terminal to ask the password on"},
        {"zuz config --emulate --set volume=loud", "", 2, "", "invalid value 'loud' for volume"},
        {"zuz config --emulate --set language=42", "", 2, "", "not one of the language-choice lines"},
        {"zuz config --emulate --set language=x", "", 2, "", "invalid number 'x' for language"},
        {"zuz config --emulate --set colour=red", "", 2, "", "unknown setting colour"},
        {"zuz config --emulate --set volume", "", 2, "", "--set wants NAME=VALUE"},
        {"zuz config --emulate --firmware first --set metronome=off", "", 2, "", "no metronome setting"},
        {"zuz config --emulate volume=low", "", 2, "", "takes no argument"},
    });
}

// Both the usb and parallel emulations are accepted. backlight takes a number from 0 to 3601 or
// the word "always". An empty password line is refused with status 5.
TEST_F(ServiceCli, DataCellConfiguration) {
    expectCases({
        {"datacell config --emulate usb", "", 0,
         "volume\thigh\nrecording\ton\nself-test\ton\nmetronome\ton\nbacklight\t900\ncapacity\t99%\nrechargeable\tno\n",
         ""},
        {"datacell config --emulate parallel --set volume=high backlight=900", "", 0, "unchanged\n", ""},
        {"datacell config --emulate usb --set backlight=always recording=off --password-stdin", "lime\n", 0,
         "written\n", ""},
        {"datacell config --emulate usb --set backlight=3602", "", 2, "", "backlight must be from 0 to 3601"},
        {"datacell config --emulate usb --set self-test=maybe", "", 2, "", "invalid value 'maybe' for self-test"},
        {"datacell config --emulate usb --set volume=low --password-stdin", "\n", 5, "", "Incorrect Password"},
    });
}

// Listing the tests with a bare "zuz test" needs no device, but running one without --emulate
// fails with status 4. Tests marked "human" in the last column are refused on the emulator with
// status 5. Test 10 prints its aborted outcome on standard output even though it exits with 5.
TEST_F(ServiceCli, DiagnosticTests) {
    expectCases({
        {"zuz test", "", 0, "1\tAll LED icons\tLights-up all icons in rotation\tnone\n", ""},
        {"zuz test", "", 0, "8\tShock key operation\tTests that the shock key works\thuman\n", ""},
        {"zuz test 8 --emulate", "", 5, "", "Shock key operation needs someone at the ZUZ"},
        {"zuz test 9 --emulate", "", 5, "", "On/Off key operation needs someone at the ZUZ"},
        {"zuz test 11 --emulate", "", 2, "", "POSITION must be from 1 to 10"},
        {"zuz test 0 --emulate", "", 2, "", "POSITION counts from 1"},
        {"zuz test 1", "", 4, "", "no adapter"},
        {"zuz test 3 --emulate", "", 0, "test\t3\tPads placement icon\noutcome\tTest finished\n", ""},
        // The charge-up test's warning, declined for want of a terminal, then answered.
        {"zuz test 10 --emulate", "", 5, "outcome\tCharge-up test aborted\n", ""},
        {"zuz test 10 --emulate --yes", "", 0,
         "message\tTest Passed\tCharge-up test passed. Battery condition: OK\noutcome\tTest finished\n", ""},
    });
}

// The refusals are checked in order: wrong password, then no confirmation, then incidents not yet
// downloaded. The image named after the serial, 12345678.bin, of 1048576 bytes, is expected even
// though every erase in this first batch is refused.
TEST_F(ServiceCli, EraseNeedsPasswordConfirmationAndSavedIncidents) {
    expectCases({
        {"zuz erase --emulate --password-stdin --yes", "kumquats\n", 5, "", "Incorrect Password Entered"},
        {"zuz erase --emulate --password-stdin", "lime\n", 5, "", "erase not confirmed"},
        {"zuz erase --emulate --password-stdin --yes", "lime\n", 5, "",
         "There are 2 events in the ZUZ memory that have not been downloaded"},
        {"datacell erase --emulate usb --password-stdin --yes", "lime\n", 5, "",
         "There are 2 events in the AED memory that have not been downloaded"},
        {"zuz erase --force", "", 4, "", "no adapter"},
        {"zuz info --emulate --yes", "", 2, "", "--yes goes with"},
        {"datacell info --emulate usb --force", "", 2, "", "--force and --yes go with datacell erase"},
    });
    // The memory image is kept before anything is erased.
    EXPECT_EQ(1048576u, dir.read("12345678.bin").size());

    // Saved, the incidents no longer hold the erase back.
    for (const char* read : {"zuz read 2 --emulate --save", "zuz read 4 --emulate --save"})
        ASSERT_EQ(0, run(read).status) << read;
    // After incidents 2 and 4 are saved, the ZUZ erase passes. The Data-Cell erase is given
    // --force as well.
    expectCases({
        {"zuz erase --emulate --password-stdin --yes", "lime\n", 0, "erased\t12345678\n",
         "Erase Status: Events successfully erased"},
        {"datacell erase --emulate usb --password-stdin --yes --force", "lime\n", 0, "erased\n",
         "Erase Status: Events Successfully Erased"},
    });
}

// The order matters: the second add-type of Ward is a duplicate, and the save of a Ward record
// takes Ward0001, after which the type shows Ward0002 as its next identifier.
TEST_F(ServiceCli, RecordTypes) {
    expectCases({
        {"records types", "", 0, "Subject\tSubject0001\n", ""},
        {"records add-type Ward", "", 0, "added\tWard\tWard0001\n", ""},
        {"records add-type Ward", "", 5, "", "Record type already exists"},
        {"records add-type Ward2", "", 2, "", "2 is not a valid last character"},
        {"records add-type 'Side Ward'", "", 2, "", "cannot contain blanks"},
        {"records add-type", "", 2, "", "records add-type takes NAME only"},
        {"records types", "", 0, "Subject\tSubject0001\nWard\tWard0001\n", ""},
        {"records save --synth --type Ward", "", 0, "saved\tWard0001\t", ""},
        {"records types", "", 0, "Ward\tWard0002\n", ""},
    });
}

} // namespace
} // namespace velyra
