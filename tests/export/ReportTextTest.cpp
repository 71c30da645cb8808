/*
 * Checks two text helpers for reports: visibleControls, which writes hidden or control characters
 * of a name as <U+…> and replaces invalid bytes, and fittedText, which cuts text to a width and
 * ends it in an ellipsis. CharacterCanvas makes each character 1 mm wide, so widths in the cases
 * are character counts.
 */
#include "export/ReportText.h"

#include "export/ReportCanvas.h"

#include <gtest/gtest.h>

namespace velyra {
namespace {

TEST(ReportText, HiddenCharactersOfNamesBecomeVisible) {
    const struct { const char* name; const char* shown; } kCases[] = {
        {"Anna", "Anna"},
        {"\xC3\x96zt\xC3\xBCrk", "\xC3\x96zt\xC3\xBCrk"},
        {"\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A", "\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A"}, // right-to-left letters stay letters
        {"evil\xE2\x80\xAEgod.exe", "evil<U+202E>god.exe"},                        // right-to-left override
        {"a\xE2\x80\xAA" "b\xE2\x80\xAC", "a<U+202A>b<U+202C>"},
        {"\xE2\x81\xA6x\xE2\x81\xA9", "<U+2066>x<U+2069>"},                        // isolates
        {"\xE2\x80\x8F" "a\xD8\x9C", "<U+200F>a<U+061C>"},                          // marks
        {"a\x1b[2Jb\t", "a<U+001B>[2Jb<U+0009>"},
        {"\xC2\x9B" "c", "<U+009B>c"},
        {"Caf\xE9", "Caf\xEF\xBF\xBD"},
        {"\xE2\x80\xAE", "<U+202E>"},
        {"\xE2\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // a surrogate is no character
    };
    // Each case is given only the name, as it would arrive from the record.
    for (const auto& c : kCases) EXPECT_EQ(c.shown, visibleControls(c.name)) << c.name;
}

// One millimetre a character, at any size.
class CharacterCanvas : public ReportCanvas {
public:
    // Drawing does nothing; fittedText only measures.
    void setColour(Colour) override {}
    void setLineWidth(double) override {}
    void line(double, double, double, double) override {}
    void polyline(const Points&) override {}
    void fillRect(double, double, double, double) override {}
    void text(double, double, const std::string&, double, bool, Align) override {}
    double textWidth(const std::string& utf8, double, bool) override {
        double n = 0;
        // Counts bytes that are not continuation bytes (top bits 10), one per UTF-8 character,
        // whatever its length.
        for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return n;
    }
};

TEST(ReportText, TextLongerThanItsRoomEndsInAnEllipsis) {
    const struct { const char* text; double width; const char* fitted; } kCases[] = {
        {"Weber", 5, "Weber"},
        {"Weber", 10, "Weber"},
        {"Wolfeschlegel", 5, "Wolf\xE2\x80\xA6"},
        {"\xC3\x96\xC3\x96\xC3\x96\xC3\x96", 3, "\xC3\x96\xC3\x96\xE2\x80\xA6"}, // whole letters only
        {"abc", 1, "\xE2\x80\xA6"},
        {"abc", 0.5, "\xE2\x80\xA6"},
    };
    CharacterCanvas canvas;
    // 9 is the size and false the boldness; this canvas ignores both.
    for (const auto& c : kCases) EXPECT_EQ(c.fitted, fittedText(canvas, c.text, c.width, 9, false)) << c.text << " " << c.width;
    const std::string thousand(1000, 'W');
    const std::string fitted = fittedText(canvas, thousand, 110, 9, false);
    // 1000 letters in 110 mm: 109 letters plus the one-character ellipsis fill it exactly.
    EXPECT_EQ(std::string(109, 'W') + "\xE2\x80\xA6", fitted);
}

} // namespace
} // namespace velyra
