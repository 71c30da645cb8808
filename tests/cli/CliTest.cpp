// The command-line companion run as scripts run it.
#include "support/RunCommand.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>


namespace velyra {
namespace {

test::CommandResult cli(const std::string& arguments) {
    const std::string command = std::string(VELYRA_RUN_DIR "/velyra-cli ") + arguments + "";
    return test::runCommand(command);
}

TEST(Cli, CatalogueLookups) {
    const std::string file = VELYRA_DATA_DIR "/ZelOptions/en_zeloptions.conf";
    struct Case { std::string args; int status; std::string output; };
    const Case cases[] = {
        {"catalogue " + file, 0, "revision\t1.0\nentries\t"},
        {"catalogue " + file + " --mnemonic EV_SYS_SHOCK", 0, "event\tERROR\t7\tEV_SYS_SHOCK\tnone\t"},
        {"catalogue " + file + " --code 7", 0, "\tEV_SYS_SHOCK\t"},
        {"catalogue " + file + " --sub energyLevel 200", 0, "sub\tenergyLevel\t200\tELEVEL_200J\t"},
        {"catalogue " + file + " --code 65000", 1, "no such entry"},
        {"catalogue " + file + " --code seven", 2, "invalid number 'seven' for --code"},
        {"catalogue /nonexistent.conf", 3, "cannot read catalogue"},
        {"nonsense", 2, "unknown group"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const test::CommandResult r = cli(c.args);
        EXPECT_EQ(c.status, r.status) << r.out;
        EXPECT_NE(std::string::npos, r.out.find(c.output)) << r.out;
    }
}

TEST(Cli, SynthesisedIncidentReadsBackAsAnEventList) {
    test::TempWorkDir dir;
    const std::string catalogue = " --catalogue " VELYRA_DATA_DIR "/ZelOptions/en_zeloptions.conf";
    const test::CommandResult made = cli("synth " + dir.path() + "/r --device hxu --start \"2026-03-01 14:30:05\"" + catalogue);
    ASSERT_EQ(0, made.status) << made.out;
    EXPECT_NE(std::string::npos, made.out.find("name\tHXU12345678010326143005\n")) << made.out;
    EXPECT_TRUE(dir.exists("r.icg"));
    EXPECT_FALSE(dir.exists("r.voice"));

    const test::CommandResult list = cli("events " + dir.path() + "/r.evt" + catalogue);
    ASSERT_EQ(0, list.status) << list.out;
    EXPECT_NE(std::string::npos, list.out.find("\tEV_SYS_SHOCK\t\tSHOCK #1 (150J)\t10\n")) << list.out;
    EXPECT_NE(std::string::npos, list.out.find("\tEV_SYS_SHOCK\t\tSHOCK #2 (200J)\t10\n")) << list.out;

    const test::CommandResult cache = cli("format-ecg " + dir.path() + "/r.ecg " + dir.path() + "/r.sig");
    ASSERT_EQ(0, cache.status) << cache.out;
    EXPECT_EQ(4 * (dir.read("r.ecg").size() - 88), dir.read("r.sig").size());
    EXPECT_EQ(2, cli("synth " + dir.path() + "/x --start yesterday" + catalogue).status);
}

} // namespace
} // namespace velyra
