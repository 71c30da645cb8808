#pragma once

#include <wx/string.h>

#include <cstddef>
#include <string>

namespace velyra {

// SHA-256 (FIPS 180-4) of the bytes: 32 raw bytes, or as 64 lower-case hex digits.
std::string Sha256Digest(const void* data, std::size_t size);
inline std::string Sha256Digest(const std::string& bytes) { return Sha256Digest(bytes.data(), bytes.size()); }
std::string HexText(const std::string& bytes);

// The SHA-256 of a file's bytes as 64 lower-case hex digits, read in pieces;
// empty when it cannot be read whole.
std::string Sha256HexOfFile(const wxString& path);

} // namespace velyra
