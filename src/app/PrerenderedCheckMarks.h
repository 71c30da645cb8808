#pragma once

#include <wx/string.h>

namespace velyra {

// The toolkit's default theme draws the marks of ticked check boxes and chosen
// radio buttons from SVG pictures: the first one shown loads the SVG renderer
// and what it needs (some 8 MB resident) for a 16-pixel picture. The theme
// ships the same marks as PNG pictures, which it falls back to itself when it
// has no SVG renderer; on screens of scale 1 they look the same.
//
// Once the toolkit runs and before the first window: draws the marks from the
// PNG pictures where they fit. True when they are used.
bool UsePrerenderedCheckMarks();

// Whether they fit: the default theme (by the name in use: GTK_THEME, else the
// setting) and no screen scaled beyond 1.
bool PrerenderedCheckMarksFit(const wxString& theme, double largestScreenScale);

} // namespace velyra
