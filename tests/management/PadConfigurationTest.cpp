#include "devices/zuz/PadConfiguration.h"

#include "events/EventCatalogue.h"
#include "support/TempWorkDir.h"
#include "support/TestLog.h"

#include <gtest/gtest.h>

namespace velyra::padconfig {
namespace {

Sector sectorWith(std::initializer_list<std::pair<int, uint8_t>> bytes) {
    Sector sector{};
    for (const auto& [offset, value] : bytes) sector[offset] = value;
    return sector;
}

TEST(PadConfiguration, EnergySequences) {
    struct Case { uint8_t e1, e2, e3; const char* first; const char* second; const char* third; };
    const Case cases[] = {
        {1, 2, 3, "100J", "150J", "200J"},
        {2, 2, 3, "150J", "150J", "200J"},
        {3, 3, 3, "200J", "200J", "200J"},
        {3, 2, 3, "- - -", "- - -", "- - -"},
        {1, 3, 2, "- - -", "- - -", "- - -"},
        {0, 1, 2, "- - -", "- - -", "- - -"},
        {1, 2, 4, "- - -", "- - -", "- - -"},
    };
    for (const Case& c : cases) {
        const auto texts = energyTexts(sectorWith({{3, c.e1}, {4, c.e2}, {5, c.e3}}));
        EXPECT_EQ(c.first, texts[0]) << int(c.e1) << int(c.e2) << int(c.e3);
        EXPECT_EQ(c.second, texts[1]);
        EXPECT_EQ(c.third, texts[2]);
    }
}

TEST(PadConfiguration, LanguageMetronomeAndVolumeBytes) {
    struct LanguageCase { uint8_t tens, units; int number; };
    for (const LanguageCase c : {LanguageCase{0xFF, 0xFF, 0}, {0xFF, 2, 0}, {0, 0, 0}, {0x0A, 0x03, -1},
                                 {2, 0x0A, -1}, {0, 2, 2}, {2, 1, 21}})
        EXPECT_EQ(c.number, languageNumber(sectorWith({{0, c.tens}, {1, c.units}}))) << int(c.tens) << "," << int(c.units);

    struct MetronomeCase { uint8_t byte8, byte9; bool on; };
    for (const MetronomeCase c : {MetronomeCase{0x18, 0x42, false}, {0, 0xFF, true}, {0x18, 0xE9, true},
                                  {0, 0x18, false}, {0, 0x42, true}})
        EXPECT_EQ(c.on, metronomeOn(sectorWith({{8, c.byte8}, {9, c.byte9}}))) << int(c.byte8) << "," << int(c.byte9);

    EXPECT_EQ(VolumeMax, volumeSetting(sectorWith({{2, 4}})));
    test::LogLines log;
    EXPECT_EQ(VolumeHigh, volumeSetting(sectorWith({{2, 7}})));
    EXPECT_EQ((std::vector<std::string>{"Unknown speaker volume setting (7)", "Setting speaker volume to 3 "}),
              log.at(wxLOG_Error));
}

TEST(PadConfiguration, ChoicesChangeOnlyWhatWasChosen) {
    Sector sector = sectorWith({{0, 0}, {1, 2}, {2, 1}, {3, 1}, {4, 2}, {5, 3}, {8, 0x18}, {9, 0x42}, {40, 0x77}});
    Sector expected = sector;
    applyChoices(sector, VolumeLow, false, false, 2);
    expected[9] = 0x18;
    EXPECT_EQ(expected, sector);

    applyChoices(sector, VolumeMax, true, false, 13);
    expected[0] = 1;
    expected[1] = 3;
    expected[2] = 4;
    expected[9] = 0xE9;
    EXPECT_EQ(expected, sector);

    applyChoices(sector, VolumeMax, false, true, 0); // a first-version ZUZ keeps its metronome byte
    EXPECT_EQ(expected, sector);
}

// Entries 1 to 5 on the ZUZ's voice chip but entry 3; entry 6 on it again.
class LanguageListTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("lang.conf",
                  "#\t$Revision: test $\n"
                  "padLangID\t1\tLANG_EN_CHIP1\t-\tfalse\tfalse\tEnglish - UK\tEnglish (UK)\t-\t0\n"
                  "padLangID\t2\tLANG_FR_CHIP1\t-\tfalse\tfalse\tFrench - France\t-\t-\t0\n"
                  "padLangID\t3\tLANG_SV_CHIP2\t-\tfalse\tfalse\tSwedish - Sweden\tSwedish\t-\t0\n"
                  "padLangID\t4\tLANG_DE_CHIP1\t-\tfalse\tfalse\tGerman\t-\t-\t0\n"
                  "padLangID\t5\tLANG_IT_CHIP1\t-\tfalse\tfalse\tItalian - Italy\tItalian\t-\t0\n"
                  "padLangID\t7\tLANG_NO_TAG\t-\tfalse\tfalse\tNo chip\t-\t-\t0\n");
        catalogue = std::make_unique<EventCatalogue>(dir.path() + "/lang.conf");
        ASSERT_TRUE(catalogue->isLoaded());
    }
    test::TempWorkDir dir;
    std::unique_ptr<EventCatalogue> catalogue;
};

TEST_F(LanguageListTest, ListEndsAtTheFirstOtherChipBeyondTheZuzLanguage) {
    const LanguageList list = languageList(*catalogue, 2);
    EXPECT_TRUE(list.available);
    EXPECT_EQ((std::vector<wxString>{"English (UK)", "French"}), list.labels);
    EXPECT_EQ((std::vector<int>{1, 2}), list.numbers);
    EXPECT_EQ(1, list.selection);
}

TEST_F(LanguageListTest, OtherChipsBeforeTheZuzLanguageAreSkipped) {
    const LanguageList list = languageList(*catalogue, 5);
    EXPECT_EQ((std::vector<wxString>{"English (UK)", "French", "German", "Italian"}), list.labels);
    EXPECT_EQ((std::vector<int>{1, 2, 4, 5}), list.numbers); // the label's own number, not its place
    EXPECT_EQ(3, list.selection);
}

TEST_F(LanguageListTest, NoChipTagListsEveryEntryUpToAGap) {
    const LanguageList list = languageList(*catalogue, 7);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), list.numbers); // entry 6 is missing: the list stops there
    EXPECT_EQ(-1, list.selection);
    EXPECT_TRUE(list.available);
    EXPECT_FALSE(languageList(*catalogue, 9).available);
}

} // namespace
} // namespace velyra::padconfig
