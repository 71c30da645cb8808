#pragma once

#include <wx/string.h>

namespace velyra {

// Text as a search compares it: letters without their accents and in lower
// case, so that "ozturk" finds "Öztürk" and "MULLER" finds "Müller". Letters
// that carry their mark inside (Turkish dotless i, ø, ł, đ, æ, œ, ß) are
// taken as the plain letters people type for them. Other characters stay.
wxString FoldedForSearch(const wxString& text);

namespace detail {
// The platform's part: canonical decomposition without the combining marks,
// then lower case (ICU on Linux, the system's functions on Windows).
wxString DecomposedLowerWithoutMarks(const wxString& text);
} // namespace detail

} // namespace velyra
