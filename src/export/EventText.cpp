/*
 * Returns an event's label bytes unchanged when they are empty or read as valid UTF-8; any other
 * label is read as Windows-1252 and re-encoded as UTF-8.
 */
#include "export/EventText.h"

#include "events/EventItem.h"

#include <wx/strconv.h>
#include <wx/string.h>

namespace velyra {

std::string eventLabelUtf8(const EventItem& event) {
    const std::string& bytes = event.label();
    if (bytes.empty() || !wxString::FromUTF8(bytes.data(), bytes.size()).empty()) return bytes;
    static wxCSConv windows1252(wxFONTENCODING_CP1252);
    return std::string(wxString(bytes.data(), windows1252, bytes.size()).utf8_str());
}

} // namespace velyra
