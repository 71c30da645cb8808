#include "download/HxuCardLayout.h"

#include <wx/filename.h>

namespace velyra::hxu {

const char kDataFile[] = "data.dat";
const char kEventsFile[] = "events.dat";
const char kConfigFile[] = "config.dat";

wxString cardPath(const wxString& folder, const char* file) {
    return wxFileName(folder, file).GetFullPath();
}

namespace {
bool isAsciiLetterOrDigit(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }
} // namespace

wxString safeSerialText(const uint8_t* bytes, std::size_t count) {
    wxString text;
    for (std::size_t i = 0; i < count; ++i)
        text += isAsciiLetterOrDigit(bytes[i]) ? wxUniChar(bytes[i]) : wxUniChar('_');
    return text;
}

wxString scanHxuSerial(const uint8_t* blockC, std::size_t size) {
    for (std::size_t p = 2; p < size; ++p) {
        if (blockC[p] != 'P' || !isDigit(blockC[p - 2]) || !isDigit(blockC[p - 1])) continue;
        const std::size_t end = p + 1 + kSerialLength < size ? p + 1 + kSerialLength : size;
        return safeSerialText(blockC + p - 2, end - (p - 2));
    }
    return wxString();
}

} // namespace velyra::hxu
