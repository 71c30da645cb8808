// The fuzz targets of device data: an HXU card's files, a ZUZ memory image
// and a Data-Cell's card blocks, each fed to its parser through a stand-in
// for the device that answers at once.
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"

#include "download/CardIncidentSource.h"
#include "download/DataCellDevice.h"
#include "download/HxuConfiguration.h"
#include "download/PadDevice.h"
#include "download/PadIncidentSource.h"
#include "events/Incident.h"
#include "wxUtility/BigEndian.h"
#include "wxUtility/ProgressReporter.h"

#include <algorithm>
#include <array>
#include <map>

namespace velyra::fuzz {
namespace {

// The incidents of a list read, as a download of all of them does.
constexpr std::size_t kIncidentsRead = 8;

// The ZUZ's six bytes of clock memory, then its memory image from sector 0
// (the event sectors, then the ECG); the rest of the memory reads erased.
// One image for the process: a megabyte allocated per input costs more
// than the parse.
class ImagePad : public PadDevice {
public:
    void load(const uint8_t* data, std::size_t size) {
        clock_ = {};
        const std::size_t clock = std::min<std::size_t>(size, clock_.size());
        std::copy_n(data, clock, clock_.begin());
        std::fill_n(image_.begin(), used_, 0xFF);
        used_ = std::min(size - clock, kMemorySize);
        std::copy_n(data + clock, used_, image_.begin());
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
    std::vector<uint8_t> image_ = std::vector<uint8_t>(kMemorySize, 0xFF);
    std::size_t used_ = 0;
    ClockMemory clock_{};
};

// The card blocks the input names; every other block reads as erased. A
// table may name 65535 blocks for each signal of each incident: reading
// megabytes of erased blocks per input would fuzz the copying, not the
// parser, so reads beyond a budget per operation fail as a broken link does.
class BlockCell : public DataCellDevice {
public:
    static constexpr int kReadBudget = 256; // 128 KiB: the table, the events and a short recording

    BlockCell(const uint8_t* data, std::size_t size) {
        for (std::size_t at = 0; at + 4 + kBlockSize <= size; at += 4 + kBlockSize)
            std::copy_n(data + at + 4, kBlockSize, blocks_[readBe32(data + at)].begin());
    }
    void startOperation() { reads_ = 0; }
    bool readBlock(unsigned block, uint8_t* buffer) override {
        if (++reads_ > kReadBudget) return false;
        const auto it = blocks_.find(block);
        if (it == blocks_.end()) std::fill_n(buffer, kBlockSize, 0xFF);
        else std::copy(it->second.begin(), it->second.end(), buffer);
        return true;
    }

private:
    std::map<uint32_t, std::array<uint8_t, kBlockSize>> blocks_;
    int reads_ = 0;
};

} // namespace

// "config.dat", "events.dat" and "data.dat" of a mounted card.
void runHxuCard(const uint8_t* data, std::size_t size) {
    emptyWorkingFolder();
    const std::vector<std::string> parts = splitParts(data, size, 3);
    const char* names[] = {"config.dat", "events.dat", "data.dat"};
    for (std::size_t i = 0; i < parts.size(); ++i) writeBytes(names[i], parts[i]);
    CardIncidentSource source(catalogue());
    SilentProgress progress;
    // The configuration view, and the card's identity stamped on its list.
    HxuConfiguration configuration;
    HxuConfiguration::load(".", source, wxDateTime(1, wxDateTime::Jan, 2027), configuration);
    wxString serial;
    readHxuSerial(".", serial);
    if (source.buildFromCard(".", progress) != CardIncidentSource::kDone) return;
    for (std::size_t i = 0; i < source.incidents().size() && i < kIncidentsRead; ++i) {
        Incident incident(catalogue(), source.incidents()[i].name());
        if (source.readFromCard(static_cast<int>(i), incident, ".", progress) == CardIncidentSource::kDone)
            incident.buildEventList();
    }
}

void runZuzImage(const uint8_t* data, std::size_t size) {
    static ImagePad pad;
    static PadIncidentSource source(catalogue()); // keeps its megabyte image from input to input
    pad.load(data, size);
    source.setLink(&pad); // a fresh download of the image at the next build
    SilentProgress progress;
    if (source.buildFromPad(progress) != 0) return;
    for (std::size_t i = 0; i < source.incidents().size() && i < kIncidentsRead; ++i) {
        Incident incident(catalogue(), source.incidents()[i].name());
        if (source.readFromPad(static_cast<int>(i), incident, progress) == 0) incident.buildEventList();
    }
}

void runDataCellBlocks(const uint8_t* data, std::size_t size) {
    BlockCell cell(data, size);
    CardIncidentSource source(catalogue());
    source.setDevice(&cell);
    SilentProgress progress;
    if (source.buildFromDataCell(progress) != CardIncidentSource::kDone) return;
    for (std::size_t i = 0; i < source.incidents().size() && i < kIncidentsRead; ++i) {
        Incident incident(catalogue(), source.incidents()[i].name());
        cell.startOperation();
        source.readFromDataCell(static_cast<int>(i), incident, progress);
        // Also the events a read cut short by the budget had read.
        if (incident.hasRawEvents()) incident.buildEventList();
    }
}

} // namespace velyra::fuzz
