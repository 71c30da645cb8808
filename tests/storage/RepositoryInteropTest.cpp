// Saved records read by independent readers from Debian: BioSig's save2gdf
// (biosig-tools) for the WFDB header and samples, libsndfile for the voice.
//
// What BioSig 2.5.0 cannot do, measured: it refuses format 8 ("format 8(diff)
// not supported") and misreads multiplexed signal files (every third value
// for two signals). So BioSig gets the saved header unchanged except for the
// format field, beside a format 16 copy of the samples decoded here by the
// published rule, and its samples are compared for one-signal records; the
// interleaving of two-signal records is checked by that decoding alone.
#include "storage/RepositoryFixture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sndfile.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sstream>

namespace velyra {
namespace {

using namespace test;

std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

// The value after "key" in save2gdf's JSON, from a position on; quotes removed.
std::string jsonValue(const std::string& json, const std::string& key, std::size_t& from) {
    const std::size_t at = json.find('"' + key + '"', from);
    if (at == std::string::npos) return "<missing " + key + ">";
    std::size_t begin = json.find(':', at) + 1;
    begin = json.find_first_not_of(" \t", begin);
    const std::size_t end = json.find_first_of(",\n}", begin);
    from = end;
    std::string value = json.substr(begin, end - begin);
    if (!value.empty() && value.front() == '"') value = value.substr(1, value.size() - 2);
    return value;
}

struct SignalLine {
    std::vector<std::string> fields;
    std::string description;
};

// The header's lines, split as the published format splits them.
std::vector<SignalLine> signalLines(const std::string& header) {
    std::vector<SignalLine> lines;
    std::istringstream in(header);
    std::string line;
    std::getline(in, line); // the record line
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        SignalLine s;
        std::string w;
        for (int i = 0; i < 8 && words >> w; ++i) s.fields.push_back(w);
        std::getline(words >> std::ws, s.description);
        lines.push_back(s);
    }
    return lines;
}

// Format 8 as published: each signal starts at its initial value and adds the
// signed bytes of its own samples, the signals interleaved frame by frame.
std::vector<std::vector<int>> decodeFormat8(const std::string& data, const std::vector<SignalLine>& signals) {
    std::vector<std::vector<int>> out(signals.size());
    std::vector<int> value;
    for (const SignalLine& s : signals) value.push_back(std::stoi(s.fields[5]));
    for (std::size_t i = 0; i < data.size(); ++i) {
        const std::size_t s = i % signals.size();
        value[s] += static_cast<int8_t>(data[i]);
        out[s].push_back(value[s]);
    }
    return out;
}

std::vector<int> asInts(const SampleBuffer& samples) { return std::vector<int>(samples.begin(), samples.end()); }

TEST(RepositoryInterop, BiosigReadsTheSavedHeaderAndSamples) {
    struct Case {
        const char* name;
        bool icg;
        std::vector<std::string> labels;
        std::vector<double> gains;
    };
    const Case cases[] = {
        {"ECG alone", false, {"ZMT AED Trace"}, {43.0}},
        {"ECG and ICG", true, {"ZMT AED Trace", "ZMT AED ICG Trace"}, {43.0, 194.0276}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RepositoryFixture f;
        const std::size_t samples = 1000;
        auto incident = f.incident("AED1", samples, c.icg, false);
        incident->setStartTime(wxDateTime(31, wxDateTime::Jul, 2012, 14, 30, 5));
        ASSERT_EQ(0, incident->saveToRepository());

        const std::string header = f.dir.read("Repository/AED1.header");
        const std::vector<SignalLine> signals = signalLines(header);
        ASSERT_EQ(c.labels.size(), signals.size()) << header;
        const std::vector<std::vector<int>> decoded = decodeFormat8(f.dir.read("Repository/AED1.dat"), signals);
        EXPECT_EQ(asInts(incident->ecg()), decoded[0]);
        if (c.icg) {
            EXPECT_EQ(asInts(incident->icg()), decoded[1]);
        }

        std::string biosigHeader = header.substr(0, header.find("\r\n") + 2);
        for (const SignalLine& s : signals) {
            biosigHeader += s.fields[0] + " 16";
            for (std::size_t i = 2; i < s.fields.size(); ++i) biosigHeader += " " + s.fields[i];
            biosigHeader += " " + s.description + "\r\n";
        }
        std::string format16;
        for (std::size_t frame = 0; frame < samples; ++frame)
            for (const std::vector<int>& signal : decoded) {
                format16 += static_cast<char>(signal[frame] & 0xFF);
                format16 += static_cast<char>(signal[frame] >> 8);
            }
        f.dir.write("biosig/AED1.hea", biosigHeader);
        f.dir.write("biosig/AED1.dat", format16);
        std::filesystem::create_directories(f.dir.path() + "/biosig/out");

        const std::string json = run("save2gdf -JSON '" + f.dir.path() + "/biosig/AED1.hea'");
        ASSERT_NE(std::string::npos, json.find("\"TYPE\"\t: \"MIT\"")) << "save2gdf (biosig-tools) missing? " << json;
        std::size_t at = 0;
        EXPECT_EQ(std::to_string(signals.size()), jsonValue(json, "NumberOfChannels", at));
        EXPECT_EQ(std::to_string(samples), jsonValue(json, "NumberOfSamples", at));
        EXPECT_DOUBLE_EQ(170.66, std::stod(jsonValue(json, "Samplingrate", at)));
        // The incident's start, which BioSig keeps as a fraction of a day.
        std::tm read{};
        double readSeconds = 0;
        ASSERT_EQ(6, std::sscanf(jsonValue(json, "StartOfRecording", at).c_str(), "%d-%d-%d %d:%d:%lf", &read.tm_year,
                                 &read.tm_mon, &read.tm_mday, &read.tm_hour, &read.tm_min, &readSeconds));
        EXPECT_EQ((std::vector<int>{2012, 7, 31, 14, 30}),
                  (std::vector<int>{read.tm_year, read.tm_mon, read.tm_mday, read.tm_hour, read.tm_min}));
        EXPECT_NEAR(5.0, readSeconds, 0.001);
        for (std::size_t s = 0; s < signals.size(); ++s) {
            SCOPED_TRACE(s);
            at = json.find("\"ChannelNumber\"\t: " + std::to_string(s + 1));
            ASSERT_NE(std::string::npos, at) << json;
            EXPECT_EQ(c.labels[s], jsonValue(json, "Label", at));
            EXPECT_NEAR(1.0 / c.gains[s], std::stod(jsonValue(json, "scaling", at)), 1e-6);
            // BioSig 2.5.0 takes the ADC zero as its offset and ignores the
            // stated baseline, so it shows the ECG's 0 mV (raw 128) as 1/43 mV.
            EXPECT_NEAR(-127.0 / c.gains[s], std::stod(jsonValue(json, "offset", at)), 1e-5);
        }
        // By the published rule, (raw - baseline) / gain: the device's 0 mV reads 0.
        const std::string ecgGain = signals[0].fields[2];
        ASSERT_EQ("43(128)/mV", ecgGain);
        at = 0;
        EXPECT_EQ("mV", jsonValue(json, "PhysicalUnit", at));

        if (c.icg) continue;
        run("save2gdf -f=BIN '" + f.dir.path() + "/biosig/AED1.hea' '" + f.dir.path() + "/biosig/out/AED1.bin'");
        const std::string raw = f.dir.read("biosig/out/AED1.s01");
        ASSERT_EQ(2 * samples, raw.size());
        std::vector<int> biosigSamples;
        for (std::size_t i = 0; i < raw.size(); i += 2)
            biosigSamples.push_back(static_cast<int16_t>(static_cast<uint8_t>(raw[i]) | static_cast<uint8_t>(raw[i + 1]) << 8));
        EXPECT_EQ(asInts(incident->ecg()), biosigSamples);
    }
}

// Loaded at run time: the test build links no audio library.
class Libsndfile {
public:
    Libsndfile() : handle_(::dlopen("libsndfile.so.1", RTLD_NOW)) {
        if (!handle_) return;
        open = reinterpret_cast<decltype(open)>(::dlsym(handle_, "sf_open"));
        readShorts = reinterpret_cast<decltype(readShorts)>(::dlsym(handle_, "sf_readf_short"));
        close = reinterpret_cast<decltype(close)>(::dlsym(handle_, "sf_close"));
    }
    ~Libsndfile() {
        if (handle_) ::dlclose(handle_);
    }
    bool loaded() const { return open && readShorts && close; }

    decltype(&sf_open) open = nullptr;
    decltype(&sf_readf_short) readShorts = nullptr;
    decltype(&sf_close) close = nullptr;

private:
    void* handle_;
};

TEST(RepositoryInterop, LibsndfileReadsTheSavedVoice) {
    Libsndfile sndfile;
    ASSERT_TRUE(sndfile.loaded()) << "libsndfile1 missing: run scripts/install-deps.sh";
    RepositoryFixture f;
    ASSERT_EQ(4, f.incident("AED1", 100, true, true)->saveToRepository());

    SF_INFO info{};
    SNDFILE* file = sndfile.open((f.dir.path() + "/Repository/AED1.au").c_str(), SFM_READ, &info);
    ASSERT_NE(nullptr, file);
    const std::vector<uint8_t> voice = voiceBytes();
    EXPECT_EQ(SF_FORMAT_AU | SF_FORMAT_PCM_S8, info.format & (SF_FORMAT_TYPEMASK | SF_FORMAT_SUBMASK));
    EXPECT_EQ(4096, info.samplerate);
    EXPECT_EQ(1, info.channels);
    EXPECT_EQ(static_cast<sf_count_t>(voice.size()), info.frames);
    std::vector<short> read(voice.size() + 1);
    EXPECT_EQ(static_cast<sf_count_t>(voice.size()), sndfile.readShorts(file, read.data(), read.size()));
    sndfile.close(file);
    for (std::size_t i = 0; i < voice.size(); ++i)
        ASSERT_EQ(voice[i] - 128, read[i] / 256) << "sample " << i; // 8-bit samples come back scaled by 256
}

} // namespace
} // namespace velyra
