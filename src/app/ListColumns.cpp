#include "app/ListColumns.h"

#include <wx/listctrl.h>
#include <wx/settings.h>

#include <algorithm>

namespace velyra {

void WidenColumnsToFit(wxListCtrl* list) {
    for (int column = 0; column < list->GetColumnCount(); ++column) {
        const int given = list->GetColumnWidth(column);
        int content = 0;
        if (list->GetItemCount() > 0) {
            list->SetColumnWidth(column, wxLIST_AUTOSIZE);
            content = list->GetColumnWidth(column);
        }
        list->SetColumnWidth(column, wxLIST_AUTOSIZE_USEHEADER);
        const int header = list->GetColumnWidth(column);
        list->SetColumnWidth(column, std::max({given, content, header}));
    }
}

int ColumnsWidth(wxListCtrl* list) {
    int total = 0;
    for (int column = 0; column < list->GetColumnCount(); ++column) total += list->GetColumnWidth(column);
    const int border = list->GetSize().x - list->GetClientSize().x;
    return total + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list) + std::max(border, 4);
}

} // namespace velyra
