// Archive export and import of 100 ten-minute records (ECG+ICG and voice)
// against the zip and unzip tools on the same files, and loading and saving
// a records index of 10,000 entries.
#include "LongRecordFiles.h"
#include "storage/ArchiveUserInterface.h"
#include "storage/RecordArchiver.h"
#include "storage/RecordsIndex.h"
#include "wxUtility/ProgressReporter.h"

#include <benchmark/benchmark.h>

#include <wx/filefn.h>
#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

struct Fixture {
    fs::path source = kRoot / "source"; // working directory of the exporting installation
    fs::path target = kRoot / "target"; // working directory of the importing installation
    fs::path archive = kRoot / "records.vlr";
    fs::path zipArchive = kRoot / "tool.zip";
    fs::path fileList = kRoot / "files.txt";
    std::vector<wxString> keys;

    Fixture() {
        fs::create_directories(target);
        keys = velyra::bench::writeLongRecords(source, kRecords);
        std::ofstream list(fileList);
        for (const wxString& key : keys)
            for (const char* ext : {".header", ".dat", ".evt", ".au"})
                list << (source / "Repository" / std::string(key.utf8_str())).string() << ext << '\n';
        fs::copy_file(source / "cache.db", source / "details.db");
        list << (source / "details.db").string() << '\n';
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
