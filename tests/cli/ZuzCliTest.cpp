// velyra-cli zuz on the emulated ZUZ, as a script would run it.
#include "cli/DeviceCliCases.h"

namespace velyra {
namespace {

TEST(ZuzCli, VerbsOnTheEmulatedZuz) {
    test::TempWorkDir dir;
    test::expectCliCases(dir, "zuz", {
        {"info --emulate", 0, "serial\t12345678\nsoftware\t2.4.17\nclock\t20"},
        {"info --emulate --firmware first", 0, "software\t1.0.9\n"},
        {"list --emulate", 0, "2\tZUZ12345678270226143005\t2026-02-27 14:30:05\t249\tpatient\t2-4\t139-305\n"},
        {"list --emulate --firmware earlier", 0, "3\tZUZ12345678280226093005\t2026-02-28 09:30:05\t15\tselftest-failed\t"},
        {"read 2 --emulate", 0, "\tEV_SYS_SHOCK\t\tSHOCK #2 (200J)\t10\n"},
        {"read 5 --emulate", 1, "no incident at 5"},
        {"read 0 --emulate", 2, "POSITION counts from 1"},
        {"read one --emulate", 2, "POSITION"},
        {"read 2 --emulate --save --surname Doe", 0, "saved\tSubject0001\n"},
        {"read 2 --emulate --save", 5, "already exists"},
        {"read 2 --emulate --surname Doe", 2, "patient fields go with --save"},
        {"dump image.bin --emulate", 0, "serial\t12345678\nbytes\t1048576\nfile\timage.bin\n"},
        {"list --firmware earlier", 2, "--firmware goes with --emulate"},
        {"frob --emulate", 2, "unknown verb"},
        {"info", 4, "no adapter \"Quorvane ZUZ\""},
    });
    EXPECT_EQ(1048576u, dir.read("image.bin").size());
    EXPECT_EQ(dir.read("image.bin"), dir.read("12345678.bin"));

    // The group's help is an answer when asked for, a usage error when nothing is given.
    EXPECT_EQ(0, test::runCommand(VELYRA_RUN_DIR "/velyra-cli zuz --help").status);
    EXPECT_EQ(2, test::runCommand(VELYRA_RUN_DIR "/velyra-cli zuz").status);
}

} // namespace
} // namespace velyra
