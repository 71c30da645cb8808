/*
 * Shared helpers for the fuzz targets: a catalogue path, then a catalogue loaded from it on first
 * use, and helpers that turn input bytes into strings, files and parts. An input standing for
 * several files is cut at kPartSeparator by splitParts and rebuilt by joinParts. The target table
 * maps each name to its run function, and findTarget looks a name up in it. setCataloguePath must
 * be called before the first call to catalogue(), since the catalogue is loaded only once.
 */
#include "fuzz/FuzzTargets.h"

#include "fuzz/FuzzSupport.h"

#include "download/DataCellDevice.h"
#include "events/EventCatalogue.h"
#include "wxUtility/BigEndian.h"

#include <cstdio>
#include <filesystem>

namespace velyra::fuzz {
namespace {

namespace fs = std::filesystem;

std::string& cataloguePath() {
    static std::string path;
    return path;
}

} // namespace

const EventCatalogue& catalogue() {
    // Loaded on the first call from whatever path is set then; a later setCataloguePath does not
    // reload it.
    static const EventCatalogue loaded(cataloguePath());
    return loaded;
}

std::string bytesOf(const uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

void writeBytes(const std::string& path, const std::string& bytes) {
    // If the file cannot be opened, nothing is written and no error is reported.
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

void emptyWorkingFolder() {
    std::error_code ignored;
    // With the error_code overload a failed listing ends the loop at once, and a failed removal is
    // skipped.
    for (const auto& item : fs::directory_iterator(fs::current_path(), ignored)) fs::remove_all(item.path(), ignored);
}

std::vector<std::string> splitParts(const uint8_t* data, std::size_t size, std::size_t parts) {
    const std::string input = bytesOf(data, size);
    const std::string separator = kPartSeparator;
    std::vector<std::string> out;
    std::size_t at = 0;
    // Stops one short of the limit, so the last part keeps the rest of the input, later separators
    // included. With parts = 3 and input "a", SEP, "b", the result is {"a", "b"}. The result
    // always holds at least one string, even for empty input.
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
    // For parts that contain no separator, this is the inverse of splitParts.
    for (std::size_t i = 0; i < parts.size(); ++i) joined += (i ? kPartSeparator : "") + parts[i];
    return joined;
}

// The 4-byte big-endian block number, then exactly kBlockSize bytes read from bytes, which must
// hold that many.
std::string dataCellBlock(uint32_t number, const uint8_t* bytes) {
    uint8_t head[4];
    writeBe32(head, number);
    return std::string(reinterpret_cast<const char*>(head), 4) +
           std::string(reinterpret_cast<const char*>(bytes), DataCellDevice::kBlockSize);
}

const std::vector<Target>& targets() {
    static const std::vector<Target> all = {
        {"catalogue", runCatalogue},          {"wfdb_header", runWfdbHeader},
        {"record_files", runRecordFiles},     {"event_file", runEventFile},
        {"records_index", runRecordsIndex},   {"archive_import", runArchiveImport},
        {"hxu_card", runHxuCard},             {"zuz_image", runZuzImage},
        {"datacell_blocks", runDataCellBlocks},
    };
    return all;
}

// Exact match on the name, searched in table order; nullptr when no target has that name.
const Target* findTarget(const std::string& name) {
    for (const Target& t : targets())
        if (name == t.name) return &t;
    return nullptr;
}

void setCataloguePath(const std::string& path) { cataloguePath() = path; }

} // namespace velyra::fuzz
