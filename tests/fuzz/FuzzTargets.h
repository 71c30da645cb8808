#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The parsers of outside input, each driven by one byte string. The same
// functions run under libFuzzer (make fuzz, with sanitizers) and replay the
// kept regression inputs in the ordinary suite.
namespace velyra::fuzz {

// Inputs that stand for several files hold them one after another, split at
// this line.
inline constexpr char kPartSeparator[] = "\n--velyra-fuzz-part--\n";
std::vector<std::string> splitParts(const uint8_t* data, std::size_t size, std::size_t parts);
std::string joinParts(const std::vector<std::string>& parts);

struct Target {
    const char* name;
    void (*run)(const uint8_t* data, std::size_t size);
};
// catalogue, wfdb_header, record_files, event_file, records_index,
// archive_import, hxu_card, zuz_image, datacell_blocks.
const std::vector<Target>& targets();
const Target* findTarget(const std::string& name);

// The shipped English catalogue the device parsers decode with.
void setCataloguePath(const std::string& path);

// Data-Cell inputs: blocks as (block number, big-endian 32 bits) + 512 bytes.
std::string dataCellBlock(uint32_t number, const uint8_t* bytes);

} // namespace velyra::fuzz
