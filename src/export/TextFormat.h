#pragma once

#include <string>

namespace velyra {

// A number with a fixed count of decimals and a point, whatever the locale.
std::string fixedText(double value, int decimals);
// A number with at most `mostDecimals` decimals, its trailing zeros and then a
// bare separator left off: 2.5, 0.25, 2 — `separator` between the whole and
// the decimals.
std::string shortDecimalText(double value, int mostDecimals, const std::string& separator);
// The decimal separator of the C library's numeric locale (the interface's).
std::string localeDecimalSeparator();
// A string literal for JSON, quotes included.
std::string jsonString(const std::string& utf8);
// A CSV field, quoted when it holds a comma, quote or line break.
std::string csvField(const std::string& utf8);

} // namespace velyra
