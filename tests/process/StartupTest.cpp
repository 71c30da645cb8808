// Start-up of the real program as a separate process on the test's X display.
#include "support/RunCommand.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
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
    Program(const std::string& workDir, const std::string& stderrPath, const std::vector<std::string>& extra = {})
        : Program(VELYRA_RUN_DIR "/velyra", withWorkDir(workDir, extra), stderrPath) {}
    // Any copy of the program, with exactly these arguments.
    Program(const std::string& program, const std::vector<std::string>& args, const std::string& stderrPath) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> argv = {const_cast<char*>(program.c_str())};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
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
    static std::vector<std::string> withWorkDir(const std::string& workDir, std::vector<std::string> extra) {
        extra.insert(extra.begin(), {"--workdir", workDir});
        return extra;
    }
    pid_t pid_ = -1;
};

// A copy of the program alone in a folder: nothing of its data beside it.
std::string copyProgramTo(const test::TempWorkDir& dir, const std::string& relativeFolder) {
    const std::string folder = dir.path() + "/" + relativeFolder;
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(VELYRA_RUN_DIR "/velyra", folder + "/velyra");
    return folder + "/velyra";
}

// Sets an environment variable for the scope, so the program started in it inherits it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old, had_ = true;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_) ::setenv(name_, saved_.c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::string saved_;
    bool had_ = false;
};

TEST(Startup, WithoutACatalogueTheFatalBoxEndsTheProcess) {
    test::TempWorkDir dir;
    dir.write("work/.keep", "");
    const std::string err = dir.path() + "/stderr.txt";
    Program program(copyProgramTo(dir, "bin"), {"--workdir", dir.path() + "/work"}, err);
    ASSERT_TRUE(program.started());

    ASSERT_TRUE(waitForFile(dir.path() + "/work/logFile.txt", std::chrono::seconds(20))) << test::readFile(err);
    const std::string window = waitForWindow("Fatal Error", std::chrono::seconds(20));
    ASSERT_FALSE(window.empty()) << test::readFile(err);
    EXPECT_NE(std::string::npos,
              test::readFile(err).find("Fatal Error: Couldn't open file 'zeloptions.conf'\n\nCheck permissions and try again"))
        << test::readFile(err);
    EXPECT_TRUE(dir.exists("work/logFile.txt"));
    EXPECT_TRUE(dir.exists("work/langChoice.txt"));
    // The box bypasses the log, so the log says where the catalogue was looked for.
    const std::string log = dir.read("work/logFile.txt");
    for (const std::string& tried : {std::string("ZelOptions/en_zeloptions.conf"), dir.path() + "/bin/ZelOptions/",
                                     dir.path() + "/share/velyra/ZelOptions/"})
        EXPECT_NE(std::string::npos, log.find(tried)) << log;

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

TEST(Startup, AFreshWorkingFolderUsesTheDataBesideTheProgram) {
    test::TempWorkDir dir;
    dir.write("work/.keep", "");
    const std::string err = dir.path() + "/stderr.txt";
    Program program(dir.path() + "/work", err);
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(waitForFile(dir.path() + "/work/logFile.txt", std::chrono::seconds(20))) << test::readFile(err);
    EXPECT_FALSE(waitForWindow(" Velyra", std::chrono::seconds(20)).empty()) << test::readFile(err);
    EXPECT_TRUE(dir.exists("work/langChoice.txt"));
    // Only the user's files go to the working folder.
    EXPECT_FALSE(dir.exists("work/ZelOptions"));
    EXPECT_FALSE(dir.exists("work/Languages"));
    const std::string log = dir.read("work/logFile.txt");
    EXPECT_NE(std::string::npos, log.find("Event catalogue " VELYRA_RUN_DIR "/ZelOptions/")) << log;
}

// In a working folder others can write to, a link planted as the log would
// have the program's log text written over someone else's file.
TEST(Startup, ALinkPlantedAsTheLogIsRefusedNotWrittenThrough) {
    test::TempWorkDir dir;
    dir.write("work/ZelOptions/en_zeloptions.conf", test::readFile(VELYRA_RUN_DIR "/ZelOptions/en_zeloptions.conf"));
    dir.write("work/langChoice.txt", "English");
    dir.write("victim/.bashrc", "precious");
    std::filesystem::create_symlink(dir.path() + "/victim/.bashrc", dir.path() + "/work/logFile.txt");
    const std::string err = dir.path() + "/stderr.txt";
    Program program(dir.path() + "/work", err);
    ASSERT_TRUE(program.started());
    EXPECT_FALSE(waitForWindow(" Velyra", std::chrono::seconds(20)).empty()) << test::readFile(err);
    EXPECT_FALSE(waitForWindow(".*Error", std::chrono::seconds(20)).empty()) << "the refusal is shown";
    EXPECT_EQ("precious", dir.read("victim/.bashrc"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() + "/work/logFile.txt"));
}

TEST(Startup, AnInstalledProgramWorksInTheUsersDataFolder) {
    test::TempWorkDir dir;
    const std::string program = copyProgramTo(dir, "usr/bin");
    dir.write("usr/share/velyra/ZelOptions/en_zeloptions.conf",
              test::readFile(VELYRA_RUN_DIR "/ZelOptions/en_zeloptions.conf"));
    dir.write("xdg/.keep", "");
    dir.write("elsewhere/.keep", "");
    const ScopedEnv xdg("XDG_DATA_HOME", dir.path() + "/xdg");
    const ScopedEnv lang("LANG", "C.UTF-8");
    std::filesystem::current_path(dir.path() + "/elsewhere");
    const std::string err = dir.path() + "/stderr.txt";
    Program started(program, {}, err);
    ASSERT_TRUE(started.started());
    ASSERT_TRUE(waitForFile(dir.path() + "/xdg/velyra/logFile.txt", std::chrono::seconds(20))) << test::readFile(err);
    EXPECT_FALSE(waitForWindow(" Velyra", std::chrono::seconds(20)).empty()) << test::readFile(err);
    EXPECT_TRUE(dir.exists("xdg/velyra/langChoice.txt"));
    EXPECT_FALSE(dir.exists("elsewhere/logFile.txt"));
    // Patient records will live here: the user's alone.
    const auto perms = std::filesystem::status(dir.path() + "/xdg/velyra").permissions();
    EXPECT_EQ(std::filesystem::perms::owner_all, perms & std::filesystem::perms::all);
    const std::string log = dir.read("xdg/velyra/logFile.txt");
    EXPECT_NE(std::string::npos, log.find(dir.path() + "/usr/share/velyra/ZelOptions/en_zeloptions.conf")) << log;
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

// The screenshot tool answers its usage questions on the terminal, before any
// window could wait for a click nobody gives.
TEST(ScreenshotTool, TellsItsUsageWithoutOpeningAWindow) {
    const struct { const char* args; int status; const char* where; } kCases[] = {
        {"--help", 0, "out"}, {"-h", 0, "out"}, {"", 2, "err"}, {"--nonsense", 2, "err"},
    };
    test::TempWorkDir dir;
    for (const auto& c : kCases) {
        const test::SeparateOutputs r = test::runCommandApart(
            std::string("timeout 30 " VELYRA_SCREENSHOT_TOOL " ") + c.args, dir.path() + "/err.txt");
        EXPECT_EQ(c.status, r.status) << c.args;
        const std::string& text = std::string(c.where) == "out" ? r.out : r.err;
        EXPECT_NE(std::string::npos, text.find("Usage: ui_screenshots OUTDIR")) << c.args << ": " << r.out << r.err;
    }
}

// The main window's first show as a window manager frames it, at the screen
// sizes users have and at twice the scale, and the strips' density at that
// scale: the window tests' own checks, on a private display with the manager running.
TEST(UnderAWindowManager, HomeCommandsAreWhollyShownAndStripsSizedAtEveryScale) {
    if (test::runCommand("command -v openbox").status != 0)
        GTEST_SKIP() << "openbox is not installed (scripts/packages/window-manager.txt)";
    const struct { const char* screen; int scale; } kScreens[] = {
        {"1600x1000", 1}, {"1366x768", 1}, {"3200x2000", 2},
    };
    for (const auto& s : kScreens) {
        // The window manager is up when it names its desktops.
        const std::string inside = "openbox >/dev/null 2>&1 & for i in $(seq 100); do "
                                   "xdotool get_num_desktops >/dev/null 2>&1 && break; sleep 0.1; done; "
                                   "exec " VELYRA_UI_TESTS " --gtest_filter=MainFrameFirstShow.*:StripScreenDensity.*";
        const std::string command = "GDK_SCALE=" + std::to_string(s.scale) +
                                    " timeout 240 xvfb-run -a -s '-screen 0 " + s.screen + "x24' sh -c '" +
                                    std::string(inside) + "'";
        const test::CommandResult r = test::runCommand(command);
        EXPECT_EQ(0, r.status) << s.screen << " x" << s.scale << "\n" << r.out;
        EXPECT_NE(std::string::npos, r.out.find("[  PASSED  ] 2 tests")) << s.screen << " x" << s.scale;
    }
}

} // namespace
} // namespace velyra
