#pragma once

#include <string>

namespace velyra {

// Portrait sizes in millimetres.
struct PaperSize {
    double width = 210, height = 297;
    const char* name = "A4";
};

PaperSize a4Paper();
PaperSize letterPaper();
// US Letter for the territories that use it (en_US, fr_CA, es_MX, ...), A4 elsewhere.
PaperSize paperForLocale(const std::string& localeName);
// The locale that sets paper in this process's environment: LC_ALL, LC_PAPER, LANG.
std::string paperLocaleFromEnvironment();
// The paper of the process's locale as the program has set it up: the
// LC_PAPER category on Linux, the user's regional settings on Windows.
PaperSize systemPaper();

} // namespace velyra
