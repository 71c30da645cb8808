#include "export/PaperSize.h"

#include <clocale>

namespace velyra {

PaperSize systemPaper() {
    const char* paperLocale = std::setlocale(LC_PAPER, nullptr);
    return paperForLocale(paperLocale ? paperLocale : "C");
}

} // namespace velyra
