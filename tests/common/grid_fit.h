// What a grid shows that the dealer cannot see: a shown column whose right edge lies past the
// grid's client area (with no horizontal scroll bar to reach it) or past the window that holds
// the grid, and a title or cell text wider than its column. Each finding is one line naming the
// grid, the column and the text, so a failure says which window to mend.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "controls/gridctrl.h"
#include "platform/widgetwnd.h"

namespace gridfit {

inline std::vector<std::string> CutColumns(CGridCtrl* grid, CWidgetWnd* view, const std::string& name) {
    std::vector<std::string> cut;
    if (grid == nullptr || view == nullptr) return {name + ": no grid"};
    RECT gridClient{}, viewClient{}, gridRect{};
    grid->GetClientRect(&gridClient);
    view->GetClientRect(&viewClient);
    grid->GetWindowRect(&gridRect);
    view->ScreenToClient(&gridRect);
    const int room = std::min<int>(gridClient.right, viewClient.right - gridRect.left);
    const bool scrolls = grid->HasHorzScrollBar() != 0 && grid->GetHorzScrollMax() > 0;
    for (int c = 0; c < grid->GetColumnCount(); ++c) {
        const int width = grid->GetColumnWidth(c);
        if (width <= 0) continue;  // a column the dealer hid
        const std::string at = name + " column " + std::to_string(c);
        const RECT cell = grid->GetCellRect(0, c);
        if (cell.right > room && !scrolls)
            cut.push_back(at + " ends at " + std::to_string(cell.right) + " past the room of " + std::to_string(room));
        const std::string title = grid->GetColumnTitle(c);
        if (grid->IsHeaderVisible() && !title.empty() && grid->HeaderTitleWidth(title) > width)
            cut.push_back(at + " title \"" + title + "\" wider than " + std::to_string(width));
        for (int r = 0; r < grid->GetRowCount(); ++r) {
            const std::string text = grid->GetItemText(r, c);
            if (grid->GetTextWidth(text) > width)
                cut.push_back(at + " row " + std::to_string(r) + " \"" + text + "\" wider than " + std::to_string(width));
        }
    }
    return cut;
}

}  // namespace gridfit
