#include "export/TextFormat.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>

namespace velyra {

std::string fixedText(double value, int decimals) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return std::string(text, result.ptr);
}

std::string shortDecimalText(double value, int mostDecimals, const std::string& separator) {
    // No "-0" for what rounds to zero.
    const double scale = std::pow(10.0, mostDecimals);
    if (std::round(std::fabs(value) * scale) == 0) value = 0;
    std::string text = fixedText(value, mostDecimals);
    const std::size_t point = text.find('.');
    if (point == std::string::npos) return text;
    const std::size_t last = text.find_last_not_of('0');
    text.erase(last == point ? point : last + 1);
    if (text.size() > point) text.replace(point, 1, separator);
    return text;
}

std::string localeDecimalSeparator() {
    const std::lconv* numeric = std::localeconv();
    return numeric && numeric->decimal_point && *numeric->decimal_point ? numeric->decimal_point : ".";
}

std::string jsonString(const std::string& utf8) {
    std::string out = "\"";
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else out += c;
    }
    return out + "\"";
}

std::string csvField(const std::string& utf8) {
    if (utf8.find_first_of(",\"\r\n") == std::string::npos) return utf8;
    std::string out = "\"";
    for (const char c : utf8) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

} // namespace velyra
