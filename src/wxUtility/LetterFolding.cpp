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

} // namespace

wxString FoldedForSearch(const wxString& text) {
    if (isAscii(text)) return text.Lower();
    const wxString lowered = detail::DecomposedLowerWithoutMarks(text);
    wxString folded;
    folded.reserve(lowered.length());
    for (wxUniChar c : lowered) {
        if (const wchar_t* plain = plainLetters(c.GetValue())) folded += plain;
        else folded += c;
    }
    return folded;
}

} // namespace velyra
