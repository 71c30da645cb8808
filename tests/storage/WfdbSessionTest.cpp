// The WFDB layer against the published file formats: header text, format 8
// signal files, and what readers do with damaged or foreign records.
#include "storage/wfdb/Session.h"

#include "support/ProcessState.h"
#include "support/NativePath.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>


#include <optional>
#include <vector>

namespace velyra::wfdb {
namespace {

// Describes the device's ECG channel for the writer: format 8, 8-bit samples, gain 43 and ADC zero
// 127, with other fields at their defaults.
SignalInfo ecgSignal(const wxString& file) {
    SignalInfo s;
    s.fname = file;
    s.desc = "ZMT AED Trace";
    s.units = "mV";
    s.gain = 43.0;
    s.fmt = 8;
    s.adcres = 8;
    s.adczero = 127;
    return s;
}

// Writes one signal, returns what a reader gets back.
std::vector<int> writeAndReadBack(const std::vector<int>& samples, int& readResult) {
    {
        // The writer has its own scope, so its Session is gone before the reader opens the files;
        // newheader comes after the samples so the header can carry their count and checksum.
        Session out;
        const SignalInfo signal = ecgSignal("R.dat");
        EXPECT_EQ(1, out.osigfopen(&signal, 1));
        for (int v : samples) EXPECT_EQ(1, out.putvec(&v));
        EXPECT_EQ(0, out.newheader("R"));
        EXPECT_EQ(0, out.wfdbquit());
    }
    Session in;
    in.setwfdb(".");
    SignalInfo info;
    EXPECT_EQ(1, in.isigopen("R", &info, 1));
    std::vector<int> back;
    int v = 0;
    while ((readResult = in.getvec(&v)) > 0) back.push_back(v);
    // readResult keeps getvec's first non-positive result: -1 at a normal end, -3 for a short file
    // and -4 for a checksum mismatch, as the reader tests show.
    return back;
}

// A format 8 byte holds a step of -128..127, so a larger step is clamped and the rest is made up
// by later samples; written as 0 then 255, the stored steps are +127 (127), +127 (254) and +1
// (255). The checksum sums the stored values: 0+127+254+255 = 636, while 1000 samples of 255 give
// 255000, which wraps to -7144.
TEST(WfdbFormat8, StepsBeyondTheByteAreLimitedAndCaughtUp) {
    struct Case {
        const char* name;
        std::vector<int> written;
        std::vector<int> readBack;
        int checksum;
    };
    const Case cases[] = {
        {"rise beyond +127", {0, 255, 255, 255}, {0, 127, 254, 255}, 636},
        {"fall beyond -128", {255, 0, 0}, {255, 127, 0}, 382},
        {"steps at the limits are exact", {128, 255, 127, 0}, {128, 255, 127, 0}, 510},
        {"checksum wraps to a signed 16-bit value", std::vector<int>(1000, 255), std::vector<int>(1000, 255), -7144},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempWorkDir dir;
        int end = 0;
        EXPECT_EQ(c.readBack, writeAndReadBack(c.written, end));
        EXPECT_EQ(-1, end); // the header's checksum matches what was stored
        EXPECT_EQ(c.written.size(), dir.read("R.dat").size());
        const std::string header = dir.read("R.header");
        // After the format come ADC resolution 8, ADC zero 127, the first sample as the initial
        // value, the checksum and block size 0.
        EXPECT_NE(std::string::npos, header.find(" 8 127 " + std::to_string(c.written[0]) + " " +
                                                 std::to_string(c.checksum) + " 0 ZMT AED Trace\r\n"))
            << header;
    }
}

TEST(WfdbHeader, IsTheLibrarysTextForAMultiplexedRecord) {
    test::TempWorkDir dir;
    Session out;
    SignalInfo signals[2] = {ecgSignal("R1.dat"), ecgSignal("R1.dat")};
    signals[1].desc = "ZMT AED ICG Trace";
    signals[1].units = "ohms";
    signals[1].gain = 194.0276;
    ASSERT_EQ(0, out.newheader("R1")); // a record may be started before its signals exist
    ASSERT_EQ(0, out.setsampfreq(170.66));
    ASSERT_EQ(2, out.osigfopen(signals, 2));
    ASSERT_EQ(0, out.setbasetime("14:30:05 31/07/2012"));
    // Each frame stores one difference byte per signal, and the first frame is zero because each
    // initial value is that signal's own first sample. Frame two gives 127 and -10, frame three
    // -128 and 7. The checksums are 128+255+127+0 = 510 and 130+120+127+127 = 504.
    const int frames[][2] = {{128, 130}, {255, 120}, {127, 127}, {0, 127}};
    for (const auto& f : frames) ASSERT_EQ(2, out.putvec(f));
    // Called again after the samples, so the header records the 4 frames and the checksums.
    ASSERT_EQ(0, out.newheader("R1"));
    ASSERT_EQ(0, out.wfdbquit());

    EXPECT_EQ("R1 2 170.66 4 14:30:05 31/07/2012\r\n"
              "R1.dat 8 43(0)/mV 8 127 128 510 0 ZMT AED Trace\r\n"
              "R1.dat 8 194.0276(0)/ohms 8 127 130 504 0 ZMT AED ICG Trace\r\n",
              dir.read("R1.header"));
    // Differences per signal, frame by frame; each signal starts from its own first sample.
    EXPECT_EQ(std::string("\x00\x00\x7F\xF6\x80\x07\x81\x00", 8), dir.read("R1.dat"));
}

// The cases show these codes: -1 for a refused record name, a refused base time or a putvec with
// nothing open; -2 for format 16 or a file name with a space; -3 when the signal file cannot be
// created.
TEST(WfdbWriter, RefusesWhatItCannotWrite) {
    test::TempWorkDir dir;
    Session out;
    SignalInfo signal = ecgSignal("R.dat");
    EXPECT_EQ(-1, out.newheader("AED-1"));
    EXPECT_EQ(-1, out.newheader("../R"));
    EXPECT_EQ(-1, out.newheader(""));
    EXPECT_EQ(-1, out.setbasetime("25:00:00"));
    EXPECT_EQ(-1, out.setbasetime("now"));
    EXPECT_EQ(-1, out.putvec(&signal.adczero)); // nothing open
    signal.fmt = 16;
    EXPECT_EQ(-2, out.osigfopen(&signal, 1));
    signal = ecgSignal("R .dat");
    EXPECT_EQ(-2, out.osigfopen(&signal, 1));
    signal = ecgSignal("missing-folder/R.dat");
    EXPECT_EQ(-3, out.osigfopen(&signal, 1));
    EXPECT_FALSE(dir.exists("R.header"));
}

TEST(WfdbReader, GivesAClearResultForEveryDamagedOrForeignRecord) {
    struct Case {
        const char* name;
        std::optional<std::string> header; // "R.header"
        std::string data;        // "R.dat"
        bool dataIsPipe;
        int opened;              // isigopen
        long length;             // strtim("e")
        std::vector<int> frames; // signal 0 of the frames read
        int end;                 // getvec after them
    };
    // One signal, 3 frames, initial value 10: bytes 0, 1, 1 read as 10, 11, 12, which sum to 33,
    // so a stated 34 makes the last frame fail with -4.
    const std::string good = "R 1 100 3\r\nR.dat 8 43(0)/mV 8 127 10 33 0 ECG\r\n";
    // isigopen gives -1 with no header, -2 for an unreadable or unsupported header and -3 for an
    // absent or non-regular signal file. Without a stated length, the file size sets it, no
    // checksum is checked and the initial value is 0.
    const Case cases[] = {
        {"no header", std::nullopt, "", false, -1, 0, {}, -1},
        {"empty header", "", "", false, -2, 0, {}, -1},
        {"binary junk", std::string("\x01\x02\xFF junk\x00\n", 10), "", false, -2, 0, {}, -1},
        {"a signal line missing", "R 2 100 3\nR.dat 8\n", "", false, -2, 0, {}, -1},
        {"multi-segment record", "R/2 1 100 3\nR.dat 8\n", "", false, -2, 0, {}, -1},
        {"format 16", "R 1 100 3\nR.dat 16\n", "", false, -2, 0, {}, -1},
        {"gain that is not a number", "R 1 100 3\nR.dat 8 x/mV\n", "", false, -2, 0, {}, -1},
        {"no signal file", good, "", false, -3, 0, {}, -1},
        {"a pipe for a signal file", good, "", true, -3, 0, {}, -1},
        {"good: initial value, checksum 33", good, std::string("\x00\x01\x01", 3), false, 1, 3, {10, 11, 12}, -1},
        {"comments and LF line ends", "# made by hand\nR 1 100 3\n# note\nR.dat 8 43 8 127 10 33 0 ECG\n",
         std::string("\x00\x01\x01", 3), false, 1, 3, {10, 11, 12}, -1},
        {"signal file cut short", good, std::string("\x00\x01", 2), false, 1, 3, {10, 11}, -3},
        {"wrong checksum: the last frame is refused", "R 1 100 3\nR.dat 8 43 8 127 10 34 0 ECG\n",
         std::string("\x00\x01\x01", 3), false, 1, 3, {10, 11}, -4},
        {"no length: taken from the file, no checksum", "R 1\nR.dat 8\n", std::string("\x05\x01", 2), false, 1, 2,
         {5, 6}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempWorkDir dir;
        if (c.header) dir.write("R.header", *c.header);
        // An empty data string writes no R.dat, which the no-signal-file case needs.
        if (c.dataIsPipe) ASSERT_TRUE(test::makeNonRegularFile("R.dat"));
        else if (!c.data.empty()) dir.write("R.dat", c.data);

        Session in;
        in.setwfdb(".");
        SignalInfo signals[Session::kMaxSignals];
        ASSERT_EQ(c.opened, in.isigopen("R", signals, Session::kMaxSignals));
        std::vector<int> read;
        int v[Session::kMaxSignals] = {};
        int result;
        while ((result = in.getvec(v)) > 0) read.push_back(v[0]);
        EXPECT_EQ(c.frames, read);
        EXPECT_EQ(c.end, result);
        EXPECT_EQ(c.length, in.strtim("e"));
    }
}

// Damages a good two-signal record 200 times, the header on odd rounds and the data on even ones.
// It requires only bounded results: a known isigopen code, no more frames than the stated length,
// and an end code of -1, -3 or -4.
TEST(WfdbReader, SurvivesRandomlyDamagedFiles) {
    test::TempWorkDir dir;
    const std::string header = "R 2 170.66 6 14:30:05 31/07/2012\r\n"
                               "R.dat 8 43(0)/mV 8 127 128 771 0 ZMT AED Trace\r\n"
                               "R.dat 8 194.0276(0)/ohms 8 127 130 781 0 ZMT AED ICG Trace\r\n";
    const std::string data("\x00\x00\x01\x01\x7F\x80\x81\x7F\x00\x00\xFF\x01", 12);
    uint32_t seed = 12345;
    // A fixed-seed linear congruential generator, so every run applies the same damage; dividing
    // by 65536 drops the weak low bits, and below must be nonzero.
    auto next = [&seed](uint32_t below) { return (seed = seed * 1103515245u + 12345u) / 65536u % below; };
    for (int round = 0; round < 200; ++round) {
        std::string h = header;
        std::string d = data;
        std::string& victim = round % 2 ? h : d;
        // Makes one to four edits; the loop stops once the victim is empty, since next(0) would
        // divide by zero.
        for (uint32_t n = next(4) + 1; n > 0 && !victim.empty(); --n) {
            const uint32_t at = next(static_cast<uint32_t>(victim.size()));
            switch (next(3)) {
            case 0: victim[at] = static_cast<char>(next(256)); break;
            case 1: victim.resize(at); break;
            default: victim.insert(at, 1, " 9:/(-\n"[next(7)]); break;
            }
        }
        dir.write("R.header", h);
        dir.write("R.dat", d);
        Session in;
        in.setwfdb(".");
        SignalInfo signals[Session::kMaxSignals];
        const int opened = in.isigopen("R", signals, Session::kMaxSignals);
        ASSERT_GE(opened, -3) << h;
        ASSERT_LE(opened, Session::kMaxSignals) << h;
        int v[Session::kMaxSignals];
        long frames = 0;
        int result;
        while ((result = in.getvec(v)) > 0) ASSERT_LE(++frames, in.strtim("e")) << h;
        EXPECT_TRUE(result == -1 || result == -3 || result == -4) << result;
    }
}

// The first line fills every field, with baseline 5 in parentheses after the gain and a
// description containing spaces; the second gives only the gain, so its other fields take their
// defaults.
TEST(WfdbReader, ReadsEveryFieldOfASignalLine) {
    test::TempWorkDir dir;
    dir.write("R.header", "R 2 170.66 1\r\nR.dat 8 194.0276(5)/ohms 8 127 -3 -3 0 ZMT AED ICG Trace\r\nR.dat 8 200\r\n");
    dir.write("R.dat", std::string(2, '\0'));
    Session in;
    in.setwfdb(".");
    SignalInfo s[2];
    ASSERT_EQ(2, in.isigopen("R", s, 2));
    EXPECT_EQ("R.dat", s[0].fname);
    EXPECT_EQ(8, s[0].fmt);
    EXPECT_DOUBLE_EQ(194.0276, s[0].gain);
    EXPECT_EQ(5, s[0].baseline);
    EXPECT_EQ("ohms", s[0].units);
    EXPECT_EQ(8, s[0].adcres);
    EXPECT_EQ(127, s[0].adczero);
    EXPECT_EQ(-3, s[0].initval);
    EXPECT_EQ(-3, s[0].cksum);
    EXPECT_EQ("ZMT AED ICG Trace", s[0].desc);
    EXPECT_EQ(1, s[0].nsamp);
    EXPECT_DOUBLE_EQ(200.0, s[1].gain); // the rest defaults as the format says
    EXPECT_EQ(0, s[1].baseline);
    EXPECT_EQ("", s[1].desc);
}

// setwfdb takes a colon-separated list of folders, which are searched in order.
TEST(WfdbPath, SearchesInOrderAndReadsSignalsBesideTheirHeader) {
    test::TempWorkDir dir;
    const std::string header = "R 1 100 1\nR.dat 8\n";
    dir.write("Repository/R.header", header);
    dir.write("Repository/R.dat", std::string(1, '\x07'));
    dir.write("R.dat", std::string(1, '\x63')); // a stray file of the same name in the working directory

    Session s;
    s.setwfdb(".:Repository");
    EXPECT_EQ(test::nativePath(dir.path() + "/Repository/R.header"), s.wfdbfile("header", "R"));
    SignalInfo info;
    int v = 0;
    ASSERT_EQ(1, s.isigopen("R", &info, 1));
    ASSERT_EQ(1, s.getvec(&v));
    // This is the byte from Repository/R.dat: the signal file is taken from beside the header, not
    // from the search path, whose first folder holds the stray file.
    EXPECT_EQ(7, v);

    dir.write("R.header", header);
    EXPECT_EQ(test::nativePath(dir.path() + "/R.header"), s.wfdbfile("header", "R")); // the first folder wins
    s.setwfdb("Other:");
    EXPECT_EQ(test::nativePath(dir.path() + "/R.header"), s.wfdbfile("header", "R")); // an empty entry is the working directory
    s.setwfdb("Other");
    // With no listed folder holding the header, the result is empty.
    EXPECT_EQ("", s.wfdbfile("header", "R"));
}

} // namespace
} // namespace velyra::wfdb
