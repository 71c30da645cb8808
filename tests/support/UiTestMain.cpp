// Runs the window tests inside a real wxWidgets application under X.
#include "support/ModalExpectations.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

bool isListing(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0) return true;
    return false;
}

// Without a display, run again under a private X server.
void reexecUnderXvfb(int argc, char** argv) {
    std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                               const_cast<char*>("-s"), const_cast<char*>("-screen 0 1280x1024x24")};
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    ::execvp("xvfb-run", args.data());
    std::perror("xvfb-run");
    std::exit(2);
}

// GTK very rarely fails to connect to a shared Xvfb while other clients connect;
// a fresh process connects, so try again a few times before failing the test.
[[noreturn]] void retryOrFail(char** argv, const std::string& home) {
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    const char* previous = std::getenv("VELYRA_UI_INIT_ATTEMPT");
    const int attempt = previous ? std::atoi(previous) + 1 : 1;
    std::fprintf(stderr, "ui_tests: the toolkit could not start on display %s (attempt %d)\n",
                 std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(none)", attempt);
    if (attempt < 4) {
        ::setenv("VELYRA_UI_INIT_ATTEMPT", std::to_string(attempt).c_str(), 1);
        ::usleep(300000);
        ::execv("/proc/self/exe", argv);
        std::perror("execv");
    }
    std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    const bool listing = isListing(argc, argv);
    std::vector<char*> originalArgs(argv, argv + argc + 1); // the test framework edits argv
    if (!listing && !std::getenv("DISPLAY")) reexecUnderXvfb(argc, argv);

    ::setenv("NO_AT_BRIDGE", "1", 1);
    ::setenv("GSETTINGS_BACKEND", "memory", 1);
    // Settings written by the program under test must never reach a real user's.
    std::string home = (std::filesystem::temp_directory_path() / "velyra-ui-home-XXXXXX").string();
    if (::mkdtemp(home.data())) ::setenv("HOME", home.c_str(), 1);

    ::testing::InitGoogleTest(&argc, argv);
    if (listing) return RUN_ALL_TESTS();

    ::alarm(300); // a dialog waiting for ever must not hang the suite

    // Before the toolkit starts, so a failed start says why.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) retryOrFail(originalArgs.data(), home);
    // The toolkit may have put its own window log in place while starting.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxInitAllImageHandlers();
    velyra::test::ModalExpectations::instance().Register();

    const int result = RUN_ALL_TESTS();

    velyra::test::ModalExpectations::instance().Unregister();
    wxTheApp->OnExit();
    wxEntryCleanup();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
