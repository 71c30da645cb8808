// velyra-cli zuz on the emulated ZUZ, as a script would run it.
#include "support/RunCommand.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>


namespace velyra {
namespace {

test::CommandResult zuzCli(const test::TempWorkDir& dir, const std::string& arguments) {
    const std::string command = std::string(VELYRA_RUN_DIR "/velyra-cli --workdir ") + dir.path() + " zuz " +
                                arguments + " --catalogue " VELYRA_DATA_DIR "/ZelOptions/en_zeloptions.conf";
    return test::runCommand(command);
}

TEST(ZuzCli, VerbsOnTheEmulatedZuz) {
    test::TempWorkDir dir;
    struct Case {
        std::string args;
        int status;
        std::string output;
    };
    const Case cases[] = {
        {"info --emulate", 0, "serial\t12345678\nsoftware\t2.4.17\nclock\t20"},
        {"info --emulate --firmware first", 0, "software\t1.0.9\n"},
        {"list --emulate", 0, "1\tZUZ12345678270226143005\t2026-02-27 14:30:05\t249\tpatient\t2-4\t139-305\n"},
        {"list --emulate --firmware earlier", 0, "2\tZUZ12345678280226093005\t2026-02-28 09:30:05\t15\tselftest-failed\t"},
        {"read 1 --emulate", 0, "\tEV_SYS_SHOCK\t\tSHOCK #2 (200J)\t10\n"},
        {"read 4 --emulate", 1, "no incident at 4"},
        {"read one --emulate", 2, "POSITION"},
        {"read 1 --emulate --save --surname Doe", 0, "saved\tSubject0001\n"},
        {"read 1 --emulate --save", 3, "already exists"},
        {"read 1 --emulate --surname Doe", 2, "patient fields go with --save"},
        {"dump image.bin --emulate", 0, "serial\t12345678\nbytes\t1048576\nfile\timage.bin\n"},
        {"list --firmware earlier", 2, "--firmware goes with --emulate"},
        {"erase --emulate", 2, "unknown verb"},
        {"info", 1, "no adapter \"Quorvane ZUZ\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const test::CommandResult r = zuzCli(dir, c.args);
        EXPECT_EQ(c.status, r.status) << r.out;
        EXPECT_NE(std::string::npos, r.out.find(c.output)) << r.out;
    }
    EXPECT_EQ(1048576u, dir.read("image.bin").size());
    EXPECT_EQ(dir.read("image.bin"), dir.read("12345678.bin"));
}

} // namespace
} // namespace velyra
