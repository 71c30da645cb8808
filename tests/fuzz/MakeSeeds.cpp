// Writes the seed inputs of every fuzz target with the project's own
// writers: a saved record, an index, an exported archive, an HXU card, a ZUZ
// memory image and a Data-Cell, each as the program makes them.
// Usage: fuzz_seeds CORPUS_FOLDER
#include "fuzz/FuzzTargets.h"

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

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

namespace fs = std::filesystem;
using namespace velyra;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeSeed(const fs::path& corpus, const std::string& target, const std::string& name, const std::string& bytes) {
    fs::create_directories(corpus / target);
    std::ofstream(corpus / target / name, std::ios::binary) << bytes;
}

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

wxDateTime when(int day) { return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), wxDateTime::Mar, 2026, 14, 30, 5); }

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fuzz_seeds CORPUS_FOLDER\n";
        return 2;
    }
    wxInitializer initializer;
    wxLog::EnableLogging(false);
    const fs::path corpus = fs::absolute(argv[1]);
    const EventCatalogue catalogue(VELYRA_DATA_DIR "/ZelOptions/en_zeloptions.conf");
    if (!catalogue.isLoaded()) return 1;
    const fs::path work = fs::temp_directory_path() / "velyra-fuzz-seeds";
    fs::remove_all(work);
    fs::create_directories(work);
    fs::current_path(work);

    for (const auto& file : fs::directory_iterator(VELYRA_DATA_DIR "/ZelOptions"))
        writeSeed(corpus, "catalogue", file.path().filename().string(), readFile(file.path()));

    // Two saved rescues, one with impedance and voice, in the repository and index.
    std::vector<wxString> keys;
    {
        RecordsIndex index;
        index.AddRecordType("Ward");
        const sim::DeviceKind kinds[] = {sim::DeviceKind::Aed, sim::DeviceKind::Hxu};
        for (int i = 0; i < 2; ++i) {
            sim::Scenario scenario = sim::typicalRescue(kinds[i], "1234567" + std::to_string(i), when(1 + i));
            scenario.withVoice = i == 0;
            sim::SyntheticIncident synthetic;
            if (!sim::buildIncident(catalogue, scenario, synthetic)) return 1;
            Incident incident(catalogue, wxString::Format("REC%d", i));
            incident.ecg() = synthetic.ecg;
            if (!synthetic.icg.empty()) incident.icg() = synthetic.icg;
            incident.rawEvents() = synthetic.events;
            if (!synthetic.voice.empty()) incident.voice() = synthetic.voice;
            RecordEntry entry;
            entry.surname = "Doe";
            entry.eventDateTime = "01 Mar 2026 14:30:05";
            if (SaveIncidentRecord(incident, index, i == 0 ? "Subject" : "Ward", entry) != SaveResult::Saved) return 1;
            keys.push_back(incident.name());
            const std::string base = "Repository/" + std::string(incident.name().utf8_str());
            writeSeed(corpus, "wfdb_header", "saved" + std::to_string(i), readFile(base + ".header"));
            std::vector<std::string> parts = {readFile(base + ".header"), readFile(base + ".dat"),
                                              readFile(base + ".evt")};
            if (fs::exists(base + ".au")) parts.push_back(readFile(base + ".au"));
            writeSeed(corpus, "record_files", "saved" + std::to_string(i), fuzz::joinParts(parts));
        }
    }
    writeSeed(corpus, "records_index", "two-records", fuzz::joinParts({readFile("cache.index"), readFile("cache.db")}));
    {
        RecordsIndex index;
        Answers ui((work / "export.vlr").string());
        if (RecordArchiver(&index).ExportRecords(ui, keys) != RecordArchiver::kDone) return 1;
        writeSeed(corpus, "archive_import", "two-records.vlr", readFile(work / "export.vlr"));
    }

    {
        sim::HxuCardImage card;
        fs::create_directories("card");
        if (!sim::buildDemoHxuCard(catalogue, sim::HxuCardSettings(), when(5), 4, card) || !card.write("card"))
            return 1;
        writeSeed(corpus, "hxu_card", "demo-card",
                  fuzz::joinParts({readFile("card/config.dat"), readFile("card/events.dat"), readFile("card/data.dat")}));
    }
    {
        sim::ZuzMemoryImage image;
        if (!sim::buildDemoZuzMemory(catalogue, "24681357", when(5), image)) return 1;
        std::string bytes(image.clockMemory().begin(), image.clockMemory().end());
        std::size_t used = image.bytes().size();
        while (used > 0 && image.bytes()[used - 1] == 0xFF) --used; // the image reads erased beyond
        bytes.append(image.bytes().begin(), image.bytes().begin() + static_cast<std::ptrdiff_t>(used));
        writeSeed(corpus, "zuz_image", "demo-memory", bytes);
    }
    {
        sim::DataCellEmulator cell;
        if (!sim::buildDemoDataCell(catalogue, "12345678", when(5), cell)) return 1;
        std::string bytes;
        for (uint32_t n = 0; n < sim::DataCellEmulator::kBlocks; ++n) {
            const sim::DataCellEmulator::Block block = cell.block(n);
            bool erased = true;
            for (uint8_t b : block) erased = erased && b == 0xFF;
            // The table and the event blocks: the samples behind them only slow the parser's fuzzing down.
            const bool samples = n >= sim::DataCellPacker::kFirstEcg && n < sim::DataCellEmulator::kBlocks - 2000;
            if (!erased && !samples) bytes += fuzz::dataCellBlock(n, block.data());
        }
        writeSeed(corpus, "datacell_blocks", "demo-cell", bytes);
    }
    fs::current_path(corpus);
    fs::remove_all(work);
    return 0;
}
