/*
 * Checks which catalogue path selectCatalogueFile returns for a language code, building each
 * case's files in a fresh temporary folder and running the choice from its "work" subfolder. The
 * order tested is the code's own file under the working directory, then the English one there,
 * then the code's own file in the parent's ZelOptions; an empty string means nothing was found.
 */
#include "events/CatalogueFileChoice.h"

#include "support/TempWorkDir.h"
#include "support/NativePath.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velyra {
namespace {

// The working directory is "work" inside a temporary folder, so "../ZelOptions" is controlled too.
TEST(CatalogueFileChoice, SearchesOwnLanguageThenEnglishThenParentFolder) {
    struct Case {
        const char* name;
        std::vector<std::string> files; // relative to the temporary folder
        const char* code;
        std::string expected;
    };
    const Case cases[] = {
        {"own language", {"work/ZelOptions/fr_zeloptions.conf", "work/ZelOptions/en_zeloptions.conf"}, "fr",
         "ZelOptions/fr_zeloptions.conf"},
        {"English fallback", {"work/ZelOptions/en_zeloptions.conf", "ZelOptions/fr_zeloptions.conf"}, "fr",
         "ZelOptions/en_zeloptions.conf"},
        {"parent folder, own language", {"ZelOptions/fr_zeloptions.conf"}, "fr", "../ZelOptions/fr_zeloptions.conf"},
        {"English is not tried in the parent", {"ZelOptions/en_zeloptions.conf"}, "fr", ""},
        {"nothing", {}, "de", ""},
        {"unknown system code", {"work/ZelOptions/en_zeloptions.conf"}, "nl", "ZelOptions/en_zeloptions.conf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempWorkDir dir;
        // Creates the work folder even when a case puts no file under it, so changing into it
        // cannot fail.
        dir.write("work/.keep", "");
        for (const std::string& f : c.files) dir.write(f, "# catalogue\n");
        std::filesystem::current_path(dir.path() + "/work");
        EXPECT_EQ(test::nativePath(c.expected), selectCatalogueFile(c.code));
    }
}

} // namespace
} // namespace velyra
