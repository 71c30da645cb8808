// The driver launcher run as an installation runs it: from a folder that may
// hold "Drivers", with stdout redirected.
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/wait.h>

namespace fs = std::filesystem;

namespace velyra {
namespace {

struct Result {
    int status;
    std::string out;
};

Result run(const std::string& command) {
    Result r{-1, {}};
    if (FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
        char buffer[512];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) r.out.append(buffer, n);
        const int status = ::pclose(p);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return r;
}

// This test is built for the machine it runs on, so its own width is the system's.
constexpr bool kSystemIs64Bit = sizeof(void*) == 8;

enum class Width { native, linux32 };
enum class Installers { none, executable, notExecutable };

// Each installer appends "<folder> <working directory> <marker from the
// environment>" to "ran" and then runs the case's body.
void writeInstallers(const test::TempWorkDir& dir, const std::string& body, bool executable) {
    for (const char* width : {"x86", "x64"}) {
        const std::string script = std::string("Drivers/") + width + "/doinst" + width;
        dir.write(script, std::string("#!/bin/sh\necho \"") + width + " $(pwd -P) $LAUNCHER_TEST_MARK\" >> '" +
                              dir.path() + "/ran'\n" + body + "\n");
        fs::permissions(fs::path(dir.path()) / script,
                        executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    }
}

TEST(DriverLauncher, RunsTheInstallerForTheWidthAndAlwaysExitsWithZero) {
    const bool haveLinux32 = run("setarch linux32 true").status == 0;
    const std::string finishedWith0 =
        "CreateProcess succeeded\nProcess finished.\nProcess exit code = 0x0\nThread exit code = 0x0\n";
    struct Case {
        const char* name;
        Width width;
        Installers installers;
        const char* body;
        std::string afterWidthLine;
        const char* folderRun; // nullptr: no installer may run
    };
    const Case cases[] = {
        {"no Drivers folder", Width::native, Installers::none, "",
         "ERROR: CreateProcess(): 0x2: No such file or directory\nNo process created\n", nullptr},
        {"installer not executable", Width::native, Installers::notExecutable, "",
         "ERROR: CreateProcess(): 0xD: Permission denied\nNo process created\n", nullptr},
        // The installer prints nothing: its lines and ours share a pipe, and
        // it may write before our "CreateProcess succeeded" is out.
        {"installer exits with 5", Width::native, Installers::executable, "exit 5",
         "CreateProcess succeeded\nProcess finished.\nProcess exit code = 0x5\nThread exit code = 0x5\n",
         kSystemIs64Bit ? "x64" : "x86"},
        {"installer killed by SIGTERM", Width::native, Installers::executable, "kill -TERM $$",
         "CreateProcess succeeded\nProcess finished.\nProcess exit code = 0x8F\nThread exit code = 0x8F\n",
         kSystemIs64Bit ? "x64" : "x86"},
        {"native width", Width::native, Installers::executable, "", finishedWith0, kSystemIs64Bit ? "x64" : "x86"},
        {"32-bit personality", Width::linux32, Installers::executable, "", finishedWith0, "x86"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.width == Width::linux32 && !haveLinux32) {
            ADD_FAILURE() << "setarch linux32 is not available here";
            continue;
        }
        test::TempWorkDir dir;
        if (c.installers != Installers::none) writeInstallers(dir, c.body, c.installers == Installers::executable);
        const bool expect64 = c.width == Width::native && kSystemIs64Bit;

        const Result r = run(std::string("LAUNCHER_TEST_MARK=inherited ") +
                             (c.width == Width::linux32 ? "setarch linux32 " : "") + DRIVER_LAUNCHER);

        EXPECT_EQ(0, r.status);
        EXPECT_EQ(std::string("Running dpinst depending on the underlying platform\n") +
                      (expect64 ? "We are on a 64 bit OS.\n" : "We are on a 32 bit OS.\n") + c.afterWidthLine,
                  r.out);
        const std::string expectedRun =
            c.folderRun ? std::string(c.folderRun) + " " +
                              fs::canonical(fs::path(dir.path()) / "Drivers" / c.folderRun).string() + " inherited\n"
                        : "";
        EXPECT_EQ(expectedRun, dir.exists("ran") ? dir.read("ran") : "");
    }
}

// The packages the build puts beside the launcher install the rules they carry.
TEST(DriverPackages, InstallTheirRulesBelowAGivenRoot) {
    const std::string shippedRules = test::readFile(VELYRA_DATA_DIR "/Drivers/x64/70-velyra.rules");
    ASSERT_NE(std::string::npos, shippedRules.find("ATTR{product}==\"Quorvane ZUZ\""));
    for (const std::string width : {"x86", "x64"}) {
        SCOPED_TRACE(width);
        test::TempWorkDir dir;
        const std::string package = VELYRA_RUN_DIR "/Drivers/" + width;
        const Result r = run("cd '" + package + "' && VELYRA_INSTALL_ROOT='" + dir.path() + "' ./doinst" + width);
        EXPECT_EQ(0, r.status) << r.out;
        EXPECT_EQ(shippedRules, test::readFile(package + "/70-velyra.rules"));
        EXPECT_EQ(shippedRules, dir.read("etc/udev/rules.d/70-velyra.rules"));
        EXPECT_EQ("ppdev\n", dir.read("etc/modules-load.d/velyra.conf"));
    }
}

} // namespace
} // namespace velyra
