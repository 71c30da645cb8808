#pragma once

#include <string>

namespace velyra {

class EventItem;

// An event's label as UTF-8: catalogues written as Windows-1252 are converted.
std::string eventLabelUtf8(const EventItem& event);

} // namespace velyra
