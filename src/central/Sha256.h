#pragma once

#include <cstddef>
#include <string>

namespace velyra {

// SHA-256 (FIPS 180-4) of the bytes: 32 raw bytes, or as 64 lower-case hex digits.
std::string Sha256Digest(const void* data, std::size_t size);
inline std::string Sha256Digest(const std::string& bytes) { return Sha256Digest(bytes.data(), bytes.size()); }
std::string HexText(const std::string& bytes);

} // namespace velyra
