#include "wxUtility/LetterFolding.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <string>

namespace velyra::detail {

wxString DecomposedLowerWithoutMarks(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    icu::UnicodeString folded = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), utf8.length()));
    // Case folding first: a capital with its own form (İ) decomposes the same way then.
    folded.foldCase();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status)) return text.Lower();
    const icu::UnicodeString decomposed = nfd->normalize(folded, status);
    if (U_FAILURE(status)) return text.Lower();
    icu::UnicodeString bare;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) bare.append(c);
        i += U16_LENGTH(c);
    }
    std::string out;
    bare.toUTF8String(out);
    return wxString::FromUTF8(out.data(), out.size());
}

} // namespace velyra::detail
