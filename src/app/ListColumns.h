#pragma once

class wxListCtrl;

namespace velyra {

// Widens report columns to their texts; the widths they were given stay the
// minimum. A date or a name cut short is not legible.
void WidenColumnsToFit(wxListCtrl* list);

// The width the list needs to show all its columns side by side: their sum,
// the vertical scroll bar and the border.
int ColumnsWidth(wxListCtrl* list);

} // namespace velyra
