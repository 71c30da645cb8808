#pragma once

#include <wx/string.h>

namespace velyra {

class EventItem;

// The text shown for an event in marker strips, event lists and printouts.
wxString EventDisplayText(const EventItem& event);
// Label bytes as text. Labels are UTF-8 (the catalogue reads an 8-bit file in
// its language's code page); anything else is read as Windows-1252.
wxString CatalogueText(const std::string& bytes);

} // namespace velyra
