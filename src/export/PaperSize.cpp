/*
 * Picks the paper from a locale name. The two characters after the first underscore are the
 * territory, and a fixed list of territories gets US Letter. Every other name gets A4, including
 * names with no territory such as "C". paperLocaleFromEnvironment takes the first non-empty of
 * LC_ALL, LC_PAPER and LANG, in that order.
 */
#include "export/PaperSize.h"

#include <algorithm>
#include <cstdlib>

namespace velyra {

PaperSize a4Paper() { return PaperSize{210, 297, "A4"}; }
PaperSize letterPaper() { return PaperSize{215.9, 279.4, "Letter"}; }

PaperSize paperForLocale(const std::string& localeName) {
    // "ll_TT.codeset@modifier": the territory decides.
    const std::size_t underscore = localeName.find('_');
    if (underscore == std::string::npos) return a4Paper();
    // "fr_CA.UTF-8" gives "CA", which is on the list, so Letter; "de_DE" gives A4.
    const std::string territory = localeName.substr(underscore + 1, 2);
    static const char* const letter[] = {"US", "CA", "MX", "PH", "CL", "CO", "VE", "CR", "GT", "SV", "PA", "DO", "PR", "NI"};
    return std::any_of(std::begin(letter), std::end(letter), [&](const char* t) { return territory == t; }) ? letterPaper()
                                                                                                       : a4Paper();
}

std::string paperLocaleFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_PAPER", "LANG"})
        if (const char* value = std::getenv(name); value && *value) return value;
    return "C";
}

} // namespace velyra
