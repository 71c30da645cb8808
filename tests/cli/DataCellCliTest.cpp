// velyra-cli datacell on the emulated Data-Cell, as a script would run it.
#include "cli/DeviceCliCases.h"

namespace velyra {
namespace {

TEST(DataCellCli, VerbsOnTheEmulatedDataCell) {
    test::TempWorkDir dir;
    test::expectCliCases(dir, "datacell", {
        {"info --emulate usb", 0, "transport\tusb\nbattery serial\tBSN-0001234\n"},
        {"info --emulate parallel", 0, "remaining capacity\t10849600\nvolume\t3\n"},
        {"list --emulate usb", 0, "2\tAED12345678280226143005\t2026-02-28 14:30:05\t18\tselftest-passed\t11-12\t2084-2089\t22000-22127\n"},
        {"list --emulate parallel", 0, "3\tAED12345678010326143005\t2026-03-01 14:30:05\t"},
        {"read 2 --emulate usb", 0, "name\tAED12345678280226143005\nrecords\t100\necg\t3072\nvoice\t65536\n"},
        {"read 4 --emulate usb", 1, "no incident at 4"},
        {"read 0 --emulate usb", 2, "POSITION counts from 1"},
        {"read x --emulate usb", 2, "POSITION"},
        {"list --emulate serial", 2, "--emulate wants usb or parallel"},
        {"frob --emulate usb", 2, "unknown verb"},
    });
}

// The command line saves through the window's own save: the voice as well.
TEST(DataCellCli, ASavedIncidentKeepsItsVoice) {
    test::TempWorkDir dir;
    test::expectCliCases(dir, "datacell", {
        {"read 2 --emulate usb --save --surname Doe", 0, "voice\t65536\n"},
        {"read 2 --emulate usb --save", 5, "The record AED12345678280226143005 already exists"},
    });
    EXPECT_EQ(28u + 65536u, dir.read("Repository/AED12345678280226143005.au").size());
    for (const char* extension : {".header", ".dat", ".evt"})
        EXPECT_TRUE(dir.exists(std::string("Repository/AED12345678280226143005") + extension)) << extension;
}

} // namespace
} // namespace velyra
