/*
 * Prepares UTF-8 text for the report. visibleControls walks the string with decode, spells control
 * and reordering code points as <U+XXXX>, and replaces each byte that does not begin a valid
 * sequence with U+FFFD. fittedText binary-searches on character boundaries for the longest
 * beginning that still fits with an ellipsis after it.
 */
#include "export/ReportText.h"

#include "export/ReportCanvas.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace velyra {
namespace {

const char kEllipsis[] = "\xE2\x80\xA6";
const char kReplacement[] = "\xEF\xBF\xBD";

bool reordersOrControls(std::uint32_t c) {
    // Covers the C0 controls, DEL, the C1 controls, and the bidirectional marks, embeddings,
    // overrides and isolates.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The length of the UTF-8 sequence at `at` and its code point; 0 when it is none.
std::size_t decode(const std::string& s, std::size_t at, std::uint32_t& c) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b = byte(at);
    std::size_t n = 0;
    std::uint32_t least = 0;
    if (b < 0x80) {
        c = b;
        return 1;
    }
    // The lead byte gives the sequence length, its payload bits and the smallest code point
    // allowed at that length.
    if ((b & 0xE0) == 0xC0) n = 2, c = b & 0x1F, least = 0x80;
    else if ((b & 0xF0) == 0xE0) n = 3, c = b & 0x0F, least = 0x800;
    else if ((b & 0xF8) == 0xF0) n = 4, c = b & 0x07, least = 0x10000;
    else return 0;
    if (at + n > s.size()) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values above U+10FFFF, and
    // surrogates.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return n;
}

} // namespace

std::string visibleControls(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        std::uint32_t c = 0;
        const std::size_t n = decode(utf8, at, c);
        if (n == 0) {
            out += kReplacement;
            // Moves on by one byte only, so each bad byte gets its own U+FFFD and decoding picks
            // up again at the next byte.
            ++at;
            continue;
        }
        if (reordersOrControls(c)) {
            char mark[16];
            std::snprintf(mark, sizeof mark, "<U+%04X>", static_cast<unsigned>(c));
            out += mark;
        } else {
            out.append(utf8, at, n);
        }
        at += n;
    }
    return out;
}

std::string fittedText(ReportCanvas& canvas, const std::string& utf8, double width, double points, bool bold) {
    if (canvas.textWidth(utf8, points, bold) <= width) return utf8;
    // Where each character ends, so no character is cut in two.
    std::vector<std::size_t> ends;
    for (std::size_t at = 0; at < utf8.size();) {
        std::uint32_t c = 0;
        const std::size_t n = decode(utf8, at, c);
        // A byte that does not decode counts as one character, so the loop always moves forward.
        at += n ? n : 1;
        ends.push_back(at);
    }
    // Invariant: the first `fits` characters fit with the ellipsis, and `over` characters do not.
    // The whole text did not fit even without the ellipsis, which is why `over` starts at the full
    // count.
    std::size_t fits = 0, over = ends.size(); // characters that fit, and a count that does not
    while (over - fits > 1) {
        const std::size_t mid = (fits + over) / 2;
        if (canvas.textWidth(utf8.substr(0, ends[mid - 1]) + kEllipsis, points, bold) <= width) fits = mid;
        else over = mid;
    }
    // When not even one character fits, only the ellipsis is returned, and it may itself be wider
    // than `width`.
    return (fits ? utf8.substr(0, ends[fits - 1]) : std::string()) + kEllipsis;
}

} // namespace velyra
