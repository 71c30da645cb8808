#include "events/CatalogueCodePage.h"

#include <wx/strconv.h>
#include <wx/string.h>

namespace velyra {
namespace {

const char kCatalogueSuffix[] = "_zeloptions.conf";

} // namespace

wxFontEncoding catalogueCodePage(const std::string& language) {
    const std::string base = language.substr(0, language.find_first_of("_-"));
    static const struct {
        const char* language;
        wxFontEncoding codePage;
    } kCodePages[] = {
        {"tr", wxFONTENCODING_CP1254}, {"ru", wxFONTENCODING_CP1251}, {"uk", wxFONTENCODING_CP1251},
        {"bg", wxFONTENCODING_CP1251}, {"pl", wxFONTENCODING_CP1250}, {"cs", wxFONTENCODING_CP1250},
        {"sk", wxFONTENCODING_CP1250}, {"hu", wxFONTENCODING_CP1250}, {"el", wxFONTENCODING_CP1253},
    };
    for (const auto& entry : kCodePages)
        if (base == entry.language) return entry.codePage;
    return wxFONTENCODING_CP1252;
}

std::string catalogueLanguageOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t suffixLength = sizeof kCatalogueSuffix - 1;
    if (file.size() <= suffixLength || file.compare(file.size() - suffixLength, suffixLength, kCatalogueSuffix) != 0)
        return std::string();
    return file.substr(0, file.size() - suffixLength);
}

std::string catalogueTextAsUtf8(const std::string& bytes, wxFontEncoding codePage) {
    if (bytes.empty() || !wxString::FromUTF8(bytes.data(), bytes.size()).empty()) return bytes;
    const wxCSConv conversion(codePage);
    wxString text(bytes.data(), conversion, bytes.size());
    // A byte the code page leaves undefined: no text is lost.
    if (text.empty()) text = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    return std::string(text.utf8_str());
}

} // namespace velyra
