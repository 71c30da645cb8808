// velyra-cli's side of the program's password: the growing delay after wrong
// entries, shared by every run through the user's store, and the warning
// when the build's default password is what opened the way.
#include "security/Password.h"

#include "support/RunCommand.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

#include <wx/fileconf.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace velyra {
namespace {

// A password-guarded verb that changes nothing that lasts: a setting of the
// emulated ZUZ (exit 0 when the password is right, 5 when wrong).
class ProgramPassword : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(dir_.path() + "/home"); }

    struct Timed {
        test::SeparateOutputs result;
        double seconds;
    };
    Timed guess(const std::string& password) const {
        dir_.write("stdin", password + "\n");
        const auto start = std::chrono::steady_clock::now();
        const auto result = test::runCommandApart("cd " + dir_.path() + " && HOME=" + dir_.path() + "/home setsid " +
                                                      VELYRA_RUN_DIR "/velyra-cli zuz config --emulate --set volume=low --password-stdin"
                                                      " --catalogue " VELYRA_DATA_DIR "/ZelOptions/en_zeloptions.conf <stdin",
                                                  dir_.path() + "/stderr");
        return {result, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
    }

    test::TempWorkDir dir_;
};

TEST_F(ProgramPassword, WrongGuessesInARowWaitLongerEachTime) {
    {
        wxFileConfig store("velyra", "", dir_.path() + "/home/.velyra", "", wxCONFIG_USE_LOCAL_FILE);
        ASSERT_TRUE(SetPassword(&store, "lime"));
    }
    const Timed first = guess("lemon");
    EXPECT_EQ(5, first.result.status) << first.result.err;
    EXPECT_EQ(std::string::npos, first.result.err.find("waiting")) << first.result.err;

    const Timed second = guess("lemons");
    EXPECT_EQ(5, second.result.status) << second.result.err;
    EXPECT_NE(std::string::npos, second.result.err.find("waiting 1 s after wrong passwords (1 in a row)")) << second.result.err;
    EXPECT_GE(second.seconds, 0.9);

    const Timed right = guess("lime");
    EXPECT_EQ(0, right.result.status) << right.result.err;
    EXPECT_NE(std::string::npos, right.result.err.find("waiting 2 s after wrong passwords (2 in a row)")) << right.result.err;
    EXPECT_GE(right.seconds, 1.9);
    EXPECT_EQ(std::string::npos, right.result.err.find("built-in")) << right.result.err;

    // The right one cleared the count.
    const Timed afresh = guess("lemon");
    EXPECT_EQ(5, afresh.result.status);
    EXPECT_EQ(std::string::npos, afresh.result.err.find("waiting")) << afresh.result.err;
}

TEST_F(ProgramPassword, BuiltInPasswordIsTakenWithAWarning) {
    const Timed builtIn = guess("kumquats");
    EXPECT_EQ(0, builtIn.result.status) << builtIn.result.err;
    EXPECT_EQ("written\n", builtIn.result.out);
    EXPECT_NE(std::string::npos, builtIn.result.err.find("velyra-cli: warning: this is the built-in default password"))
        << builtIn.result.err;
}

} // namespace
} // namespace velyra
