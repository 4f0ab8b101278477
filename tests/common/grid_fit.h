// What a window shows that the dealer cannot see: a shown grid column whose right edge lies past
// the grid's client area (with no horizontal scroll bar to reach it) or past the window that holds
// the grid, a title or cell text wider than its column, and a shown label whose text is wider or
// higher than it, that lies past the window's edge or that another shown label covers. Each finding is one
// line naming the grid or label and the text, so a failure says which window to mend.
#pragma once

#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/gridctrl.h"
#include "platform/controls.h"
#include "platform/widgetwnd.h"
#include "winbase/mdichildview.h"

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

// The same for a list view: a shown column past the list's reach, a title or item text wider than
// its column (Qt cuts the one and ends the other in "...").
inline std::vector<std::string> CutListColumns(CListCtrl* list, const std::string& name) {
    auto* view = list != nullptr ? qobject_cast<QTreeView*>(list->GetSafeWidget()) : nullptr;
    if (view == nullptr) return {name + ": no list"};
    std::vector<std::string> cut;
    QHeaderView* header = view->header();
    const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    const QFontMetrics metrics(view->font());
    const bool scrolls = view->horizontalScrollBar() != nullptr && view->horizontalScrollBar()->maximum() > 0;
    for (int c = 0; c < list->GetColumnCount(); ++c) {
        const int width = list->GetColumnWidth(c);
        if (width <= 0) continue;
        const std::string at = name + " column " + std::to_string(c);
        const int right = header->sectionViewportPosition(c) + width;
        if (right > view->viewport()->width() && !scrolls)
            cut.push_back(at + " ends at " + std::to_string(right) + " past " + std::to_string(view->viewport()->width()));
        const std::string title = header->model()->headerData(c, Qt::Horizontal).toString().toStdString();
        if (!header->isHidden() && !title.empty() && header->sectionSizeHint(c) > width)
            cut.push_back(at + " title \"" + title + "\" needs " + std::to_string(header->sectionSizeHint(c)) +
                          " in " + std::to_string(width));
        for (int r = 0; r < list->GetItemCount(); ++r) {
            const std::string text = list->GetItemText(r, c);
            const int needs = metrics.horizontalAdvance(QString::fromStdString(text)) + margin;
            if (!text.empty() && needs > width)
                cut.push_back(at + " row " + std::to_string(r) + " \"" + text + "\" needs " + std::to_string(needs) +
                              " in " + std::to_string(width));
        }
    }
    return cut;
}

// fields: the window's edit fields by id, each shown one checked for room for its whole text
// inside its frame and the edit's own margins.
inline std::vector<std::string> CutFields(CMDIChildView* view, const std::vector<int>& fields) {
    std::vector<std::string> cut;
    for (int id : fields) {
        CWidgetWnd* field = view->GetControl(id);
        auto* edit = field != nullptr ? qobject_cast<QLineEdit*>(field->GetSafeWidget()) : nullptr;
        if (edit == nullptr || !field->IsWindowVisible() || edit->text().isEmpty()) continue;
        const int frame = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
        const QMargins margins = edit->textMargins();
        const int room = edit->width() - 2 * frame - 4 - margins.left() - margins.right();  // Qt keeps 2 each side
        const int needs = QFontMetrics(edit->font()).horizontalAdvance(edit->text());
        if (needs > room)
            cut.push_back("field " + std::to_string(id) + " \"" + edit->text().toStdString() + "\" is " +
                          std::to_string(needs) + " wide in " + std::to_string(room));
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
        const QFontMetrics metrics(label->GetSafeWidget()->font());
        // Inside its border, where it has one.
        const auto* frame = qobject_cast<const QFrame*>(label->GetSafeWidget());
        const QRect inside = frame != nullptr ? frame->contentsRect() : label->GetSafeWidget()->rect();
        const int width = metrics.horizontalAdvance(QString::fromStdString(text));
        if (width > inside.width())
            cut.push_back(at + " is " + std::to_string(width) + " wide in " + std::to_string(inside.width()));
        if (!text.empty() && metrics.height() > inside.height())
            cut.push_back(at + " is " + std::to_string(metrics.height()) + " high in " + std::to_string(inside.height()));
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
