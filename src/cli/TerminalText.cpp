#include "cli/TerminalText.h"

#include "wxUtility/Utf8Text.h"

#include <cstdio>

namespace velyra::cli {
namespace {

void escapeByte(std::string& out, unsigned char byte) {
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
    out += escaped;
}

std::string escaped(const std::string& text, bool keepLineFeeds) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if ((c < 0x20 && !(keepLineFeeds && c == '\n')) || c == 0x7F) escapeByte(out, c);
            else out += static_cast<char>(c);
            ++i;
            continue;
        }
        const std::size_t length = Utf8SequenceLength(text, i);
        // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F.
        const bool c1 = length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (length == 0 || c1) {
            const std::size_t bytes = length == 0 ? 1 : length;
            for (std::size_t k = 0; k < bytes; ++k) escapeByte(out, static_cast<unsigned char>(text[i + k]));
            i += bytes;
            continue;
        }
        out.append(text, i, length);
        i += length;
    }
    return out;
}

} // namespace

std::string terminalText(const std::string& utf8) { return escaped(utf8, false); }

std::string terminalText(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return escaped(std::string(utf8.data(), utf8.length()), false);
}

std::string terminalLines(const std::string& utf8) { return escaped(utf8, true); }

} // namespace velyra::cli
