#pragma once

#include <cstddef>
#include <string>

namespace velyra {

// Bytes of the well-formed UTF-8 sequence of two to four bytes that starts at
// `at`; 0 when none starts there (ASCII, a stray byte, a cut, over-long or
// surrogate sequence, a value past U+10FFFF).
std::size_t Utf8SequenceLength(const std::string& text, std::size_t at);

// True for bytes that are UTF-8 text without a NUL: a name that is not is
// refused, never taken as an empty field.
bool IsUtf8Text(const std::string& bytes);

} // namespace velyra
