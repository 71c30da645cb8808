// Archive export and import of 100 ten-minute records (ECG+ICG and voice)
// against the zip and unzip tools on the same files, and loading and saving
// a records index of 10,000 entries.
#include "storage/ArchiveUserInterface.h"
#include "storage/RecordArchiver.h"
#include "storage/RecordsIndex.h"
#include "wxUtility/BigEndian.h"
#include "wxUtility/ProgressReporter.h"

#include <benchmark/benchmark.h>

#include <wx/filefn.h>
#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using velyra::RecordArchiver;
using velyra::RecordEntry;
using velyra::RecordsIndex;

constexpr int kRecords = 100;
constexpr int kEcgSamples = 102396;    // 10 minutes at 170.66 per second
constexpr int kVoiceSamples = 2457600; // 10 minutes at 4096 per second
constexpr int kIndexRecords = 10000;

const fs::path kRoot = fs::temp_directory_path() / ("velyra-bench-storage-" + std::to_string(::getpid()));

class SilentUi : public velyra::ArchiveUserInterface {
public:
    wxString path;
    wxString chooseSaveFile(const wxString&, const wxString&, const wxString&) override { return path; }
    wxString chooseOpenFile(const wxString&, const wxString&) override { return path; }
    void showMessage(const wxString&, const wxString&, Icon) override {}
    velyra::ProgressReporter& progress() override { return progress_; }

private:
    velyra::SilentProgress progress_;
};

void writeBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::vector<uint8_t> realEcg() {
    std::ifstream in(VELYRA_TEST_DATA_DIR "/ecg/100_MLII.u8", std::ios::binary);
    std::vector<uint8_t> ecg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (ecg.empty()) ecg.assign(51198, 128);
    return ecg;
}

// Format 8 stores each signal's first differences, limited to a byte, frame by frame.
std::string signalFile(const std::vector<uint8_t>& ecg, int offset, int seed) {
    std::string dat;
    dat.reserve(2 * kEcgSamples);
    int lastEcg = 0, lastIcg = 0;
    for (int i = 0; i < kEcgSamples; ++i) {
        const int e = ecg[(i + offset) % ecg.size()];
        const double t = i / 170.66;
        const int icg =
            static_cast<int>(127 + 20 * std::sin(2 * M_PI * 0.25 * t + seed) + 3 * std::sin(2 * M_PI * 1.3 * t));
        const int de = std::clamp(e - lastEcg, -128, 127), di = std::clamp(icg - lastIcg, -128, 127);
        dat += static_cast<char>(de);
        dat += static_cast<char>(di);
        lastEcg += de;
        lastIcg += di;
    }
    return dat;
}

// Speech-like bursts over a noise floor, as the device's microphone records a rescue.
std::string voiceFile(uint32_t seed) {
    std::string au(28, '\0');
    const uint32_t header[] = {0x2E736E64, 28, kVoiceSamples, 2, 4096, 1, 0};
    for (int i = 0; i < 7; ++i) velyra::writeBe32(reinterpret_cast<uint8_t*>(&au[4 * i]), header[i]);
    au.reserve(28 + kVoiceSamples);
    static std::vector<double> sine;
    if (sine.empty())
        for (int i = 0; i < 4096; ++i) sine.push_back(std::sin(2 * M_PI * i / 4096));
    uint32_t state = seed * 2654435761u + 1;
    uint32_t pitch = 140, phase = 0;
    for (int i = 0; i < kVoiceSamples; ++i) {
        state = state * 1664525u + 1013904223u;
        // Syllables of 0.2 s, phrases of 4.5 s, pauses of 2.5 s, the pitch wandering each second.
        const int inSecond = i % 4096, inPhrase = i % (7 * 4096);
        const double syllable = inPhrase < 18432 ? std::max(0.0, sine[(i * 10) % 4096]) : 0.0;
        if (inSecond == 0) pitch = 110 + (state >> 24) % 90;
        phase += pitch;
        double v = 0;
        for (uint32_t h = 1; h <= 4; ++h) v += sine[(phase * h) % 4096] / h;
        const int noise = static_cast<int>((state >> 27) & 7) - 4;
        au += static_cast<char>(static_cast<int>(40 * syllable * v) + noise);
    }
    return au;
}

struct Fixture {
    fs::path source = kRoot / "source"; // working directory of the exporting installation
    fs::path target = kRoot / "target"; // working directory of the importing installation
    fs::path archive = kRoot / "records.vlr";
    fs::path zipArchive = kRoot / "tool.zip";
    fs::path fileList = kRoot / "files.txt";
    std::vector<wxString> keys;

    Fixture() {
        fs::create_directories(source / "Repository");
        fs::create_directories(target);
        const std::vector<uint8_t> ecg = realEcg();
        std::string details;
        std::ofstream list(fileList);
        for (int r = 0; r < kRecords; ++r) {
            const std::string key = "AED1234567" + std::to_string(10 + r) + "0103261430";
            keys.push_back(key);
            const fs::path base = source / "Repository" / key;
            writeBytes(base.string() + ".header", key + " 2 170.66 102396 14:30:05 01/03/2026\r\n" + key +
                                                      ".dat 8 43(0)/mV 8 127 128 0 0 ZMT AED Trace\r\n" + key +
                                                      ".dat 8 194.0276(0)/ohms 8 127 127 0 0 ZMT AED ICG Trace\r\n");
            writeBytes(base.string() + ".dat", signalFile(ecg, r * 997, r));
            std::string events;
            for (int e = 0; e < 200; ++e) {
                uint8_t rec[10];
                velyra::writeBe16(rec, static_cast<uint16_t>(0x0100 + e % 40));
                velyra::writeBe32(rec + 2, static_cast<uint32_t>(e * 3));
                velyra::writeBe32(rec + 6, static_cast<uint32_t>(e * 512));
                events.append(reinterpret_cast<char*>(rec), 10);
            }
            writeBytes(base.string() + ".evt", events);
            writeBytes(base.string() + ".au", voiceFile(r));
            for (const char* ext : {".header", ".dat", ".evt", ".au"}) list << base.string() << ext << '\n';
            RecordEntry entry;
            entry.key = key;
            entry.recordName = wxString::Format("Subject%04d", r + 1);
            entry.surname = "Doe";
            entry.forename = "Jane";
            entry.eventDateTime = "01/03/2026 14:30:05";
            details += velyra::formatRecordLine(entry);
        }
        writeBytes(source / "details.db", details);
        list << (source / "details.db").string() << '\n';
        list.close();
        writeBytes(source / "cache.index", "Subject\t" + std::to_string(kRecords) + "\n");
        writeBytes(source / "cache.db", details);
    }
    void clearTarget() const {
        fs::remove_all(target);
        fs::create_directories(target);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) std::abort();
}

void BM_ExportRecords(benchmark::State& state) {
    Fixture& f = fixture();
    wxSetWorkingDirectory(f.source.string());
    RecordsIndex index;
    SilentUi ui;
    ui.path = f.archive.string();
    for (auto _ : state)
        if (RecordArchiver(&index).ExportRecords(ui, f.keys) != RecordArchiver::kDone)
            state.SkipWithError("export failed");
    state.counters["archive_MB"] = fs::file_size(f.archive) / 1e6;
}
BENCHMARK(BM_ExportRecords)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ZipTheSameFiles(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(f.zipArchive); // zip would otherwise update the old archive
        state.ResumeTiming();
        run("zip -q -j " + f.zipArchive.string() + " -@ < " + f.fileList.string());
    }
    state.counters["archive_MB"] = fs::file_size(f.zipArchive) / 1e6;
}
BENCHMARK(BM_ZipTheSameFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ImportRecords(benchmark::State& state) {
    Fixture& f = fixture();
    if (!fs::exists(f.archive)) {
        wxSetWorkingDirectory(f.source.string());
        RecordsIndex index;
        SilentUi ui;
        ui.path = f.archive.string();
        RecordArchiver(&index).ExportRecords(ui, f.keys);
    }
    SilentUi ui;
    ui.path = f.archive.string();
    for (auto _ : state) {
        state.PauseTiming();
        f.clearTarget();
        wxSetWorkingDirectory(f.target.string());
        auto index = std::make_unique<RecordsIndex>();
        state.ResumeTiming();
        RecordArchiver(index.get()).ImportRecords(ui);
        state.PauseTiming();
        if (index->GetRecords().size() != static_cast<std::size_t>(kRecords)) state.SkipWithError("import incomplete");
        index.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportRecords)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_UnzipTheSameArchive(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.clearTarget();
        wxSetWorkingDirectory(kRoot.string());
        state.ResumeTiming();
        run("unzip -q -o " + f.archive.string() + " -d " + (f.target / "Repository").string());
    }
}
BENCHMARK(BM_UnzipTheSameArchive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// An index of 10,000 records in two types, with patient details as typed.
struct IndexFixture {
    fs::path folder = kRoot / "index";
    IndexFixture() {
        fs::create_directories(folder);
        std::string db;
        for (int i = 0; i < kIndexRecords; ++i) {
            RecordEntry e;
            e.key = wxString::Format("AED%08d%012lld", 10000000 + i % 50, 10326143005LL + i);
            e.recordName = wxString::Format(i % 2 ? "Ward%04d" : "Subject%04d", i / 2 + 1);
            e.surname = wxString::Format("O\"Surname%d", i);
            e.forename = "Forename";
            e.dateOfBirth = "01/01/1970";
            e.patientId = wxString::Format("P%06d", i);
            e.eventDateTime = "01/03/2026 14:30:05";
            e.sourceId = "HXU card 0042";
            db += velyra::formatRecordLine(e);
        }
        writeBytes(folder / "cache.index", "Subject\t5000\nWard\t5000\n");
        writeBytes(folder / "cache.db", db);
    }
};

IndexFixture& indexFixture() {
    static IndexFixture f;
    return f;
}

void BM_LoadIndex10000(benchmark::State& state) {
    wxSetWorkingDirectory(indexFixture().folder.string());
    for (auto _ : state) {
        auto index = std::make_unique<RecordsIndex>();
        state.PauseTiming();
        if (index->GetRecords().size() != static_cast<std::size_t>(kIndexRecords))
            state.SkipWithError("load incomplete");
        index.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadIndex10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveIndex10000(benchmark::State& state) {
    wxSetWorkingDirectory(indexFixture().folder.string());
    RecordsIndex index;
    bool add = true;
    for (auto _ : state) {
        // One change a time, as the program saves after each action; it alternates so the size stays.
        if (add) {
            RecordEntry e;
            e.key = "AED99999999000000000000";
            e.recordName = index.GetNextRecordName("Subject");
            index.AddRecord(e);
        } else {
            index.RemoveRecordAt(static_cast<int>(index.GetRecords().size()) - 1);
        }
        add = !add;
        if (!index.Save()) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveIndex10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    wxInitializer wx;
    wxLog::EnableLogging(false); // the index's "CREATE" and friends are not what is measured
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxSetWorkingDirectory(fs::temp_directory_path().string());
    fs::remove_all(kRoot);
    return 0;
}
