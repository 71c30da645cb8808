// Saves and imports killed at random moments: the repository and the index
// stay consistent, nothing blocks the same incident from being saved again,
// and the temporary files of a killed run are cleared by the next one.
#include "support/RunCommand.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace velyra {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kCli = VELYRA_RUN_DIR "/velyra-cli";
const std::string kCatalogue = VELYRA_DATA_DIR "/ZelOptions/en_zeloptions.conf";

class CrashConsistency : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir.path() + "/tmp");
        ::setenv("TMPDIR", (dir.path() + "/tmp").c_str(), 1);
        ::setenv("TZ", "UTC", 1);
    }
    void TearDown() override { ::unsetenv("TMPDIR"); }

    std::vector<std::string> saveArgs(const std::string& work, int serial) const {
        return {kCli, "--workdir", work, "records", "save", "--synth", "--voice", "--serial",
                std::to_string(10000000 + serial), "--catalogue", kCatalogue, "--surname", "Doe"};
    }
    // Standard output only, unless `withErrors`: what the recovery logs goes to standard error.
    std::string run(const std::vector<std::string>& args, int& status, bool withErrors = true) const {
        std::string line;
        for (const std::string& a : args) line += "'" + a + "' ";
        const test::CommandResult result = test::runCommand(withErrors ? line : "(" + line + "2>/dev/null)");
        status = result.status;
        return result.out;
    }
    // Starts the command and kills it after the delay; true when it was still running.
    static bool runAndKill(const std::vector<std::string>& args, std::chrono::microseconds delay) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return false;
        posix_spawn_file_actions_destroy(&actions);
        std::this_thread::sleep_for(delay);
        const bool killed = ::kill(pid, SIGKILL) == 0;
        int status = 0;
        ::waitpid(pid, &status, 0);
        return killed && WIFSIGNALED(status);
    }

    // The index rows and repository files agree, every indexed record shows,
    // and no staging folder or temporary file of a dead run is left.
    void expectConsistent(const std::string& work) {
        int status = -1;
        const std::string list = run({kCli, "--workdir", work, "records", "list"}, status, false);
        ASSERT_EQ(0, status) << list;
        std::set<std::string> keys;
        std::istringstream lines(list);
        for (std::string line; std::getline(lines, line);) {
            const std::string key = line.substr(0, line.find('\t'));
            EXPECT_TRUE(keys.insert(key).second) << "two rows for " << key;
            const std::string shown =
                run({kCli, "--workdir", work, "records", "show", key, "--catalogue", kCatalogue}, status);
            EXPECT_EQ(0, status) << key << ": " << shown;
        }
        if (fs::exists(work + "/Repository")) {
            for (const auto& item : fs::directory_iterator(work + "/Repository")) {
                const std::string name = item.path().filename().string();
                EXPECT_FALSE(item.is_directory()) << "left behind: " << name;
                const std::string key = name.substr(0, name.find('.'));
                EXPECT_TRUE(keys.count(key)) << "files without an index row: " << name;
            }
        }
        // The list run cleared the temporary folders of every killed run.
        for (const auto& user : fs::directory_iterator(dir.path() + "/tmp"))
            if (user.is_directory())
                for (const auto& run : fs::directory_iterator(user.path()))
                    ADD_FAILURE() << "temporary folder of a dead run: " << run.path();
    }

    test::TempWorkDir dir;
};

TEST_F(CrashConsistency, ASaveKilledAtAnyMomentLeavesNothingThatBlocksIt) {
    const std::string work = dir.path() + "/w";
    fs::create_directories(work);
    int status = -1;
    // How long one save takes here sets the range of the kill moments.
    const auto start = Clock::now();
    run(saveArgs(work, 0), status);
    ASSERT_EQ(0, status);
    const auto duration = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    std::mt19937 random(20261213);
    const auto deadline = Clock::now() + std::chrono::seconds(25);
    int killed = 0;
    for (int round = 1; round <= 12 && Clock::now() < deadline; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::chrono::microseconds delay(
            std::uniform_int_distribution<long>(0, static_cast<long>(duration.count()))(random));
        killed += runAndKill(saveArgs(work, round), delay);
        expectConsistent(work);
        // The same incident saves now, unless the killed run had finished it.
        const std::string out = run(saveArgs(work, round), status);
        EXPECT_TRUE(status == 0 || out.find("already exists") != std::string::npos) << out;
        expectConsistent(work);
        if (HasFailure()) break;
    }
    RecordProperty("killed_saves", killed);
    EXPECT_GT(killed, 0);
}

TEST_F(CrashConsistency, AnImportKilledAtAnyMomentLeavesNothingThatBlocksIt) {
    const std::string source = dir.path() + "/source";
    fs::create_directories(source);
    int status = -1;
    std::string keys;
    for (int i = 0; i < 3; ++i) {
        const std::string out = run(saveArgs(source, i), status);
        ASSERT_EQ(0, status) << out;
        keys += " " + out.substr(out.rfind('\t') + 1, out.find_last_not_of('\n') - out.rfind('\t'));
    }
    const std::string archive = dir.path() + "/three.vlr";
    std::vector<std::string> exportArgs = {kCli, "--workdir", source, "records", "export", archive};
    std::istringstream split(keys);
    for (std::string key; split >> key;) exportArgs.push_back(key);
    ASSERT_EQ("", run(exportArgs, status));
    ASSERT_EQ(0, status);

    const auto importArgs = [&](const std::string& work) {
        return std::vector<std::string>{kCli, "--workdir", work, "records", "import", archive};
    };
    const auto start = Clock::now();
    fs::create_directories(dir.path() + "/timing");
    run(importArgs(dir.path() + "/timing"), status);
    ASSERT_EQ(0, status);
    const auto duration = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    std::mt19937 random(1213);
    const auto deadline = Clock::now() + std::chrono::seconds(25);
    int killed = 0;
    for (int round = 1; round <= 10 && Clock::now() < deadline; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string work = dir.path() + "/import" + std::to_string(round);
        fs::create_directories(work);
        const std::chrono::microseconds delay(
            std::uniform_int_distribution<long>(0, static_cast<long>(duration.count()))(random));
        killed += runAndKill(importArgs(work), delay);
        expectConsistent(work);
        // Importing again takes whatever the killed run had not taken (when it
        // had taken everything, the import skips every record: refused, 5).
        const std::string out = run(importArgs(work), status);
        EXPECT_TRUE(status == 0 || (status == 5 && out.find("All records have been skipped") != std::string::npos))
            << status << '\n' << out;
        expectConsistent(work);
        EXPECT_EQ(3, std::count_if(fs::directory_iterator(work + "/Repository"), fs::directory_iterator(),
                                   [](const auto& f) { return f.path().extension() == ".header"; }));
        if (HasFailure()) break;
    }
    RecordProperty("killed_imports", killed);
    EXPECT_GT(killed, 0);
}

} // namespace
} // namespace velyra
