#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace velyra::test {

// The repository files of a record that loads, by kind ("header", "dat",
// "evt", "au"): ECG and ICG in format 8 over `frames` frames, their values
// wandering over the whole byte range and their checksums in the header,
// four event records and a voice recording. Records of other salts differ in
// every file.
std::map<std::string, std::string> loadableRecordFiles(const std::string& key, int salt, std::size_t frames);

} // namespace velyra::test
