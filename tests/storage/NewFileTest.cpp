// Files and folders the program creates: never through a link someone else
// planted at their name, and private whatever the umask unless the folder
// they are made in is shared on purpose.
#include "export/StagedOutputs.h"
#include "storage/NewFile.h"
#include "storage/SafeReplaceFile.h"
#include "support/ProcessState.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

#include <wx/log.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>

namespace velyra {
namespace {

using namespace test;
namespace fs = std::filesystem;

// Every way the program writes a file, each as a call that reports why it failed.
struct Writer {
    const char* name;
    std::function<bool(const wxString& target, wxString& problem)> write;
};

bool closeStream(std::FILE* stream) { return stream && std::fclose(stream) == 0; }

const Writer kWriters[] = {
    {"replaced whole (index, record files, archives, memory image)",
     [](const wxString& target, wxString& problem) {
         SafeReplaceFile file(target);
         const bool ok = file.write("new", 3) && file.commit();
         problem = file.problem();
         return ok;
     }},
    {"created new (extracted and pulled record files)",
     [](const wxString& target, wxString& problem) {
         wxFile file;
         return CreateNewFile(target, file, &problem);
     }},
    {"written anew (WFDB signals, display cache, card files)",
     [](const wxString& target, wxString& problem) { return closeStream(ReplaceWithNewStream(target, &problem)); }},
    {"export staged and renamed",
     [](const wxString& target, wxString& problem) {
         StagedOutputs outputs;
         wxFile file;
         const bool ok = outputs.stage(target, file) && file.Write("new", 3) == 3 && file.Close() && outputs.commit();
         problem = outputs.problem();
         return ok;
     }},
    {"export staged for a library that opens by name",
     [](const wxString& target, wxString& problem) {
         StagedOutputs outputs;
         const bool ok = !outputs.stage(target).empty() && outputs.commit();
         problem = outputs.problem();
         return ok;
     }},
    {"log rewritten",
     [](const wxString& target, wxString& problem) {
         return closeStream(OpenOwnFileForWriting(target, false, &problem));
     }},
    {"log appended",
     [](const wxString& target, wxString& problem) {
         return closeStream(OpenOwnFileForWriting(target, true, &problem));
     }},
};

std::set<std::string> entriesOf(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

int modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// Another user's file (here: one in a folder of its own) reached through a
// link planted where the program writes; also a link to where a file would
// be made.
TEST(NewFile, NoWriterFollowsAPlantedLink) {
    if (!posixFileSystem()) GTEST_SKIP() << "no symbolic links for everyone here";
    wxLogNull quiet;
    for (const Writer& writer : kWriters) {
        for (const bool victimExists : {true, false}) {
            SCOPED_TRACE(std::string(writer.name) + (victimExists ? ", link to a file" : ", dangling link"));
            TempWorkDir dir;
            if (victimExists) dir.write("victim/.bashrc", "precious");
            fs::create_directory("shared");
            fs::create_symlink(dir.path() + "/victim/.bashrc", "shared/logFile.txt");

            wxString problem;
            EXPECT_FALSE(writer.write("shared/logFile.txt", problem));
            EXPECT_NE(wxString::npos, problem.find("shared/logFile.txt is a link")) << problem;
            if (victimExists)
                EXPECT_EQ("precious", dir.read("victim/.bashrc"));
            else
                EXPECT_FALSE(fs::exists("victim/.bashrc"));
            EXPECT_EQ(std::set<std::string>{"logFile.txt"}, entriesOf("shared")) << "no temporary file left";
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status("shared/logFile.txt")));
        }
    }
}

// A file that exists is either replaced under the same name or, for the
// writers that create only, refused; never opened and written in place.
TEST(NewFile, AnExistingPlainFileIsReplacedOrRefusedNeverWrittenThrough) {
    if (!posixFileSystem()) GTEST_SKIP() << "no hard links for everyone here";
    wxLogNull quiet;
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        TempWorkDir dir;
        dir.write("victim/notes", "precious");
        fs::create_directory("shared");
        // A second name of someone's file: writing to it in place would change theirs.
        fs::create_hard_link("victim/notes", "shared/out");
        wxString problem;
        const bool written = writer.write("shared/out", problem);
        EXPECT_EQ("precious", dir.read("victim/notes"));
        if (!written) EXPECT_FALSE(problem.empty());
    }
}

TEST(NewFile, TheLogRefusesAPipeAndAnotherNameOfAFile) {
    if (!posixFileSystem()) GTEST_SKIP() << "no POSIX files here";
    TempWorkDir dir;
    ASSERT_TRUE(makeNonRegularFile(dir.path() + "/pipe"));
    dir.write("own.txt", "kept");
    fs::create_hard_link("own.txt", "second");
    const struct {
        const char* name;
        const char* refusal;
    } cases[] = {{"pipe", "pipe is not a plain file"}, {"second", "second has other names (hard links)"}};
    for (const auto& c : cases) {
        for (const bool append : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (append ? " appended" : " rewritten"));
            wxString problem;
            EXPECT_FALSE(closeStream(OpenOwnFileForWriting(c.name, append, &problem)));
            EXPECT_NE(wxString::npos, problem.find(c.refusal)) << problem;
        }
    }
    EXPECT_EQ("kept", dir.read("own.txt"));

    // The user's own log is kept when appended to and emptied when rewritten.
    dir.write("logFile.txt", "earlier\n");
    std::FILE* log = OpenOwnFileForWriting("logFile.txt", true);
    ASSERT_TRUE(log);
    std::fputs("later\n", log);
    std::fclose(log);
    EXPECT_EQ("earlier\nlater\n", dir.read("logFile.txt"));
    ASSERT_TRUE(closeStream(OpenOwnFileForWriting("logFile.txt", false)));
    EXPECT_EQ("", dir.read("logFile.txt"));
}

#ifndef _WIN32 // no POSIX owners there
// A log someone else made in a folder others can write to would pass the
// program's log to them; in a folder shared on purpose a colleague's log of
// its group is the one to write to.
TEST(NewFile, TheLogIsAnotherUsersOnlyInAFolderSharedWithThem) {
    if (!posixFileSystem() || ::geteuid() != 0) GTEST_SKIP() << "making another user's file needs root";
    const uid_t someone = 65534;
    const struct {
        int folderMode;
        bool folderGroup; // the file has the folder's group
        bool opened;
    } cases[] = {{01777, false, false}, {0777, true, false}, {02770, false, false}, {02770, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folderMode);
        TempWorkDir dir;
        fs::create_directory("work");
        ASSERT_EQ(0, ::chown("work", 0, 0));
        ASSERT_EQ(0, ::chmod("work", static_cast<mode_t>(c.folderMode)));
        dir.write("work/logFile.txt", "theirs");
        ASSERT_EQ(0, ::chown("work/logFile.txt", someone, c.folderGroup ? 0 : static_cast<gid_t>(someone)));
        wxString problem;
        EXPECT_EQ(c.opened, closeStream(OpenOwnFileForWriting("work/logFile.txt", true, &problem)));
        if (!c.opened) EXPECT_NE(wxString::npos, problem.find("belongs to another user")) << problem;
        EXPECT_EQ("theirs", dir.read("work/logFile.txt"));
    }
}
#endif

// With the umask that leaves files readable by everyone, what the program
// makes is still its user's alone; one that was readable before is closed.
TEST(NewFile, FilesAndFoldersArePrivateWhateverTheUmask) {
    if (!posixFileSystem()) GTEST_SKIP() << "no POSIX file modes here";
    TempWorkDir dir;
    const mode_t old = ::umask(022);
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        wxString problem;
        fs::remove("file");
        ASSERT_TRUE(writer.write("file", problem)) << problem;
        EXPECT_EQ(0600, modeOf("file"));
    }
    dir.write("readable", "old");
    fs::permissions("readable", fs::perms(0644));
    ASSERT_TRUE(SafeReplaceFile::writeWhole("readable", "new"));
    EXPECT_EQ(0600, modeOf("readable"));
    ASSERT_TRUE(MakePrivateFolder("made/below", true));
    ::umask(old);
    EXPECT_EQ(0700, modeOf("made"));
    EXPECT_EQ(0700, modeOf("made/below"));
}

// A working folder its owner gave a group on purpose (set-group-ID) passes
// the group's permissions on, whatever the umask; without the bit, a folder
// readable by its group is not taken as shared.
TEST(NewFile, AFolderSharedOnPurposePassesItsGroupOn) {
    if (!posixFileSystem()) GTEST_SKIP() << "no POSIX file modes here";
    const struct {
        int folderMode, fileMode, subfolderMode;
    } cases[] = {{02770, 0660, 02770}, {02750, 0640, 02750}, {0770, 0600, 0700}, {0755, 0600, 0700}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folderMode);
        TempWorkDir dir;
        fs::create_directory("work");
        ASSERT_EQ(0, ::chmod("work", static_cast<mode_t>(c.folderMode)));
        if (modeOf("work") != c.folderMode) GTEST_SKIP() << "the set-group-ID bit cannot be set here";
        const mode_t old = ::umask(077);
        const bool file = SafeReplaceFile::writeWhole("work/cache.db", "x");
        const bool folder = MakePrivateFolder("work/Repository");
        ::umask(old);
        ASSERT_TRUE(file && folder);
        EXPECT_EQ(c.fileMode, modeOf("work/cache.db"));
        EXPECT_EQ(c.subfolderMode, modeOf("work/Repository"));
    }
}

TEST(NewFile, AFolderIsMadeButNeverThroughALink) {
    if (!posixFileSystem()) GTEST_SKIP() << "no symbolic links for everyone here";
    TempWorkDir dir;
    fs::create_symlink(dir.path() + "/elsewhere", "Repository");
    wxString problem;
    EXPECT_FALSE(MakePrivateFolder("Repository", false, &problem));
    EXPECT_NE(wxString::npos, problem.find("Repository is a link")) << problem;
    EXPECT_FALSE(fs::exists("elsewhere"));
    fs::create_directory("kept");
    fs::permissions("kept", fs::perms(0755));
    EXPECT_TRUE(MakePrivateFolder("kept")) << "a folder that exists is used as it is";
    EXPECT_EQ(0755, modeOf("kept"));
}

} // namespace
} // namespace velyra
