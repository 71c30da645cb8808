#pragma once

#include <wx/string.h>

namespace velyra {

class EventItem;

// The text shown for an event in marker strips, event lists and printouts.
wxString EventDisplayText(const EventItem& event);
// Catalogue and label bytes as text: UTF-8 where they are valid UTF-8
// (catalogues in Cyrillic and other scripts), else Windows-1252.
wxString CatalogueText(const std::string& bytes);

} // namespace velyra
