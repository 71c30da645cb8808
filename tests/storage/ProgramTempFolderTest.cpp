// The folder of the voice copies: "<tmp>/velyra-<user>" only when it is the
// user's own and closed to others, else a private one nobody can guess.
#include "storage/NewFile.h"
#include "storage/ProgramTempFolder.h"
#include "support/ProcessState.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

#include <wx/log.h>
#include <wx/utils.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <vector>

namespace velyra {
namespace {

using namespace test;
namespace fs = std::filesystem;

// Returns the permission bits, including set-user-ID, set-group-ID and sticky bits, or -1 when
// stat fails. stat follows links.
int modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// False for a missing path as well as for a plain file.
bool isEmptyFolder(const std::string& path) { return fs::is_directory(path) && fs::is_empty(path); }

TEST(ProgramTempFolder, UsesTheNamedFolderOnlyWhenItIsTheUsersOwnAndPrivate) {
    if (!posixFileSystem()) GTEST_SKIP() << "no POSIX file modes here";
    // The expected folder name is built from the user id, so a name with characters other than
    // letters, digits, '_' and '-' skips the test.
    const std::string user(wxGetUserId().utf8_str());
    for (const char c : user)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') GTEST_SKIP() << "an unusual user name";
    struct Case {
        const char* name;
        std::function<void(const std::string& named)> plant;
        bool named;
    };
    // Only a missing folder, which gets made private, and an own folder with mode 0700 are used
    // under their fixed name. Anything more open, or a link, makes the program choose another
    // folder.
    std::vector<Case> cases = {
        {"missing: made private", [](const std::string&) {}, true},
        {"own and 0700", [](const std::string& named) { fs::create_directory(named); fs::permissions(named, fs::perms(0700)); }, true},
        {"writable by everyone", [](const std::string& named) { fs::create_directory(named); fs::permissions(named, fs::perms(0777)); }, false},
        {"readable by others", [](const std::string& named) { fs::create_directory(named); fs::permissions(named, fs::perms(0755)); }, false},
        {"a link to someone's folder",
         [](const std::string& named) {
             // The link's target is private and owned by the test user, so the only reason left to
             // refuse it is that the name is a link.
             fs::create_directory("elsewhere");
             fs::permissions("elsewhere", fs::perms(0700));
             fs::create_symlink(fs::absolute("elsewhere"), named);
         },
         false},
    };
#ifndef _WIN32 // no POSIX owners there
    // Closed to everyone but another user: only root can make one.
    if (::geteuid() == 0)
        cases.push_back({"someone else's",
                         [](const std::string& named) {
                             fs::create_directory(named);
                             fs::permissions(named, fs::perms(0700));
                             // chown to a fixed uid other than root needs root, which the
                             // enclosing check ensures.
                             ASSERT_EQ(0, ::chown(named.c_str(), 65534, 65534));
                         },
                         false});
#endif
    wxLogNull quiet;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempWorkDir dir;
        // ScopedEnv points TMPDIR at this case's temporary folder, so ProgramTempFolder works
        // below it.
        const ScopedEnv tmp("TMPDIR", dir.path().c_str());
        const std::string named = dir.path() + "/velyra-" + user;
        c.plant(named);

        // The returned folder is a per-process subfolder named after the process id, one level
        // below the chosen root.
        const std::string folder(ProgramTempFolder().utf8_str());
        ASSERT_FALSE(folder.empty());
        const std::string root = fs::path(folder).parent_path().string();
        EXPECT_EQ(std::to_string(wxGetProcessId()), fs::path(folder).filename().string());
        if (c.named) {
            EXPECT_EQ(named, root);
        } else {
            EXPECT_NE(named, root);
            // The fallback root's name starts with "velyra-<user>-", followed by a part that rfind
            // at position 0 does not check.
            EXPECT_EQ(0u, fs::path(root).filename().string().rfind("velyra-" + user + "-", 0)) << root;
            // For the link case the link's target must stay empty; otherwise the planted folder
            // must.
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(named)) ? isEmptyFolder("elsewhere") : isEmptyFolder(named))
                << "nothing was put in the planted folder";
        }
        // Whichever root was chosen, it has to pass IsOwnPrivateFolder.
        EXPECT_TRUE(IsOwnPrivateFolder(root));
        EXPECT_EQ(0700, modeOf(folder));

        wxFile file;
        wxString path;
        // CreateProgramTempFile takes a name prefix and an extension and returns an open file
        // together with its path inside the per-process folder.
        ASSERT_TRUE(CreateProgramTempFile("SavVlrAU", ".au", file, path));
        EXPECT_TRUE(file.IsOpened()) << "handed over open, not to be opened again by name";
        EXPECT_EQ(folder, fs::path(std::string(path.utf8_str())).parent_path().string());
        EXPECT_EQ(".au", fs::path(std::string(path.utf8_str())).extension().string());
        // The new temporary file is mode 0600.
        EXPECT_EQ(0600, modeOf(std::string(path.utf8_str())));
        file.Close();
        // Removes the root the case used, named or fallback, along with everything in it.
        fs::remove_all(root);
    }
}

} // namespace
} // namespace velyra
