// The search for the HXU card among the folders that stand in for drive letters.
#include "devices/platform/CardVolumes.h"

#include "support/TempWorkDir.h"
#include "support/NativePath.h"

#include <gtest/gtest.h>

#include <map>

namespace velyra {
namespace {

using Listing = std::map<wxString, std::vector<wxString>>;

// The fake listFirst returns at most `count` of the folder's names, in their given order, and
// nothing for a folder not in the listing. The listing is captured by value, so the lambda does
// not depend on the caller's map.
CardVolumeSearch withListing(const Listing& listing, std::vector<wxString> folders) {
    CardVolumeSearch search;
    search.cardFolders = std::move(folders);
    search.listFirst = [listing](const wxString& folder, std::size_t count) {
        std::vector<wxString> names;
        const auto it = listing.find(folder);
        if (it != listing.end())
            for (std::size_t i = 0; i < it->second.size() && i < count; ++i) names.push_back(it->second[i]);
        return names;
    };
    return search;
}

// A folder is a card only if config.dat, events.dat and data.dat, with exactly these names and
// this case, all appear among its first four entries. With .Trashes first, the three sit in
// positions 2 to 4 and the folder passes. In "the third fifth", data.dat is fifth and the folder
// fails.
TEST(CardVolumes, TheThreeFilesMustBeAmongTheFirstFourEntries) {
    struct Case {
        const char* name;
        std::vector<wxString> entries;
        bool card;
    };
    const Case cases[] = {
        {"the three alone", {"config.dat", "events.dat", "data.dat"}, true},
        {"one other entry first", {".Trashes", "data.dat", "config.dat", "events.dat", "x"}, true},
        {"the third fifth", {"a", "config.dat", "b", "events.dat", "data.dat"}, false},
        {"after three others", {"a", "b", "c", "config.dat", "events.dat", "data.dat"}, false},
        {"two of them", {"config.dat", "events.dat", "DATA.DAT"}, false},
        {"a name that only begins like one", {"config.dat", "events.dat", "data.dat.bak"}, false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.card, isCardVolume("/v", withListing({{"/v", c.entries}}, {})));
    }
}

TEST(CardVolumes, CardFoldersFirstThenMountPointsInSortedOrder) {
    test::TempWorkDir dir;
    // Writing a file inside each mount folder makes the folders exist. run/media/zeta is never
    // created, so that parent adds no candidates.
    for (const char* mount : {"media/zeta/SDCARD", "media/zeta/A_CARD", "mnt/usb"})
        dir.write(std::string(mount) + "/x", "");
    const wxString root = wxString::FromUTF8(dir.path().c_str());
    const std::vector<wxString> three = {"config.dat", "events.dat", "data.dat"};

    CardVolumeSearch search = withListing({{test::nativePath(root + "/media/zeta/A_CARD"), three},
                                           {test::nativePath(root + "/media/zeta/SDCARD"), three},
                                           {test::nativePath(root + "/mnt/usb"), three},
                                           {"/given", three}},
                                          {"/none", "/given"});
    search.mountParents = {root + "/media/zeta", root + "/run/media/zeta", root + "/mnt"};
    // Candidates are the card folders as given, then the folders under each mount parent, in the
    // parents' order and sorted within each parent, so A_CARD comes before SDCARD. nativePath is
    // used because these entries come from the real folder listing.
    EXPECT_EQ((std::vector<wxString>{"/none", "/given", test::nativePath(root + "/media/zeta/A_CARD"),
                                     test::nativePath(root + "/media/zeta/SDCARD"), test::nativePath(root + "/mnt/usb")}),
              cardVolumeCandidates(search));
    // "/none" lists nothing in the fake, so the first candidate that passes is "/given". With no
    // candidates left, the search returns an empty string.
    EXPECT_EQ("/given", findCardVolume(search));
    search.cardFolders.clear();
    EXPECT_EQ(test::nativePath(root + "/media/zeta/A_CARD"), findCardVolume(search));
    search.mountParents.clear();
    EXPECT_EQ("", findCardVolume(search));
}

// The file system's own listing: a hidden entry counts, "." and ".." do not.
TEST(CardVolumes, RealFolders) {
    test::TempWorkDir dir;
    for (const char* f : {"card/config.dat", "card/events.dat", "card/data.dat", "card/.hidden", "two/config.dat",
                          "two/data.dat"})
        dir.write(f, "");
    const wxString root = wxString::FromUTF8(dir.path().c_str());
    CardVolumeSearch search;
    search.cardFolders = {root + "/missing", root + "/two", root + "/card"};
    EXPECT_EQ(root + "/card", findCardVolume(search));
}

} // namespace
} // namespace velyra
