// velyra-cli card: a generated card listed, read, saved and its settings shown.
#include "support/RunCommand.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>


namespace velyra {
namespace {

// Local time is UTC for the names and dates.
test::CommandResult cardCli(const std::string& workdir, const std::string& arguments) {
    // The TZ prefix sets the environment for the CLI process alone. The catalogue option always
    // follows the caller's arguments.
    const std::string command = "TZ=UTC " VELYRA_RUN_DIR "/velyra-cli --workdir " + workdir + " card " + arguments +
                                " --catalogue " VELYRA_DATA_DIR "/ZelOptions/en_zeloptions.conf";
    return test::runCommand(command);
}

// A substring match lets one case check one piece of the output instead of all of it.
bool has(const test::CommandResult& r, const std::string& text) { return r.out.find(text) != std::string::npos; }

// The cases run in order on one work directory, so the second `read --save` fails with status 5
// because the first already saved that incident.
TEST(CardCommand, MakeListReadSaveConfig) {
    test::TempWorkDir dir;
    const std::string card = dir.path() + "/card";
    struct Case {
        std::string args;
        int status;
        std::string output;
    };
    // Each case gives the arguments after `card`, the expected exit status and a piece that must
    // appear in standard output.
    const Case cases[] = {
        {"make " + card + " --incidents 3 --serial 24681357", 0, "incidents\t3\n"},
        {"list " + card, 0,
         "2\tHXU24681357280226143005\t2026-02-28\t14:30:05\t249\tno\t-\t2-4\t11-177\n"
         "3\tHXU24681357010326143005\t2026-03-01\t14:30:05\t15\tyes\tfailed\t5-6\t178-188\n"},
        {"read " + card + " 2", 0, "name\tHXU24681357280226143005\nrecords\t150\necg\t42752\nicg\t42752\n"},
        {"read " + card + " 2 --save --surname Doe --patient-id P7", 0, "saved\tSubject0001\n"},
        {"read " + card + " 2 --save", 5, "already exists"},
        {"read " + card + " 4", 1, "no incident at 4"},
        {"read " + card + " 0", 2, "POSITION counts from 1"},
        {"read " + card + " x", 2, "POSITION"},
        {"list " + dir.path() + "/nothing", 3, "no HXU card"},
        {"config " + card + " --today 2025-01-20", 0,
         "serial\t12P24681357\nsoftware\t2.4.17\nlanguage\tEnglish\n"},
        {"config " + card + " --today 2025-01-20", 0, "expiry\t01/03/2030\nage-months\t66\n"},
        {"list " + card + " --surname Doe", 2, "go with card read"},
    };
    for (const Case& c : cases) {
        // The trace tags every failure below with the arguments that produced it.
        SCOPED_TRACE(c.args);
        const test::CommandResult r = cardCli(dir.path(), c.args);
        EXPECT_EQ(c.status, r.status) << r.out;
        EXPECT_TRUE(has(r, c.output)) << r.out;
    }
    const std::string entry = "\"HXU24681357280226143005\"\t\"Subject0001\"\t\"Doe\"\t\"\"\t\"\"\t\"P7\"\t"
                              "\"28 Feb 2026 14:30:05 UTC\"\t\"12P24681357\"";
    // The saved record must appear in cache.db as one tab-separated row of quoted fields, holding
    // the surname and patient id that were given to `--save`.
    EXPECT_NE(std::string::npos, dir.read("cache.db").find(entry)) << dir.read("cache.db");
}

} // namespace
} // namespace velyra
