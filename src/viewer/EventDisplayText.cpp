#include "viewer/EventDisplayText.h"

#include "events/EventItem.h"

#include <wx/strconv.h>

namespace velyra {

wxString CatalogueText(const std::string& bytes) {
    const wxString utf8 = wxString::FromUTF8(bytes.data(), bytes.size());
    if (!utf8.empty() || bytes.empty()) return utf8;
    static wxCSConv windows1252(wxFONTENCODING_CP1252);
    return wxString(bytes.data(), windows1252, bytes.size());
}

wxString EventDisplayText(const EventItem& event) { return CatalogueText(event.label()); }

} // namespace velyra
