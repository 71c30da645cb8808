// Runs the window tests inside a real wxWidgets application under X.
#include "support/ModalExpectations.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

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

} // namespace

int main(int argc, char** argv) {
    const bool listing = isListing(argc, argv);
    if (!listing && !std::getenv("DISPLAY")) reexecUnderXvfb(argc, argv);

    ::setenv("NO_AT_BRIDGE", "1", 1);
    ::setenv("GSETTINGS_BACKEND", "memory", 1);
    // Settings written by the program under test must never reach a real user's.
    std::string home = (std::filesystem::temp_directory_path() / "velyra-ui-home-XXXXXX").string();
    if (::mkdtemp(home.data())) ::setenv("HOME", home.c_str(), 1);

    ::testing::InitGoogleTest(&argc, argv);
    if (listing) return RUN_ALL_TESTS();

    ::alarm(300); // a dialog waiting for ever must not hang the suite

    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) return 2;
    wxInitAllImageHandlers();
    delete wxLog::SetActiveTarget(new wxLogStderr);
    velyra::test::ModalExpectations::instance().Register();

    const int result = RUN_ALL_TESTS();

    velyra::test::ModalExpectations::instance().Unregister();
    wxTheApp->OnExit();
    wxEntryCleanup();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
