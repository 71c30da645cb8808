#include "wxUtility/LetterFolding.h"

#include <windows.h>

#include <string>

namespace velyra::detail {

wxString DecomposedLowerWithoutMarks(const wxString& text) {
    const std::wstring wide = text.ToStdWstring();
    if (wide.empty()) return text;
    const int size = NormalizeString(NormalizationD, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0);
    if (size <= 0) return text.Lower();
    std::wstring decomposed(static_cast<std::size_t>(size), L'\0');
    const int length =
        NormalizeString(NormalizationD, wide.c_str(), static_cast<int>(wide.size()), &decomposed[0], size);
    if (length <= 0) return text.Lower();
    decomposed.resize(static_cast<std::size_t>(length));
    std::wstring bare;
    WORD kinds[1];
    for (wchar_t c : decomposed) {
        if (GetStringTypeW(CT_CTYPE3, &c, 1, kinds) && (kinds[0] & C3_NONSPACING)) continue;
        bare += c;
    }
    if (bare.empty()) return wxString();
    const int lowered = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, bare.c_str(),
                                      static_cast<int>(bare.size()), nullptr, 0, nullptr, nullptr, 0);
    if (lowered <= 0) return wxString(bare).Lower();
    std::wstring out(static_cast<std::size_t>(lowered), L'\0');
    LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, bare.c_str(), static_cast<int>(bare.size()), &out[0],
                  lowered, nullptr, nullptr, 0);
    return wxString(out);
}

} // namespace velyra::detail
