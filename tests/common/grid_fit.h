// What a window shows that the dealer cannot see: a shown grid column whose right edge lies past
// the grid's client area (with no horizontal scroll bar to reach it) or past the window that holds
// the grid, a title or cell text wider than its column, and a shown label whose text is wider than
// it, that lies past the window's edge or that another shown label covers. Each finding is one
// line naming the grid or label and the text, so a failure says which window to mend.
#pragma once

#include <QFontMetrics>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/gridctrl.h"
#include "platform/widgetwnd.h"
#include "shell/mdichildview.h"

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

// labels: the window's labels by slot, each shown one checked against the others of the list.
inline std::vector<std::string> CutLabels(CMDIChildView* view, const std::vector<int>& labels) {
    std::vector<std::string> cut;
    RECT viewClient{};
    view->GetClientRect(&viewClient);
    struct Shown {
        int slot;
        RECT rect;
        std::string text;
    };
    std::vector<Shown> shown;
    for (int slot : labels) {
        CWidgetWnd* label = view->GetLabel(slot);
        if (label == nullptr || !label->IsWindowVisible()) continue;
        RECT r{};
        label->GetWindowRect(&r);
        view->ScreenToClient(&r);
        const std::string text = label->GetWindowTextString();
        const std::string at = "label " + std::to_string(slot) + " \"" + text + "\"";
        const int width = QFontMetrics(label->GetSafeWidget()->font()).horizontalAdvance(QString::fromStdString(text));
        if (width > r.right - r.left)
            cut.push_back(at + " is " + std::to_string(width) + " wide in " + std::to_string(r.right - r.left));
        if (!text.empty() && r.right > viewClient.right)
            cut.push_back(at + " ends at " + std::to_string(r.right) + " past " + std::to_string(viewClient.right));
        if (!text.empty()) shown.push_back({slot, r, text});
    }
    for (size_t a = 0; a < shown.size(); ++a)
        for (size_t b = a + 1; b < shown.size(); ++b) {
            const RECT& p = shown[a].rect;
            const RECT& q = shown[b].rect;
            if (p.left < q.right && q.left < p.right && p.top < q.bottom && q.top < p.bottom)
                cut.push_back("labels \"" + shown[a].text + "\" and \"" + shown[b].text + "\" overlap");
        }
    return cut;
}

}  // namespace gridfit
