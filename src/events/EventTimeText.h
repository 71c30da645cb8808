#pragma once

#include <wx/string.h>

namespace velyra {

// An event time given in samples as "hh : mm : ss" with ".mmm" optionally.
// Single-precision on purpose: lists and printouts must show the same times.
wxString EventTimeText(int samples, double rate, bool withMilliseconds);

} // namespace velyra
