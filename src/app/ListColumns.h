#pragma once

class wxListCtrl;

namespace velyra {

// Widens report columns to their texts; the widths they were given stay the
// minimum. A date or a name cut short is not legible.
void WidenColumnsToFit(wxListCtrl* list);

} // namespace velyra
