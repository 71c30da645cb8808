// The event catalogues shipped in every interface language against the English one:
// a translated catalogue may change only the two display texts of a line.
#include "events/CatalogueFileChoice.h"
#include "events/EventCatalogue.h"
#include "support/NativePath.h"

#include <gtest/gtest.h>

#include <wx/string.h>

#include <string>

namespace velyra {
namespace {

const char* const kTranslatedCodes[] = {"fr", "de", "it", "es", "pt", "tr", "ru"};

std::string catalogueFile(const std::string& code) {
    return VELYRA_DATA_DIR "/ZelOptions/" + code + "_zeloptions.conf";
}

bool isUtf8(const std::string& text) {
    return text.empty() || !wxString::FromUTF8(text.data(), text.size()).empty();
}

TEST(ShippedCatalogues, EveryLanguageHasTheEnglishLinesWithTranslatedTexts) {
    const EventCatalogue english(catalogueFile("en"));
    ASSERT_TRUE(english.isLoaded());
    ASSERT_GT(english.entryCount(), 200);
    for (const char* code : kTranslatedCodes) {
        SCOPED_TRACE(code);
        const EventCatalogue translated(catalogueFile(code));
        ASSERT_TRUE(translated.isLoaded());
        EXPECT_EQ(english.revision(), translated.revision());
        ASSERT_EQ(english.entryCount(), translated.entryCount());
        int untranslated = 0;
        for (int i = 0; i < english.entryCount(); ++i) {
            const EventCodeEntry& e = english.entries()[i];
            const EventCodeEntry& t = translated.entries()[i];
            SCOPED_TRACE(e.mnemonic());
            EXPECT_EQ(e.code(), t.code());
            EXPECT_EQ(e.mnemonic(), t.mnemonic());
            EXPECT_EQ(e.kind(), t.kind());
            EXPECT_EQ(e.tableName(), t.tableName());
            EXPECT_EQ(e.paramKind(), t.paramKind());
            EXPECT_EQ(e.column5(), t.column5());
            EXPECT_EQ(e.listed(), t.listed());
            EXPECT_EQ(e.column9(), t.column9());
            EXPECT_EQ(e.style(), t.style());
            // A short text is present exactly where the English one is.
            EXPECT_EQ(e.shortText().empty(), t.shortText().empty());
            EXPECT_FALSE(t.text().empty());
            EXPECT_TRUE(isUtf8(t.text()) && isUtf8(t.shortText())) << t.text();
            if (t.text() == e.text()) ++untranslated;
        }
        // Only words the languages share ("Minute", "Volume") may stay as they are.
        EXPECT_LT(untranslated, english.entryCount() / 20) << untranslated << " texts left in English";
    }
}

TEST(ShippedCatalogues, EachInterfaceCodeFindsItsOwnFile) {
    for (const char* code : kTranslatedCodes) {
        SCOPED_TRACE(code);
        // The data folder comes with "/" from the build, so both sides are compared with one separator.
        EXPECT_EQ(test::nativePath(catalogueFile(code)),
                  test::nativePath(selectCatalogueFile(code, {wxString(), wxString(VELYRA_DATA_DIR)})));
    }
}

} // namespace
} // namespace velyra
