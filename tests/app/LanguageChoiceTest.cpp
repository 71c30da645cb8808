#include "app/LanguageChoice.h"

#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

#include <wx/intl.h>

namespace velyra {
namespace {

TEST(LanguageChoice, FirstWordSelectsByExactName) {
    struct Case { std::string text; int language; };
    const Case cases[] = {
        {"English", wxLANGUAGE_ENGLISH},
        {"French", wxLANGUAGE_FRENCH},
        {"German", wxLANGUAGE_GERMAN},
        {"Italian", wxLANGUAGE_ITALIAN},
        {"Spanish", wxLANGUAGE_SPANISH},
        {"Brazilian", wxLANGUAGE_PORTUGUESE_BRAZILIAN},
        {"Brazilian Portuguese", wxLANGUAGE_PORTUGUESE_BRAZILIAN},
        {"Turkish", wxLANGUAGE_TURKISH},
        {"\n\n \t\r\n\tTurkish\n", wxLANGUAGE_TURKISH},
        {"Russian\tEnglish", wxLANGUAGE_RUSSIAN},
        {"french", wxLANGUAGE_DEFAULT},
        {"english", wxLANGUAGE_DEFAULT},
        {"Portuguese", wxLANGUAGE_DEFAULT},
        {"", wxLANGUAGE_DEFAULT},
        {" \t\n", wxLANGUAGE_DEFAULT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.language, languageForWord(firstWord(c.text)));
    }
}

TEST(LanguageChoice, FileIsCreatedWithTheSystemLanguageOnlyWhenItIsOneOfTheEight) {
    struct Case { const char* name; int system; std::string written; std::string word; };
    const Case cases[] = {
        {"German system", wxLANGUAGE_GERMAN, "German", "German"},
        {"Brazilian system", wxLANGUAGE_PORTUGUESE_BRAZILIAN, "Brazilian", "Brazilian"},
        {"US English is not English", wxLANGUAGE_ENGLISH_US, "", ""},
        {"Dutch system", wxLANGUAGE_DUTCH, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempWorkDir dir;
        EXPECT_EQ(c.word, readLanguageChoice("langChoice.txt", c.system));
        EXPECT_EQ(c.written, dir.read("langChoice.txt"));
        // Later starts find the same file and change nothing.
        EXPECT_EQ(c.word, readLanguageChoice("langChoice.txt", c.system));
        EXPECT_EQ(c.written, dir.read("langChoice.txt"));
    }
}

TEST(LanguageChoice, ExistingFileIsReadAndFilledOnlyWhenBlank) {
    struct Case { std::string content; int system; std::string word; std::string after; };
    const Case cases[] = {
        {"Brazilian Portuguese", wxLANGUAGE_GERMAN, "Brazilian", "Brazilian Portuguese"},
        {"french", wxLANGUAGE_GERMAN, "french", "french"},
        {"\n \t", wxLANGUAGE_ITALIAN, "", "\n \tItalian"},
        {"", wxLANGUAGE_DUTCH, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        test::TempWorkDir dir;
        dir.write("langChoice.txt", c.content);
        EXPECT_EQ(c.word, readLanguageChoice("langChoice.txt", c.system));
        EXPECT_EQ(c.after, dir.read("langChoice.txt"));
    }
}

} // namespace
} // namespace velyra
