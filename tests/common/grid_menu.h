// A grid's cells as the dealer's mouse meets them: the context menu a right click on a cell opens,
// flattened into lines a test compares, and a cell's text without its padding.
#pragma once

#include <QPoint>
#include <QTest>

#include <string>
#include <vector>

#include "controls/gridctrl.h"
#include "platform/menu.h"
#include "platform/messages.h"

namespace gridmenu {

// The text without the blanks either side.
inline std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The menu a right click on the cell opens, flattened: "  " before a sub-menu's items, "-" for a
// separator, "[x] " before a checked item and, with markGrayed, "(g) " before a grayed one. The
// item named choose is chosen; none without one.
inline std::vector<std::string> RightClickMenu(CGridCtrl* grid, int row, int column, const std::string& choose = {},
                                               bool markGrayed = true) {
    std::vector<std::string> shown;
    platform::SetPopupMenuHook([&](const platform::PopupMenuRequest& request) -> UINT {
        UINT chosen = 0;
        for (const platform::PopupMenuItem& item : request.items) {
            const bool separator = item.text.empty() && item.id == 0;
            std::string mark = (item.flags & MF_CHECKED) ? "[x] " : "";
            if (markGrayed && (item.flags & MF_GRAYED)) mark += "(g) ";
            shown.push_back(std::string(static_cast<size_t>(2 * item.depth), ' ') + (separator ? "-" : mark + item.text));
            if (!choose.empty() && item.text == choose) chosen = item.id;
        }
        return chosen;
    });
    const RECT r = grid->GetCellRect(row, column);
    QTest::mouseClick(grid->ClientWidget(), Qt::RightButton, Qt::NoModifier,
                      QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    platform::PumpMessages();
    platform::SetPopupMenuHook(nullptr);
    return shown;
}

}  // namespace gridmenu
