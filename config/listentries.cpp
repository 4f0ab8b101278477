/*
 * Exchanges two rows of a list control by reading both and writing each back at the other's index.
 */
#include "config/listentries.h"

#include <utility>

#include "platform/controls.h"

void SwapListEntries(CListCtrl& list, int a, int b) {
    auto read = [&](int i, LVITEM& item, char* text, int size) {
        item = LVITEM{};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE;
        item.iItem = i;
        item.pszText = text;
        item.cchTextMax = size;
        item.stateMask = ~0u;
        list.GetItem(&item);
    };
    char textA[260] = {}, textB[260] = {};
    LVITEM itemA{}, itemB{};
    read(a, itemA, textA, sizeof textA);
    read(b, itemB, textB, sizeof textB);
    // Only the indexes trade places: with a = 2 and b = 3, the text read from row 2 is written to
    // row 3.
    std::swap(itemA.iItem, itemB.iItem);
    list.SetItem(&itemA);
    list.SetItem(&itemB);
    list.SetItemState(b, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.SetSelectionMark(b);
}
