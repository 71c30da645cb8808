// WFDB exports checked by decoders written here from the published format
// descriptions (header text, format 16, MIT annotation files), independent
// of the writing code, and by BioSig's save2gdf for the one-signal record
// (BioSig 2.5.0 misreads multiplexed signal files).
#include "export/ExportFixture.h"
#include "export/EventText.h"
#include "export/WfdbExport.h"

#include <cstdlib>
#include <sstream>
#include <vector>

namespace velyra {
namespace {

using namespace test;

struct DecodedAnnotation {
    long sample;
    int code;
    std::string aux;
};

// MIT format: 16-bit little-endian words; type code in the top 6 bits, the
// time since the previous annotation in the low 10. SKIP (59) carries a
// signed 32-bit interval in the next two words, high word first; AUX (63)
// carries text of the low 10 bits' length, padded to even; NUM/SUB/CHN
// (60-62) set fields of the annotation before; code 0 with an interval is a
// null annotation, which only moves the time; a zero word ends the file.
std::vector<DecodedAnnotation> decodeMit(const std::string& bytes, bool& ended) {
    std::vector<DecodedAnnotation> out;
    long time = 0;
    std::size_t i = 0;
    ended = false;
    auto word = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<uint8_t>(bytes[at])) | static_cast<unsigned>(static_cast<uint8_t>(bytes[at + 1])) << 8;
    };
    while (i + 1 < bytes.size()) {
        const unsigned w = word(i);
        i += 2;
        const int code = static_cast<int>(w >> 10);
        const unsigned value = w & 0x3ff;
        if (w == 0) {
            ended = true;
            break;
        }
        if (code == 59) {
            time += static_cast<int32_t>(word(i) << 16 | word(i + 2));
            i += 4;
        } else if (code == 0) {
            time += value;
        } else if (code == 63) {
            out.back().aux.assign(bytes, i, value);
            i += value + (value & 1);
        } else if (code >= 60) {
            // NUM, SUB, CHN: not written by the exporter
        } else {
            time += value;
            out.push_back({time, code, ""});
        }
    }
    return out;
}

struct HeaderSignal {
    std::string file;
    int format = 0;
    double gain = 0;
    std::string units;
    int adcres = 0, adczero = 0, initval = 0, checksum = 0;
    std::string description;
};

TEST(WfdbExport, IndependentDecoderReadsHeaderSamplesAndAnnotations) {
    for (const auto& [kind, key] : {std::pair{sim::DeviceKind::Aed, "AED12345678010326143005"},
                                    std::pair{sim::DeviceKind::Hxu, "HXU12345678010326143005"}}) {
        SCOPED_TRACE(key);
        TempWorkDir dir;
        const ExportRecord record = syntheticRecord(kind, key);
        wxString error;
        dir.write("out/.keep", "");
        ASSERT_TRUE(writeWfdb(record, "out", false, error)) << error;
        Incident& incident = *record.incident;
        const bool twoSignals = incident.hasIcg();

        std::istringstream header(dir.read(std::string("out/") + key + ".hea"));
        std::string name, line;
        int signals = 0;
        double frequency = 0;
        long length = 0;
        std::string time, date;
        std::getline(header, line);
        std::istringstream(line) >> name >> signals >> frequency >> length >> time >> date;
        EXPECT_EQ(key, name);
        ASSERT_EQ(twoSignals ? 2 : 1, signals);
        EXPECT_DOUBLE_EQ(170.66, frequency);
        EXPECT_EQ(static_cast<long>(incident.ecg().size()), length);
        EXPECT_EQ("14:30:05", time);
        EXPECT_EQ("01/03/2026", date);
        std::vector<HeaderSignal> lines(static_cast<std::size_t>(signals));
        for (HeaderSignal& s : lines) {
            std::getline(header, line);
            std::istringstream words(line);
            std::string calibration;
            words >> s.file >> s.format >> calibration >> s.adcres >> s.adczero >> s.initval >> s.checksum;
            std::string blockSize;
            words >> blockSize;
            std::getline(words >> std::ws, s.description);
            if (!s.description.empty() && s.description.back() == '\r') s.description.pop_back();
            const std::size_t slash = calibration.find('/');
            s.gain = std::stod(calibration.substr(0, slash));
            s.units = calibration.substr(slash + 1);
            EXPECT_EQ(16, s.format);
        }
        EXPECT_EQ("ECG", lines[0].description);
        EXPECT_EQ("mV", lines[0].units);
        EXPECT_DOUBLE_EQ(43.0, lines[0].gain);
        EXPECT_EQ(0, lines[0].adczero);
        std::string comments((std::istreambuf_iterator<char>(header)), std::istreambuf_iterator<char>());
        EXPECT_NE(std::string::npos, comments.find("# record Subject0007"));
        EXPECT_EQ(std::string::npos, comments.find("Zimmermann"));

        // Format 16: each sample a 16-bit little-endian two's complement value, frames interleaved.
        const std::string data = dir.read(std::string("out/") + key + ".dat");
        ASSERT_EQ(incident.ecg().size() * 2 * static_cast<std::size_t>(signals), data.size());
        std::vector<int> sums(static_cast<std::size_t>(signals), 0);
        int wrong = 0;
        for (std::size_t f = 0; f < incident.ecg().size(); ++f) {
            for (int s = 0; s < signals; ++s) {
                const std::size_t at = (f * static_cast<std::size_t>(signals) + static_cast<std::size_t>(s)) * 2;
                const int v = static_cast<int16_t>(static_cast<uint8_t>(data[at]) | static_cast<uint8_t>(data[at + 1]) << 8);
                const int expected = s == 0 ? incident.ecg()[f] - 128 : incident.icg()[f] - 127;
                if (v != expected) ++wrong;
                if (f == 0) {
                    EXPECT_EQ(lines[static_cast<std::size_t>(s)].initval, v);
                }
                sums[static_cast<std::size_t>(s)] += v;
            }
        }
        EXPECT_EQ(0, wrong);
        for (int s = 0; s < signals; ++s)
            EXPECT_EQ(static_cast<int16_t>(sums[static_cast<std::size_t>(s)] & 0xffff), lines[static_cast<std::size_t>(s)].checksum);

        bool ended = false;
        const auto annotations = decodeMit(dir.read(std::string("out/") + key + ".atr"), ended);
        EXPECT_TRUE(ended);
        const auto& events = incident.events();
        // First the time resolution, as the reference writer puts it; then every event.
        ASSERT_EQ(events.size() + 1, annotations.size());
        EXPECT_EQ(0, annotations[0].sample);
        EXPECT_EQ(22, annotations[0].code);
        EXPECT_EQ("## time resolution: 170.66", annotations[0].aux);
        for (std::size_t i = 0; i < events.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(events[i].time(), annotations[i + 1].sample);
            EXPECT_EQ(22, annotations[i + 1].code); // NOTE
            EXPECT_EQ(eventLabelUtf8(events[i]), annotations[i + 1].aux);
        }
    }
}

// The reference library's rdann, with no options, lists every event at its
// sample, the one at sample 0 ("Power on") too. Where the reference tools are
// built: on PATH, or under VELYRA_WFDB_REFERENCE (their install prefix).
TEST(WfdbExport, ReferenceRdannListsEveryEventAtItsSample) {
#ifdef _WIN32
    GTEST_SKIP() << "the reference rdann is a Linux tool";
#endif
    const char* prefix = std::getenv("VELYRA_WFDB_REFERENCE");
    const std::string env = prefix ? "PATH='" + std::string(prefix) + "/bin':\"$PATH\" LD_LIBRARY_PATH='" +
                                         std::string(prefix) + "/lib' "
                                   : "";
    if (runTool(env + "sh -c 'command -v rdann'").find("rdann") == std::string::npos)
        GTEST_SKIP() << "the reference WFDB tools (rdann) are not installed: put them on PATH or set "
                        "VELYRA_WFDB_REFERENCE to their install prefix";
    for (const auto& [kind, key] : {std::pair{sim::DeviceKind::Aed, "AED12345678010326143005"},
                                    std::pair{sim::DeviceKind::Zuz, "ZUZ12345678010326143005"}}) {
        SCOPED_TRACE(key);
        TempWorkDir dir;
        const ExportRecord record = syntheticRecord(kind, key);
        wxString error;
        dir.write("out/.keep", "");
        ASSERT_TRUE(writeWfdb(record, "out", false, error)) << error;
        const std::string listing =
            runTool("cd '" + dir.path() + "/out' && " + env + "rdann -r " + key + " -a atr");
        // One line per annotation: time ("[hh:mm:ss.sss dd/mm/yyyy]" with a base time), sample,
        // mnemonic, sub, chan, num, then the aux text after a tab.
        std::vector<std::pair<long, std::string>> listed;
        std::istringstream lines(listing);
        std::string line;
        while (std::getline(lines, line)) {
            const std::size_t timeEnd = line.find(']');
            std::istringstream words(timeEnd == std::string::npos ? line : line.substr(timeEnd + 1));
            std::string time;
            long sample = -1;
            if (timeEnd == std::string::npos) words >> time;
            if (!(words >> sample)) continue;
            const std::size_t tab = line.find('\t');
            listed.emplace_back(sample, tab == std::string::npos ? std::string() : line.substr(tab + 1));
        }
        const auto& events = record.incident->events();
        ASSERT_EQ(events.size(), listed.size()) << listing;
        EXPECT_EQ(0, events.front().time());
        for (std::size_t i = 0; i < events.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(events[i].time(), listed[i].first);
            EXPECT_EQ(eventLabelUtf8(events[i]), listed[i].second);
        }
    }
}

TEST(WfdbExport, BiosigReadsTheOneSignalRecord) {
#ifdef _WIN32
    GTEST_SKIP() << "save2gdf (biosig-tools) is a Linux tool";
#endif
    TempWorkDir dir;
    const ExportRecord record = syntheticRecord(sim::DeviceKind::Aed, "AED12345678010326143005");
    wxString error;
    dir.write("out/.keep", "");
    ASSERT_TRUE(writeWfdb(record, "out", false, error)) << error;
    const std::string json = runTool("save2gdf -JSON '" + dir.path() + "/out/AED12345678010326143005.hea'");
    std::size_t at = 0;
    ASSERT_EQ("MIT", jsonValue(json, "TYPE", at)) << json;
    at = 0;
    EXPECT_EQ("2026-03-01 14:30:05.000000", jsonValue(json, "StartOfRecording", at));
    at = 0;
    EXPECT_EQ(std::to_string(record.incident->ecg().size()), jsonValue(json, "NumberOfSamples", at));
    at = 0;
    EXPECT_NEAR(1.0 / 43, std::stod(jsonValue(json, "scaling", at)), 1e-6);
    dir.write("out/bin/.keep", "");
    runTool("cd '" + dir.path() + "/out' && save2gdf -f=BIN AED12345678010326143005.hea bin/x.bin");
    const std::string raw = dir.read("out/bin/x.s01");
    const SampleBuffer& ecg = record.incident->ecg();
    ASSERT_EQ(2 * ecg.size(), raw.size());
    int wrong = 0;
    for (std::size_t i = 0; i < ecg.size(); ++i)
        if (static_cast<int16_t>(static_cast<uint8_t>(raw[2 * i]) | static_cast<uint8_t>(raw[2 * i + 1]) << 8) != ecg[i] - 128)
            ++wrong;
    EXPECT_EQ(0, wrong);
}

// A set that cannot be completed leaves none of its files: here the
// annotation file's name is taken by a folder.
TEST(WfdbExport, FailedSetLeavesNothing) {
    TempWorkDir dir;
    const ExportRecord record = syntheticRecord(sim::DeviceKind::Aed, "AED12345678010326143005");
    dir.write("out/AED12345678010326143005.atr/keep", "x");
    wxString error;
    EXPECT_FALSE(writeWfdb(record, "out", false, error));
    EXPECT_EQ(std::set<std::string>{"AED12345678010326143005.atr"}, dir.entries("out"))
        << "neither a finished nor a temporary file of the set";
}

TEST(WfdbExport, PatientCommentsOnlyWhenAsked) {
    TempWorkDir dir;
    const ExportRecord record = syntheticRecord(sim::DeviceKind::Aed, "AED12345678010326143005");
    wxString error;
    dir.write("named/.keep", "");
    ASSERT_TRUE(writeWfdb(record, "named", true, error)) << error;
    const std::string header = dir.read("named/AED12345678010326143005.hea");
    EXPECT_NE(std::string::npos, header.find("# surname Zimmermann\r\n"));
    EXPECT_NE(std::string::npos, header.find("# patient id PID-98765\r\n"));
}

} // namespace
} // namespace velyra
