/*
 * Tests the functions that choose the program's working folder and the folders searched for its
 * data. Program folder, environment values and home folder are passed as arguments rather than
 * read from the process, so most cases need no files at all. Data is searched in three places in
 * order: the working folder, given as an empty entry and so resolved against the current
 * directory, then the program's folder, then a share folder installed next to it. The catalogue
 * search takes the first file it finds and reports every path it tried.
 */
#include "events/CatalogueFileChoice.h"
#include "storage/ProgramFolders.h"

#include "support/TempWorkDir.h"
#include "support/NativePath.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velyra {
namespace {

TEST(ProgramFolders, WorkingFolderIsTheProgramsOwnOnlyWhenItsDataIsBesideIt) {
    test::TempWorkDir dir;
    // A catalogue beside build/run marks it as a build folder. usr/bin holds only a placeholder,
    // so it counts as installed.
    dir.write("build/run/ZelOptions/en_zeloptions.conf", "# catalogue\n");
    dir.write("usr/bin/.keep", "");
    const wxString root = dir.path();
    struct Case {
        const char* name;
        wxString program, xdg, expected;
    };
    // An installed program uses XDG_DATA_HOME only when it is absolute; an unset or relative value
    // falls back to home plus "/.local/share". The program name is appended in both cases.
    const Case cases[] = {
        {"build folder", root + "/build/run", "/x/data", root + "/build/run"},
        {"installed, XDG_DATA_HOME set", root + "/usr/bin", "/x/data", "/x/data/velyra"},
        {"installed, XDG_DATA_HOME unset", root + "/usr/bin", "", "/home/u/.local/share/velyra"},
        {"installed, relative XDG_DATA_HOME is ignored", root + "/usr/bin", "data", "/home/u/.local/share/velyra"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The third argument stands for the home folder, so nothing depends on the real
        // environment.
        EXPECT_EQ(c.expected, defaultWorkingFolder(c.program, c.xdg, "/home/u"));
    }
}

// Windows: Program Files is not writable for users, so an installed program works in LOCALAPPDATA.
TEST(ProgramFolders, WindowsWorkingFolderLeavesProgramFilesForLocalAppData) {
    const std::vector<wxString> programFiles{"C:\\Program Files", "C:\\Program Files (x86)"};
    const wxString local = "C:\\Users\\u\\AppData\\Local";
    struct Case {
        const char* name;
        wxString program, localAppData, expected;
    };
    // The comparison ignores case and slash direction and drops a trailing separator. The program
    // folder must lie below a listed folder at a name boundary, so "Program Files Extra" does not
    // match. Without LOCALAPPDATA the program folder is kept.
    const Case cases[] = {
        {"installed", "C:\\Program Files\\Velyra", local, local + "\\Velyra"},
        {"installed, 32-bit folder", "C:\\Program Files (x86)\\Velyra", local, local + "\\Velyra"},
        {"other case and slashes", "c:/PROGRAM FILES/Velyra/", local, local + "\\Velyra"},
        {"unpacked elsewhere", "D:\\Tools\\Velyra", local, "D:\\Tools\\Velyra"},
        {"a sibling that only starts alike", "C:\\Program Files Extra\\Velyra", local,
         "C:\\Program Files Extra\\Velyra"},
        {"no LOCALAPPDATA", "C:\\Program Files\\Velyra", "", "C:\\Program Files\\Velyra"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, windowsWorkingFolder(c.program, programFiles, c.localAppData));
    }
}

TEST(ProgramFolders, DataIsLookedUpInTheWorkingFolderThenBesideTheProgramThenInstalled) {
    const std::vector<wxString> folders = dataFolders("/opt/velyra/bin");
    ASSERT_EQ(3u, folders.size());
    // The empty first entry is the working folder, so files found there are reported relative to
    // the current directory.
    EXPECT_EQ("", folders[0]);
    EXPECT_EQ(test::nativePath("/opt/velyra/bin"), folders[1]);
    // Installed data lives at ../share/velyra relative to the program folder; nativePath gives the
    // platform's separators.
    EXPECT_EQ(test::nativePath("/opt/velyra/share/velyra"), folders[2]);
}

// A fresh working folder finds the catalogue the program ships; one of its own wins.
TEST(ProgramFolders, CatalogueSearchGoesThroughTheDataFoldersInOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> files; // below the temporary folder; "work" is the working folder
        const char* code;
        std::string expected; // relative to the temporary folder, or "" for none
    };
    // A French catalogue installed elsewhere loses to an English one in the working folder, so an
    // earlier folder wins with any catalogue it holds. "nl" falls back to English.
    const Case cases[] = {
        {"working folder first", {"work/ZelOptions/en_zeloptions.conf", "usr/share/velyra/ZelOptions/fr_zeloptions.conf"},
         "fr", "work/ZelOptions/en_zeloptions.conf"},
        {"beside the program", {"usr/bin/ZelOptions/fr_zeloptions.conf", "usr/share/velyra/ZelOptions/fr_zeloptions.conf"},
         "fr", "usr/bin/ZelOptions/fr_zeloptions.conf"},
        {"installed data, own language", {"usr/share/velyra/ZelOptions/fr_zeloptions.conf",
                                          "usr/share/velyra/ZelOptions/en_zeloptions.conf"},
         "fr", "usr/share/velyra/ZelOptions/fr_zeloptions.conf"},
        {"installed data, English", {"usr/share/velyra/ZelOptions/en_zeloptions.conf"}, "nl",
         "usr/share/velyra/ZelOptions/en_zeloptions.conf"},
        {"nothing anywhere", {}, "fr", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempWorkDir dir;
        // Placeholder files create the working and program folders even when a case puts no
        // catalogue in them.
        dir.write("work/.keep", "");
        dir.write("usr/bin/.keep", "");
        for (const std::string& f : c.files) dir.write(f, "# catalogue\n");
        // The working folder is searched through the empty entry, so the current directory must be
        // "work".
        std::filesystem::current_path(dir.path() + "/work");
        std::vector<wxString> tried;
        const wxString found = selectCatalogueFile(c.code, dataFolders(dir.path() + "/usr/bin"), &tried);
        if (c.expected.empty()) {
            EXPECT_EQ("", found);
            // Every place is named for the log: working folder (3), program folder (2), installed (2).
            EXPECT_EQ(7u, tried.size());
        } else {
            // A hit in the working folder is expected as a bare relative path with "work/"
            // removed; any other hit is expected as an absolute path under the temporary folder.
            const std::string expected = c.expected.rfind("work/", 0) == 0 ? c.expected.substr(5)
                                                                             : dir.path() + "/" + c.expected;
            EXPECT_EQ(test::nativePath(expected), found);
            // The path found is the last one tried, so the search stops at its first hit.
            EXPECT_EQ(found, tried.back());
        }
    }
}

} // namespace
} // namespace velyra
