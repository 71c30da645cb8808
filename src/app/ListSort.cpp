#include "app/ListSort.h"

#include <wx/listctrl.h>

namespace velyra {

void ShowListSort(wxListCtrl* list, const ListSort& sort) {
    if (sort.active()) list->ShowSortIndicator(sort.column, sort.ascending);
    else list->RemoveSortIndicator();
}

} // namespace velyra
