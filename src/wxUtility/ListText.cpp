#include "wxUtility/ListText.h"

#include "wxUtility/LetterFolding.h"

#include <wx/tokenzr.h>

namespace velyra {

namespace {

// Lower case of the letters names are written in, whatever the process's
// locale (the C locale's tolower knows ASCII only): Latin-1, Latin
// Extended-A, Greek and Cyrillic capitals.
wxUniChar foldLetter(wxUniChar letter) {
    const wxUint32 c = letter.GetValue();
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? wxUniChar(c + 32) : letter;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return wxUniChar(c + 32);
    if (c == 0x130) return wxUniChar('i'); // Turkish capital I with dot
    if (c == 0x178) return wxUniChar(0xFF);
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return wxUniChar(c | 1);
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 ? wxUniChar(c + 1) : letter;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return wxUniChar(c + 32);
    if (c >= 0x410 && c <= 0x42F) return wxUniChar(c + 32);
    if (c >= 0x400 && c <= 0x40F) return wxUniChar(c + 80);
    return letter;
}

wxString fold(const wxString& text) {
    wxString folded;
    folded.reserve(text.length());
    for (wxUniChar c : text) folded += foldLetter(c);
    return folded;
}

} // namespace

bool MatchesAllWords(const std::vector<wxString>& fields, const wxString& filter) {
    wxStringTokenizer words(FoldedForSearch(filter), " \t\r\n", wxTOKEN_STRTOK);
    if (!words.HasMoreTokens()) return true;
    std::vector<wxString> lowered;
    lowered.reserve(fields.size());
    for (const wxString& field : fields) lowered.push_back(FoldedForSearch(field));
    while (words.HasMoreTokens()) {
        const wxString word = words.GetNextToken();
        bool found = false;
        for (const wxString& field : lowered)
            if (field.Find(word) != wxNOT_FOUND) {
                found = true;
                break;
            }
        if (!found) return false;
    }
    return true;
}

namespace {

bool isDigit(wxUniChar c) { return c >= '0' && c <= '9'; }

} // namespace

int CompareNatural(const wxString& a, const wxString& b) {
    const wxString x = fold(a), y = fold(b);
    std::size_t i = 0, j = 0;
    while (i < x.length() && j < y.length()) {
        if (isDigit(x[i]) && isDigit(y[j])) {
            // Leading zeros do not count; then the longer run is the larger number.
            while (i < x.length() && x[i] == '0') ++i;
            while (j < y.length() && y[j] == '0') ++j;
            std::size_t ei = i, ej = j;
            while (ei < x.length() && isDigit(x[ei])) ++ei;
            while (ej < y.length() && isDigit(y[ej])) ++ej;
            if (ei - i != ej - j) return ei - i < ej - j ? -1 : 1;
            for (; i < ei; ++i, ++j)
                if (x[i] != y[j]) return x[i] < y[j] ? -1 : 1;
            continue;
        }
        if (x[i] != y[j]) return x[i] < y[j] ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < x.length() || j < y.length()) return i < x.length() ? 1 : -1;
    const int exact = a.compare(b);
    return exact < 0 ? -1 : exact > 0 ? 1 : 0;
}

} // namespace velyra
