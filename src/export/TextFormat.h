#pragma once

#include <string>

namespace velyra {

// A number with a fixed count of decimals and a point, whatever the locale.
std::string fixedText(double value, int decimals);
// A string literal for JSON, quotes included.
std::string jsonString(const std::string& utf8);
// A CSV field, quoted when it holds a comma, quote or line break.
std::string csvField(const std::string& utf8);

} // namespace velyra
