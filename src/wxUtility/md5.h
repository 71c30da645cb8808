#pragma once

#include <cstdint>
#include <string>

namespace velyra {

// MD5 (RFC 1321) of the bytes, as 32 lower-case hexadecimal digits.
std::string Md5HexDigest(const std::string& bytes);

} // namespace velyra
