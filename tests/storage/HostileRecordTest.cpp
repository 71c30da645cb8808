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

// An import checks the header and signals from the bytes it has just
// extracted: whatever they hold, it must say what the check of the files says.
TEST(HostileRecord, TheCheckOfBytesInMemoryGivesTheVerdictOfTheFiles) {
    // Two signals of 40 frames, ECG from 128 and impedance from 130, with their sums.
    std::string dat;
    int ecg = 128, icg = 130, ecgSum = 0, icgSum = 0;
    for (int i = 0; i < 40; ++i) {
        const int ecgStep = i % 5 - 2, icgStep = i % 2 ? 1 : -1;
        ecgSum += ecg += ecgStep;
        icgSum += icg += icgStep;
        dat += static_cast<char>(static_cast<int8_t>(ecgStep));
        dat += static_cast<char>(static_cast<int8_t>(icgStep));
    }
    const std::string header = "AED1 2 170.66 40 14:30:05 01/03/2026\r\n"
                               "AED1.dat 8 43(128)/mV 8 127 128 " + std::to_string(static_cast<int16_t>(ecgSum)) +
                               " 0 ZMT AED Trace\r\n"
                               "AED1.dat 8 194.0276(0)/ohms 8 127 130 " +
                               std::to_string(static_cast<int16_t>(icgSum)) + " 0 ZMT AED ICG Trace\r\n";
    const std::string unreadable = "its signal file does not read as its header describes";
    const std::string noDevice = "its signal file holds values no device records";
    struct Case {
        const char* name;
        std::function<void(std::string& header, std::string& dat)> edit;
        std::string why; // empty: the record loads
    };
    const Case cases[] = {
        {"a whole record", [](std::string&, std::string&) {}, ""},
        {"a checksum that does not match",
         [&](std::string& h, std::string&) { replace(h, " 130 " + std::to_string(icgSum), " 130 7"); }, unreadable},
        {"a step beyond 255 in the middle", [](std::string&, std::string& d) { d[20] = 0x7F; }, noDevice},
        {"a step beyond 255 on the last frame, whose sum then fails first",
         [](std::string&, std::string& d) { d[78] = 0x7F; },
         unreadable},
        {"an initial value at the end of int",
         [](std::string& h, std::string&) { replace(h, " 128 ", " 2147483600 "); },
         noDevice},
        {"an initial value a step below the end of int",
         [](std::string& h, std::string& d) {
             replace(h, " 128 ", " 2147483647 ");
             d[0] = 0x01;
         },
         unreadable},
        {"a format the loader does not read",
         [](std::string& h, std::string&) { replace(h, ".dat 8 194", ".dat 16 194"); },
         "its signal file cannot be opened"},
        {"a signal file a byte short", [](std::string&, std::string& d) { d.pop_back(); },
         "its signal file holds 79 bytes, not the 80 its header states"},
        {"three signals", [](std::string& h, std::string&) { replace(h, "AED1 2 ", "AED1 3 "); },
         "its header is not a signal header"},
        {"no samples", [](std::string& h, std::string&) { replace(h, " 40 ", " 0 "); },
         "its header states 0 samples, not 1 to a day's"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempWorkDir dir;
        std::string h = header, d = dat;
        c.edit(h, d);
        dir.write("Repository/AED1.header", h);
        dir.write("Repository/AED1.dat", d);
        dir.write("Repository/AED1.evt", kEventBytes);
        wxString fromFiles, fromBytes;
        const bool filesLoad = CheckRecordLoads("Repository", "AED1", fromFiles);
        const bool bytesLoad =
            CheckRecordSignals("AED1", h, reinterpret_cast<const uint8_t*>(d.data()), d.size(), fromBytes) &&
            CheckRecordEventsAndVoice("Repository", "AED1", fromBytes);
        EXPECT_EQ(c.why.empty(), filesLoad);
        EXPECT_EQ(c.why, std::string(fromFiles.utf8_str()));
        EXPECT_EQ(filesLoad, bytesLoad);
        EXPECT_EQ(std::string(fromFiles.utf8_str()), std::string(fromBytes.utf8_str()));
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
