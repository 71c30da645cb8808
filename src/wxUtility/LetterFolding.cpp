#include "wxUtility/LetterFolding.h"

namespace velyra {
namespace {

bool isAscii(const wxString& text) {
    for (wxUniChar c : text)
        if (c.GetValue() >= 0x80) return false;
    return true;
}

// Letters no decomposition takes apart, as they are typed without their mark.
const wchar_t* plainLetters(wxUint32 c) {
    switch (c) {
    case 0x0131: return L"i";  // ı
    case 0x00F8: return L"o";  // ø
    case 0x0142: return L"l";  // ł
    case 0x0111: return L"d";  // đ
    case 0x0127: return L"h";  // ħ
    case 0x00E6: return L"ae"; // æ
    case 0x0153: return L"oe"; // œ
    case 0x00DF: return L"ss"; // ß
    }
    return nullptr;
}

wxString withPlainLetters(const wxString& text) {
    wxString plain;
    plain.reserve(text.length());
    for (wxUniChar c : text) {
        if (const wchar_t* letters = plainLetters(c.GetValue())) plain += letters;
        else plain += c;
    }
    return plain;
}

} // namespace

// The plain letters go in before the decomposition as well as after: a
// system's decomposition may take ø or ł apart into a letter and an overlay
// it then does not count as a mark.
wxString FoldedForSearch(const wxString& text) {
    if (isAscii(text)) return text.Lower();
    return withPlainLetters(detail::DecomposedLowerWithoutMarks(withPlainLetters(text.Lower())));
}

} // namespace velyra
