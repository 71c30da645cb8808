#include "fuzz/FuzzTargets.h"

#include "download/CardIncidentSource.h"
#include "download/DataCellDevice.h"
#include "download/PadDevice.h"
#include "download/PadIncidentSource.h"
#include "events/EventCatalogue.h"
#include "events/Incident.h"
#include "storage/ArchiveUserInterface.h"
#include "storage/RecordArchiver.h"
#include "storage/RecordCheck.h"
#include "storage/RecordEntry.h"
#include "storage/RecordsIndex.h"
#include "storage/wfdb/HeaderText.h"
#include "wxUtility/BigEndian.h"
#include "wxUtility/ProgressReporter.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

namespace velyra::fuzz {
namespace {

namespace fs = std::filesystem;

std::string& cataloguePath() {
    static std::string path;
    return path;
}

const EventCatalogue& catalogue() {
    static const EventCatalogue loaded(cataloguePath());
    return loaded;
}

void writeBytes(const std::string& path, const std::string& bytes) {
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// Every run starts from an empty working folder.
void emptyWorkingFolder() {
    std::error_code ignored;
    for (const auto& item : fs::directory_iterator(fs::current_path(), ignored)) fs::remove_all(item.path(), ignored);
}

class ArchiveAnswers : public ArchiveUserInterface {
public:
    wxString chooseSaveFile(const wxString&, const wxString&, const wxString&) override { return "out.vlr"; }
    wxString chooseOpenFile(const wxString&, const wxString&) override { return "in.vlr"; }
    void showMessage(const wxString&, const wxString&, Icon) override {}
    ProgressReporter& progress() override { return progress_; }

private:
    SilentProgress progress_;
};

void runCatalogue(const uint8_t* data, std::size_t size) {
    emptyWorkingFolder();
    writeBytes("fuzz.conf", std::string(reinterpret_cast<const char*>(data), size));
    const EventCatalogue parsed("fuzz.conf");
    (void)parsed.isLoaded();
}

void runWfdbHeader(const uint8_t* data, std::size_t size) {
    wfdb::Header header;
    if (!wfdb::parseHeader(std::string(reinterpret_cast<const char*>(data), size), header)) return;
    wfdb::Header again;
    wfdb::parseHeader(wfdb::formatHeader(header), again);
}

// A saved record: header, signal file, event file and voice file.
void runRecordFiles(const uint8_t* data, std::size_t size) {
    emptyWorkingFolder();
    const std::vector<std::string> parts = splitParts(data, size, 4);
    fs::create_directory("Repository");
    const char* names[] = {"Repository/r.header", "Repository/r.dat", "Repository/r.evt", "Repository/r.au"};
    for (std::size_t i = 0; i < parts.size(); ++i) writeBytes(names[i], parts[i]);
    wxString why;
    CheckRecordLoads("Repository", "r", why);
    Incident incident(catalogue(), "r");
    if (incident.loadFromRepository() >= 0) incident.buildEventList();
}

// "cache.index" and "cache.db", and the same lines as an archive's entry list.
void runRecordsIndex(const uint8_t* data, std::size_t size) {
    emptyWorkingFolder();
    const std::vector<std::string> parts = splitParts(data, size, 2);
    writeBytes("cache.index", parts[0]);
    if (parts.size() > 1) writeBytes("cache.db", parts[1]);
    RecordsIndex index;
    index.GetNextRecordName(index.GetRecordTypes().IsEmpty() ? wxString("Subject") : index.GetRecordTypes()[0]);
    for (const RecordEntry& entry : parseRecordLines(parts.back())) (void)formatRecordLine(entry);
}

void runArchiveImport(const uint8_t* data, std::size_t size) {
    emptyWorkingFolder();
    writeBytes("in.vlr", std::string(reinterpret_cast<const char*>(data), size));
    RecordsIndex index;
    ArchiveAnswers ui;
    RecordArchiver(&index).ImportRecords(ui);
}

void runHxuCard(const uint8_t* data, std::size_t size) {
    emptyWorkingFolder();
    const std::vector<std::string> parts = splitParts(data, size, 3);
    const char* names[] = {"config.dat", "events.dat", "data.dat"};
    for (std::size_t i = 0; i < parts.size(); ++i) writeBytes(names[i], parts[i]);
    CardIncidentSource source(catalogue());
    SilentProgress progress;
    if (source.buildFromCard(".", progress) != CardIncidentSource::kDone) return;
    for (std::size_t i = 0; i < source.incidents().size() && i < 8; ++i) {
        Incident incident(catalogue(), source.incidents()[i].name());
        if (source.readFromCard(static_cast<int>(i), incident, ".", progress) == CardIncidentSource::kDone)
            incident.buildEventList();
    }
}

// The ZUZ's six bytes of clock memory, then its memory image.
class ImagePad : public PadDevice {
public:
    ImagePad(const uint8_t* data, std::size_t size) : image_(kMemorySize, 0xFF) {
        const std::size_t clock = std::min<std::size_t>(size, clock_.size());
        std::copy_n(data, clock, clock_.begin());
        std::copy_n(data + clock, std::min(size - clock, kMemorySize), image_.begin());
    }
    bool downloadMemory(uint8_t* image, ProgressReporter& progress) override {
        std::copy(image_.begin(), image_.end(), image);
        progress.update(106);
        return true;
    }
    int readClockMemory(ClockMemory& record) override {
        record = clock_;
        return 100;
    }

private:
    std::vector<uint8_t> image_;
    ClockMemory clock_{};
};

void runZuzImage(const uint8_t* data, std::size_t size) {
    emptyWorkingFolder();
    ImagePad pad(data, size);
    PadIncidentSource source(catalogue());
    source.setLink(&pad);
    SilentProgress progress;
    if (source.buildFromPad(progress) != 0) return;
    for (std::size_t i = 0; i < source.incidents().size() && i < 8; ++i) {
        Incident incident(catalogue(), source.incidents()[i].name());
        if (source.readFromPad(static_cast<int>(i), incident, progress) == 0) incident.buildEventList();
    }
}

// The card blocks the input names; every other block reads as erased.
class BlockCell : public DataCellDevice {
public:
    BlockCell(const uint8_t* data, std::size_t size) {
        for (std::size_t at = 0; at + 4 + kBlockSize <= size; at += 4 + kBlockSize)
            std::copy_n(data + at + 4, kBlockSize, blocks_[readBe32(data + at)].begin());
    }
    bool readBlock(unsigned block, uint8_t* buffer) override {
        const auto it = blocks_.find(block);
        if (it == blocks_.end()) std::fill_n(buffer, kBlockSize, 0xFF);
        else std::copy(it->second.begin(), it->second.end(), buffer);
        return true;
    }

private:
    std::map<uint32_t, std::array<uint8_t, kBlockSize>> blocks_;
};

void runDataCellBlocks(const uint8_t* data, std::size_t size) {
    emptyWorkingFolder();
    BlockCell cell(data, size);
    CardIncidentSource source(catalogue());
    source.setDevice(&cell);
    SilentProgress progress;
    if (source.buildFromDataCell(progress) != CardIncidentSource::kDone) return;
    for (std::size_t i = 0; i < source.incidents().size() && i < 8; ++i) {
        Incident incident(catalogue(), source.incidents()[i].name());
        if (source.readFromDataCell(static_cast<int>(i), incident, progress) == CardIncidentSource::kDone)
            incident.buildEventList();
    }
}

} // namespace

std::vector<std::string> splitParts(const uint8_t* data, std::size_t size, std::size_t parts) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string separator = kPartSeparator;
    std::vector<std::string> out;
    std::size_t at = 0;
    while (out.size() + 1 < parts) {
        const std::size_t next = input.find(separator, at);
        if (next == std::string::npos) break;
        out.push_back(input.substr(at, next - at));
        at = next + separator.size();
    }
    out.push_back(input.substr(at));
    return out;
}

std::string joinParts(const std::vector<std::string>& parts) {
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) joined += (i ? kPartSeparator : "") + parts[i];
    return joined;
}

std::string dataCellBlock(uint32_t number, const uint8_t* bytes) {
    uint8_t head[4];
    writeBe32(head, number);
    return std::string(reinterpret_cast<const char*>(head), 4) +
           std::string(reinterpret_cast<const char*>(bytes), DataCellDevice::kBlockSize);
}

const std::vector<Target>& targets() {
    static const std::vector<Target> all = {
        {"catalogue", runCatalogue},          {"wfdb_header", runWfdbHeader},
        {"record_files", runRecordFiles},     {"records_index", runRecordsIndex},
        {"archive_import", runArchiveImport}, {"hxu_card", runHxuCard},
        {"zuz_image", runZuzImage},           {"datacell_blocks", runDataCellBlocks},
    };
    return all;
}

const Target* findTarget(const std::string& name) {
    for (const Target& t : targets())
        if (name == t.name) return &t;
    return nullptr;
}

void setCataloguePath(const std::string& path) { cataloguePath() = path; }

} // namespace velyra::fuzz
