#pragma once

class wxListCtrl;

namespace velyra {

// The column a report list is ordered by, as its header was clicked: a new
// column orders ascending, the same one again turns the order round.
struct ListSort {
    int column = -1; // -1: the list's own order
    bool ascending = true;

    void Click(int clicked) {
        ascending = clicked == column ? !ascending : true;
        column = clicked;
    }
    bool active() const { return column >= 0; }
};

// The header's arrow on the sorted column, none while unsorted.
void ShowListSort(wxListCtrl* list, const ListSort& sort);

} // namespace velyra
