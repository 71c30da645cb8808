// Windows keeps the paper size in the user's regional settings, not in a
// locale category of the C library.
#include "export/PaperSize.h"

#include <windows.h>

namespace velyra {

PaperSize systemPaper() {
    wchar_t value[8] = {};
    // LOCALE_IPAPERSIZE: 1 Letter, 5 Legal, 8 A3, 9 A4.
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_IPAPERSIZE, value, 8) > 0 && value[0] == L'1' &&
        value[1] == 0)
        return letterPaper();
    return a4Paper();
}

} // namespace velyra
