#include "app/PrerenderedCheckMarks.h"

namespace velyra {

// Windows draws its own check boxes: there is nothing to load.
bool UsePrerenderedCheckMarks() { return false; }
bool PrerenderedCheckMarksFit(const wxString&, double) { return false; }

} // namespace velyra
