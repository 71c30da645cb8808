// Writes the seed inputs of every fuzz target with the project's own
// writers: a saved record, an index, an exported archive, an HXU card, a ZUZ
// memory image and a Data-Cell, each as the program makes them. Recordings
// are cut to a few seconds: every event stays, and the mutations land where
// the parsers read structure rather than in minutes of samples, which they
// only copy.
// Usage: fuzz_seeds CORPUS_FOLDER
#include "fuzz/FuzzTargets.h"

#include "download/PadIncidentSource.h"
#include "events/EventCatalogue.h"
#include "events/Incident.h"
#include "simulation/DataCellEmulator.h"
#include "simulation/HxuCardWriter.h"
#include "simulation/SyntheticIncident.h"
#include "simulation/ZuzMemoryImage.h"
#include "storage/ArchiveUserInterface.h"
#include "storage/RecordArchiver.h"
#include "storage/RecordSave.h"
#include "storage/RecordsIndex.h"
#include "wxUtility/ProgressReporter.h"

#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

namespace fs = std::filesystem;
using namespace velyra;

namespace {

// A file that cannot be opened yields an empty string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One folder per target, named as in the target table, so a corpus folder can be given straight to
// that target. A seed of the same name is overwritten.
void writeSeed(const fs::path& corpus, const std::string& target, const std::string& name, const std::string& bytes) {
    fs::create_directories(corpus / target);
    std::ofstream(corpus / target / name, std::ios::binary) << bytes;
}

// Answers every file choice with the one path, so export and import work without dialogs; messages
// are dropped.
class Answers : public ArchiveUserInterface {
public:
    explicit Answers(wxString path) : path_(std::move(path)) {}
    wxString chooseSaveFile(const wxString&, const wxString&, const wxString&) override { return path_; }
    wxString chooseOpenFile(const wxString&, const wxString&) override { return path_; }
    void showMessage(const wxString&, const wxString&, Icon) override {}
    ProgressReporter& progress() override { return progress_; }

private:
    wxString path_;
    SilentProgress progress_;
};

constexpr std::size_t kSeedEcgSamples = 1024; // 6 s at 170.66 Hz
constexpr std::size_t kSeedVoiceSamples = 4096; // 1 s

// Only trims: a recording already shorter is left as it is. The ICG is cut to the ECG's sample
// count.
void shorten(sim::SyntheticIncident& incident) {
    if (incident.ecg.size() > kSeedEcgSamples) incident.ecg.resize(kSeedEcgSamples);
    if (incident.icg.size() > kSeedEcgSamples) incident.icg.resize(kSeedEcgSamples);
    if (incident.voice.size() > kSeedVoiceSamples) incident.voice.resize(kSeedVoiceSamples);
}

// The old archives' event file: the records in 512-byte device sectors, each
// with a 10-byte header starting 0x11 0x11 and 2 spare bytes.
std::string oldEventFile(const std::string& records) {
    // Each 512-byte sector holds 500 record bytes: 512 minus the 10-byte header and the 2 spare
    // bytes.
    constexpr std::size_t kPerSector = 500;
    std::string file;
    for (std::size_t at = 0; at < records.size(); at += kPerSector) {
        // The sector starts as all 0xFF, so the spare bytes and the unused tail of the last sector
        // read as erased.
        std::string sector(512, '\xFF');
        sector[0] = sector[1] = '\x11';
        std::fill(sector.begin() + 2, sector.begin() + 10, '\0');
        // Both the count replaced and the source length are clipped to what remains, so the sector
        // stays 512 bytes. For 1200 record bytes this makes three sectors, the last holding 200
        // bytes. Empty records give an empty file.
        sector.replace(10, std::min(kPerSector, records.size() - at), records, at, kPerSector);
        file += sector;
    }
    return file;
}

// The day of March 2026 at 14:30:05. For day 1 this matches the entry's eventDateTime text below.
wxDateTime when(int day) { return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), wxDateTime::Mar, 2026, 14, 30, 5); }

} // namespace

// Returns 2 on wrong usage and 1 if the catalogue or any seed fails to build or save.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fuzz_seeds CORPUS_FOLDER\n";
        return 2;
    }
    wxInitializer initializer;
    wxLog::EnableLogging(false);
    // Made absolute before the working folder changes, or a relative corpus path would resolve
    // under it.
    const fs::path corpus = fs::absolute(argv[1]);
    const EventCatalogue catalogue(VELYRA_DATA_DIR "/ZelOptions/en_zeloptions.conf");
    if (!catalogue.isLoaded()) return 1;
    // Recreated empty, so an earlier run's repository and index files do not end up in these
    // seeds. The index and repository files are written relative to this folder.
    const fs::path work = fs::temp_directory_path() / "velyra-fuzz-seeds";
    fs::remove_all(work);
    fs::create_directories(work);
    fs::current_path(work);

    // Every shipped catalogue file becomes a catalogue seed under its own name.
    for (const auto& file : fs::directory_iterator(VELYRA_DATA_DIR "/ZelOptions"))
        writeSeed(corpus, "catalogue", file.path().filename().string(), readFile(file.path()));

    // Two saved rescues, one with impedance and voice, in the repository and index.
    std::vector<wxString> keys;
    {
        RecordsIndex index;
        // A second record type, so the two records are saved under different types.
        index.AddRecordType("Ward");
        const sim::DeviceKind kinds[] = {sim::DeviceKind::Aed, sim::DeviceKind::Hxu};
        // Record 0 comes from an AED with voice and goes under Subject; record 1 comes from an HXU
        // without voice and goes under Ward.
        for (int i = 0; i < 2; ++i) {
            sim::Scenario scenario = sim::typicalRescue(kinds[i], "1234567" + std::to_string(i), when(1 + i));
            scenario.withVoice = i == 0;
            sim::SyntheticIncident synthetic;
            if (!sim::buildIncident(catalogue, scenario, synthetic)) return 1;
            shorten(synthetic);
            Incident incident(catalogue, wxString::Format("REC%d", i));
            incident.ecg() = synthetic.ecg;
            // Impedance and voice are set only when the synthetic incident has them.
            if (!synthetic.icg.empty()) incident.icg() = synthetic.icg;
            incident.rawEvents() = synthetic.events;
            if (!synthetic.voice.empty()) incident.voice() = synthetic.voice;
            RecordEntry entry;
            entry.surname = "Doe";
            entry.eventDateTime = "01 Mar 2026 14:30:05";
            if (SaveIncidentRecord(incident, index, i == 0 ? "Subject" : "Ward", entry) != SaveResult::Saved) return 1;
            keys.push_back(incident.name());
            // The files are found by the incident's name as it stands after the save, the same
            // name kept in keys.
            const std::string base = "Repository/" + std::string(incident.name().utf8_str());
            writeSeed(corpus, "wfdb_header", "saved" + std::to_string(i), readFile(base + ".header"));
            std::vector<std::string> parts = {readFile(base + ".header"), readFile(base + ".dat"),
                                              readFile(base + ".evt")};
            // The voice file exists only for the record with voice, so a seed holds three or four
            // parts, within the four that runRecordFiles splits.
            if (fs::exists(base + ".au")) parts.push_back(readFile(base + ".au"));
            writeSeed(corpus, "record_files", "saved" + std::to_string(i), fuzz::joinParts(parts));
            writeSeed(corpus, "event_file", "saved" + std::to_string(i), parts[2]);
            // The same event records packed into sectors starting 0x11 0x11, the mark runEventFile
            // upgrades as an old archive's.
            writeSeed(corpus, "event_file", "old-format" + std::to_string(i), oldEventFile(parts[2]));
        }
    }
    // Read after the block above has ended and its index object has been destroyed.
    writeSeed(corpus, "records_index", "two-records", fuzz::joinParts({readFile("cache.index"), readFile("cache.db")}));
    {
        RecordsIndex index;
        // A fresh index over the files just written, exporting to an absolute path in the working
        // folder.
        Answers ui((work / "export.vlr").string());
        if (RecordArchiver(&index).ExportRecords(ui, keys) != RecordArchiver::kDone) return 1;
        writeSeed(corpus, "archive_import", "two-records.vlr", readFile(work / "export.vlr"));
    }

    {
        // The demo card's four kinds of incident.
        sim::HxuCardImage card;
        fs::create_directories("card");
        const sim::HxuCardSettings settings;
        for (int i = 0; i < 4; ++i) {
            sim::Scenario scenario;
            // Four scenarios on successive days, all with the card settings' serial and device
            // settings.
            switch (i) {
            case 0: scenario = sim::selfTestStart(sim::DeviceKind::Hxu, settings.serial, when(2), true); break;
            case 1: scenario = sim::typicalRescue(sim::DeviceKind::Hxu, settings.serial, when(3)); break;
            case 2: scenario = sim::selfTestStart(sim::DeviceKind::Hxu, settings.serial, when(4), false); break;
            default: scenario = sim::noShockRescue(sim::DeviceKind::Hxu, settings.serial, when(5)); break;
            }
            scenario.settings = settings.device;
            sim::SyntheticIncident incident;
            if (!sim::buildIncident(catalogue, scenario, incident)) return 1;
            shorten(incident);
            if (!card.add(std::move(incident))) return 1;
        }
        if (!card.write("card")) return 1;
        // The three files in the order runHxuCard splits and names them.
        writeSeed(corpus, "hxu_card", "demo-card",
                  fuzz::joinParts({readFile("card/config.dat"), readFile("card/events.dat"), readFile("card/data.dat")}));
    }
    {
        sim::ZuzMemoryImage image;
        if (!sim::buildDemoZuzMemory(catalogue, "24681357", when(5), image)) return 1;
        // The clock memory comes first, as ImagePad::load takes the input's first six bytes as the
        // clock.
        std::string bytes(image.clockMemory().begin(), image.clockMemory().end());
        // The event sectors only: the ECG behind them reads erased.
        std::size_t used = std::min<std::size_t>(image.bytes().size(), PadIncidentSource::kFirstEcgSector * 512);
        while (used > 0 && image.bytes()[used - 1] == 0xFF) --used; // the image reads erased beyond
        // Trailing 0xFF bytes are dropped, since ImagePad fills the rest of its image with 0xFF.
        // The parser therefore sees the same memory as the full image.
        bytes.append(image.bytes().begin(), image.bytes().begin() + static_cast<std::ptrdiff_t>(used));
        writeSeed(corpus, "zuz_image", "demo-memory", bytes);
    }
    {
        sim::DataCellEmulator cell;
        if (!sim::buildDemoDataCell(catalogue, "12345678", when(5), cell)) return 1;
        std::string bytes;
        // Blocks that are all 0xFF are left out, since BlockCell reads every block not named as
        // erased.
        for (uint32_t n = 0; n < sim::DataCellEmulator::kBlocks; ++n) {
            const sim::DataCellEmulator::Block block = cell.block(n);
            bool erased = true;
            for (uint8_t b : block) erased = erased && b == 0xFF;
            // The table and the event blocks: the samples behind them only slow the parser's fuzzing down.
            const bool samples = n >= sim::DataCellPacker::kFirstEcg && n < sim::DataCellEmulator::kBlocks - 2000;
            // Kept are the blocks before kFirstEcg and the last 2000 blocks, when they are not
            // erased.
            if (!erased && !samples) bytes += fuzz::dataCellBlock(n, block.data());
        }
        writeSeed(corpus, "datacell_blocks", "demo-cell", bytes);
    }
    // The working folder is left before it is removed.
    fs::current_path(corpus);
    fs::remove_all(work);
    return 0;
}
