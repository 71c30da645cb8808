// Saved records altered by hand or by a crafted archive: what a header claims
// is checked before it is believed.
#include "events/IncidentInfo.h"
#include "storage/RecordCheck.h"
#include "storage/RepositoryFixture.h"
#include "storage/wfdb/Format8.h"

#include <gtest/gtest.h>

#include <climits>

namespace velyra {
namespace {

using namespace test;

// Rewrites the saved header of AED1 through an edit of its text.
void editHeader(const TempWorkDir& dir, const std::function<void(std::string&)>& edit) {
    std::string text = dir.read("Repository/AED1.header");
    edit(text);
    dir.write("Repository/AED1.header", text);
}

void replace(std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(std::string::npos, at) << from;
    text.replace(at, from.size(), to);
}

TEST(HostileRecord, LoadAndImportRefuseWhatAHeaderMustNotClaim) {
    struct Case {
        const char* name;
        std::function<void(std::string&)> edit;
        int loaded;
        std::string error; // the load's log line
        std::string why;   // what the import check says
    };
    const Case cases[] = {
        {"an absolute signal file", [](std::string& t) { replace(t, "AED1.dat", "/etc/hostname"); }, -2,
         "Refused record AED1: its header names the signal file \"/etc/hostname\" instead of its own AED1.dat",
         "its header names the signal file \"/etc/hostname\" instead of its own AED1.dat"},
        {"another record's signal file", [](std::string& t) { replace(t, "AED1.dat", "../Repository/AED2.dat"); }, -2,
         "Refused record AED1: its header names the signal file \"../Repository/AED2.dat\" instead of its own AED1.dat",
         "its header names the signal file \"../Repository/AED2.dat\" instead of its own AED1.dat"},
        {"more samples than a day", [](std::string& t) { replace(t, " 50 ", " 2147483647 "); }, -2,
         "Refused record AED1: 2147483647 samples are more than a day's",
         "its header states 2147483647 samples, not 1 to a day's"},
        {"an initial value at the end of int", [](std::string& t) { replace(t, " 8 127 ", " 8 127 2147483600 "); }, -2,
         "", "its signal file holds values no device records"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RepositoryFixture f;
        ASSERT_EQ(0, f.incident("AED1", 50, false, false)->saveToRepository());
        ASSERT_EQ(0, f.incident("AED2", 50, false, false)->saveToRepository());
        editHeader(f.dir, c.edit);
        LogCapture log;
        Incident loaded(*f.catalogue, "AED1");
        EXPECT_EQ(c.loaded, loaded.loadFromRepository());
        if (!c.error.empty()) {
            EXPECT_TRUE(log.has("E " + c.error)) << testing::PrintToString(log.lines());
        }
        wxString why;
        EXPECT_FALSE(CheckRecordLoads("Repository", "AED1", why));
        EXPECT_EQ(c.why, std::string(why.utf8_str()));
    }
}

TEST(HostileRecord, Format8SumsBeyondIntSaturateAndSayIt) {
    wfdb::Format8Decoder decoder(INT_MAX - 1);
    EXPECT_EQ(INT_MAX, decoder.decode(0x7F));
    EXPECT_TRUE(decoder.outOfRange());
    wfdb::Format8Decoder low(INT_MIN + 1);
    EXPECT_EQ(INT_MIN, low.decode(0x80));
    EXPECT_TRUE(low.outOfRange());
    wfdb::Format8Decoder plain(128);
    EXPECT_EQ(1, plain.decode(0x81));
    EXPECT_FALSE(plain.outOfRange());
}

TEST(HostileRecord, SerialsFromEventParametersMakeBoundedNames) {
    struct Case {
        std::vector<int32_t> parameters;
        const char* serial;
    };
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8}, "12345678"},
        {{-1, 2, INT_MIN, 4, 5, 6, 7, 8}, "_2_45678"},
        {{INT_MAX, 99999, 9999, 0, 0, 0, 0, 0}, "__999900000"},
        {{1234, 1234, 1234, 1234, 1234, 1234, 1234, 1234}, "123412341234123412341234"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        const wxString serial = SerialFromEventParameters(c.parameters.data(), c.parameters.size());
        EXPECT_EQ(c.serial, serial);
        IncidentInfo info(0, 1, -1);
        info.setSerial(serial);
        EXPECT_TRUE(c.parameters.empty() || IsRecordKey(info.name())) << info.name();
    }
}

// A ZUZ's ECG start is any event parameter: a damaged one far from the
// memory still gives the list a duration, never a wrapped negative one.
TEST(HostileRecord, DurationsOfDamagedEcgRangesNeitherWrapNorGoNegative) {
    struct Case {
        int ecgSector, ecgEnd;
        int seconds;
    };
    const Case cases[] = {
        {128, 2047, 2878},               // a whole memory: 1.5 s a sector
        {0, 905970107, 1358955160},      // 3 * n beyond int
        {INT_MIN, INT_MAX, INT_MAX},     // the difference itself beyond int
        {INT_MAX, INT_MIN, 0},           // an end before the start is the start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ecgSector << ".." << c.ecgEnd);
        IncidentInfo info(0, c.ecgSector, -1);
        info.setEcgEnd(c.ecgEnd);
        EXPECT_EQ(c.seconds, info.durationSeconds());
    }
}

} // namespace
} // namespace velyra
