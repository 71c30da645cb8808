// Start-up of the real program as a separate process on the test's X display.
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

extern char** environ;

namespace velyra {
namespace {

using Clock = std::chrono::steady_clock;

std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
        ::pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

bool waitForFile(const std::string& path, std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (::access(path.c_str(), F_OK) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The X window id of the first visible window titled exactly so, or "".
// Call it only once the program's toolkit is connected (its log file exists):
// Xvfb can refuse a toolkit that connects while another client asks it.
std::string waitForWindow(const std::string& title, std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        const std::string found = run("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null | head -1");
        if (!found.empty()) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::string();
}

class Program {
public:
    Program(const std::string& workDir, const std::string& stderrPath, const std::vector<std::string>& extra = {}) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::string program = VELYRA_RUN_DIR "/velyra";
        std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("--workdir"),
                                   const_cast<char*>(workDir.c_str())};
        for (const std::string& arg : extra) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Program() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }
    // The wait status, or -1 when the process is still running after the limit.
    int waitFor(std::chrono::seconds limit) {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
};

TEST(Startup, WithoutACatalogueTheFatalBoxEndsTheProcess) {
    test::TempWorkDir dir;
    dir.write("work/.keep", "");
    const std::string err = dir.path() + "/stderr.txt";
    Program program(dir.path() + "/work", err);
    ASSERT_TRUE(program.started());

    ASSERT_TRUE(waitForFile(dir.path() + "/work/logFile.txt", std::chrono::seconds(20))) << test::readFile(err);
    const std::string window = waitForWindow("Fatal Error", std::chrono::seconds(20));
    ASSERT_FALSE(window.empty()) << test::readFile(err);
    EXPECT_NE(std::string::npos,
              test::readFile(err).find("Fatal Error: Couldn't open file 'zeloptions.conf'\n\nCheck permissions and try again"))
        << test::readFile(err);
    EXPECT_TRUE(dir.exists("work/logFile.txt"));
    EXPECT_TRUE(dir.exists("work/langChoice.txt"));

    run("xdotool windowfocus --sync " + window + " key Return");
    const int status = program.waitFor(std::chrono::seconds(10));
    ASSERT_NE(-1, status) << "the process did not end";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
}

TEST(Startup, WithTheShippedFolderTheMainWindowOpens) {
    test::TempWorkDir dir;
    dir.write("work/ZelOptions/en_zeloptions.conf", test::readFile(VELYRA_RUN_DIR "/ZelOptions/en_zeloptions.conf"));
    dir.write("work/langChoice.txt", "English");
    const std::string err = dir.path() + "/stderr.txt";
    Program program(dir.path() + "/work", err);
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(waitForFile(dir.path() + "/work/logFile.txt", std::chrono::seconds(20))) << test::readFile(err);
    EXPECT_FALSE(waitForWindow(" Velyra", std::chrono::seconds(20)).empty()) << test::readFile(err);
    EXPECT_EQ("English", dir.read("work/langChoice.txt"));
    EXPECT_TRUE(dir.exists("work/logFile.txt"));
}

TEST(Startup, DemoModeListsTheEmulatedDevices) {
    test::TempWorkDir dir;
    dir.write("work/ZelOptions/en_zeloptions.conf", test::readFile(VELYRA_RUN_DIR "/ZelOptions/en_zeloptions.conf"));
    dir.write("work/langChoice.txt", "English");
    dir.write("tmp/.keep", "");
    // The demo card folder goes below the test's own folder.
    const char* previousTmp = std::getenv("TMPDIR");
    const std::string savedTmp = previousTmp ? previousTmp : "";
    ::setenv("TMPDIR", (dir.path() + "/tmp").c_str(), 1);
    const std::string err = dir.path() + "/stderr.txt";
    Program program(dir.path() + "/work", err, {"--demo"});
    if (previousTmp) ::setenv("TMPDIR", savedTmp.c_str(), 1);
    else ::unsetenv("TMPDIR");
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(waitForFile(dir.path() + "/work/logFile.txt", std::chrono::seconds(20))) << test::readFile(err);
    EXPECT_FALSE(waitForWindow(" Velyra - Demo", std::chrono::seconds(20)).empty()) << test::readFile(err);
    const std::string log = dir.read("work/logFile.txt");
    EXPECT_NE(std::string::npos, log.find("Demo mode: emulated ZUZ")) << log;
    EXPECT_EQ(std::string::npos, log.find("could not be built")) << log;
}

} // namespace
} // namespace velyra
