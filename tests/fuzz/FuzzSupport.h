#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velyra {
class EventCatalogue;
}

// What the fuzz targets share. Targets work in the process's working folder,
// which FuzzMain makes once per process and every target reuses.
namespace velyra::fuzz {

// The shipped English catalogue, loaded once.
const EventCatalogue& catalogue();

std::string bytesOf(const uint8_t* data, std::size_t size);
// Plain writes: a parser of a file under test needs the file, not its durability.
void writeBytes(const std::string& path, const std::string& bytes);
// Removes everything in the working folder.
void emptyWorkingFolder();

// The targets, by file kind (FileTargets.cpp) and by device (DeviceTargets.cpp).
void runCatalogue(const uint8_t* data, std::size_t size);
void runWfdbHeader(const uint8_t* data, std::size_t size);
void runRecordFiles(const uint8_t* data, std::size_t size);
void runEventFile(const uint8_t* data, std::size_t size);
void runRecordsIndex(const uint8_t* data, std::size_t size);
void runArchiveImport(const uint8_t* data, std::size_t size);
void runHxuCard(const uint8_t* data, std::size_t size);
void runZuzImage(const uint8_t* data, std::size_t size);
void runDataCellBlocks(const uint8_t* data, std::size_t size);

} // namespace velyra::fuzz
