// The grid's selection, mouse, keyboard and scrolling: every action is first offered to the
// owner (when its notification is on), and an answer of 0 keeps the grid from acting.
#include <algorithm>

#include "controls/gridcore.h"
#include "platform/keys.h"
#include "platform/sysmetrics.h"

namespace {

// VScroll starts this timer after every scroll it carries out, and TimerTick then selects
// m_pendingRow. Line and thumb scrolls can so move the view many times while the row selection
// follows only once they pause.
constexpr UINT kPendingTimer = 1;
constexpr UINT kPendingMs = 100;

// The high bit of a key state means the key is down and makes the signed value negative. The low
// toggle bit alone gives 1, which does not count as held.
bool Held(SHORT state) { return state < 0; }

}  // namespace

void CGridCore::ReselectRow(int row) { SelectRow(row, 1, -1, -1); }
void CGridCore::ReselectColumn(int column) { SelectColumn(column, 1); }

// ---- selection ----

int CGridCore::SetHighlightColumnRange(int first, int last) {
    // The cast turns -1 into a huge number, so one comparison rejects both negative and too large
    // columns. A rejected range leaves the earlier one in force.
    if (static_cast<unsigned>(first) >= static_cast<unsigned>(m_cols) ||
        static_cast<unsigned>(last) >= static_cast<unsigned>(m_cols))
        return 0;
    m_rowSelRange = 1;
    m_rowSelFirst = first;
    m_rowSelLast = last;
    return 1;
}

// Repaints where the row or column frame was and forgets it.
void CGridCore::ClearSelectionFrame() {
    // The old rectangle has to be copied before m_selRect is zeroed, or there would be nothing
    // left to say which area needs repainting. Paint draws no frame for an empty m_selRect.
    CRect old(m_selRect);
    old.InflateRect(1, 1);
    if (m_host) m_host->InvalidateArea(&old);
    m_selRect = RECT{0, 0, 0, 0};
    m_selKind = 0;
    if (m_optAutoUpdate && m_host) m_host->UpdateNow();
}

// Takes a row number, not a display position; -1 drops the row selection. Returns the row selected
// before, the unchanged current row while editing, or -1 for a row out of range, which a caller
// cannot tell from "none selected before".
int CGridCore::SelectRow(int row, int scroll, int first, int last) {
    if (row != -1 && static_cast<unsigned>(row) >= static_cast<unsigned>(m_rows)) return -1;
    if (IsEditing()) return m_selRow;
    const int previous = m_selRow;
    m_selRow = row;
    int result = 0;
    if (row == -1) {
        // With a column frame or no frame showing, only m_selRow is reset: the column frame stays
        // and the owner gets no GN_SELCHANGE.
        if (m_selKind != 1) return previous;
        ClearSelectionFrame();
        result = -2;
    } else {
        // m_rowPos turns a row number into its display position and m_rowOrder turns it back.
        // m_topRow and RowStep work on positions, so the two must not be mixed once rows have been
        // reordered.
        const int pos = m_rowPos[static_cast<size_t>(row)];
        if (m_optScrolling && scroll && m_host) {
            const RECT client = m_host->ClientRect();
            if (pos < m_topRow) {
                m_topRow = pos;
                m_host->InvalidateArea(nullptr);
            } else {
                // The rows from the top that fit together with this one; the last one must fit whole.
                const int bar = HasHorzScrollBar() ? GetSystemMetrics(SM_CYHSCROLL) + GetSystemMetrics(SM_CYBORDER) : 0;
                int y = GetHeaderHeight();
                for (int p = m_topRow; p <= pos; ++p) y += RowStep(p);
                if (y + bar > client.bottom) {
                    // Rows are dropped from the top until the wanted one fits. With a header of
                    // 20, steps of 20, a client bottom of 100 and no bar, position 5 seen from top
                    // 0 ends at 140; dropping two rows gives 100 and top 2. The loop stops at the
                    // row itself, so one taller than the view becomes the top row.
                    int top = m_topRow;
                    while (top < pos && y + bar > client.bottom) y -= RowStep(top++);
                    m_topRow = top;
                    m_host->InvalidateArea(nullptr);
                }
            }
            SyncVertPos();
        }
        m_selKind = 1;
        const RECT cell = GetCellRect(row, m_cols > 0 ? m_colOrder[0] : 0);
        const int bottom = cell.bottom + LineH();
        // The frame takes in the grid line above the row as well as the one below. For a cell from
        // 40 to 60 with a line of 1, bottom is 61 and the top is 61 - 20 - 2 = 39.
        CRect band(0, bottom - RowHeightAt(pos) - 2 * LineH(), m_totalColWidth, bottom);
        if (first != -1 && last != -1) SetHighlightColumnRange(first, last);
        int left = 0, right = 0;
        if (RowRangeExtent(row, left, right)) {
            // The full-width band is invalidated before it is narrowed to the highlighted columns,
            // so the row's cells outside the range are repainted too.
            if (m_host) m_host->InvalidateArea(&band);
            band.left = left;
            band.right = right;
        }
        CRect old(m_selRect);
        old.InflateRect(1, 1);
        if (m_host) {
            m_host->InvalidateArea(&old);
            m_host->InvalidateArea(&band);
        }
        m_selRect = band;
        if (m_optAutoUpdate && m_host) m_host->UpdateNow();
        result = 1;
    }
    // The owner is told after the state has changed, so it sees the new row in m_selRow and the
    // old one in the last argument. The result is 1 for a row selected and -2 for a row frame
    // cleared; SelectColumn uses 2 and -3.
    if (NotifyOn(GN_SELCHANGE)) Notify(GN_SELCHANGE, m_selRow, m_selCol, result, previous);
    return previous;
}

bool CGridCore::RowRangeExtent(int row, int& left, int& right) {
    // Gives the client x range of the highlighted columns, compared by display position because
    // columns can be reordered. The start is cut to the first column in view: positions 1 to 4
    // with m_leftCol at 2 give 2 to 4. When the range lies wholly left of the view it returns
    // false, and SelectRow keeps the full-width band.
    if (!m_rowSelRange || !CellInRange(row, 0) || static_cast<unsigned>(m_rowSelFirst) >= static_cast<unsigned>(m_cols) ||
        static_cast<unsigned>(m_rowSelLast) >= static_cast<unsigned>(m_cols))
        return false;
    const int a = std::max(m_colPos[static_cast<size_t>(m_rowSelFirst)], m_leftCol);
    const int b = m_colPos[static_cast<size_t>(m_rowSelLast)];
    if (a > b) return false;
    left = GetCellRect(row, m_colOrder[static_cast<size_t>(a)]).left;
    right = GetCellRect(row, m_colOrder[static_cast<size_t>(b)]).right + LineV();
    return true;
}

// The column counterpart of SelectRow, with the same return values. m_selRow and m_selCol are kept
// separately, and m_selKind says which of them has the frame: 1 for the row, 2 for the column.
int CGridCore::SelectColumn(int column, int scroll) {
    if (column != -1 && static_cast<unsigned>(column) >= static_cast<unsigned>(m_cols)) return -1;
    if (IsEditing()) return m_selCol;
    const int previous = m_selCol;
    m_selCol = column;
    int result = 0;
    if (column == -1) {
        if (m_selKind != 2) return previous;
        ClearSelectionFrame();
        result = -3;
    } else {
        const int pos = m_colPos[static_cast<size_t>(column)];
        if (m_optScrolling && scroll && m_host) {
            const RECT client = m_host->ClientRect();
            const int bar = HasVertScrollBar() ? GetSystemMetrics(SM_CXVSCROLL) + GetSystemMetrics(SM_CXBORDER) : 0;
            int left = m_leftCol;
            if (pos < left) {
                left = pos;
            } else {
                int x = 0;
                for (int p = left; p <= pos; ++p) x += ColumnStep(p);
                while (left < pos && x + bar > client.right) x -= ColumnStep(left++);
            }
            // The header is a separate control that does not move with the cells, so it is placed
            // again whenever the left column changes, along with the bar.
            if (left != m_leftCol) {
                m_leftCol = left;
                SyncHorzPos();
                PositionHeader();
                m_host->InvalidateArea(nullptr);
            }
        }
        m_selKind = 2;
        const RECT cell = GetCellRect(m_rows > 0 ? m_rowOrder[0] : 0, column);
        const int right = cell.right + LineV();
        // The band is as tall as all rows together, not just those in view; Paint cuts its bottom
        // to where the drawn rows end.
        CRect band(right - ColumnWidthAt(pos) - 2 * LineV(), GetHeaderHeight(), right,
                   GetHeaderHeight() + m_totalRowHeight);
        CRect old(m_selRect);
        old.InflateRect(1, 1);
        if (m_host) {
            m_host->InvalidateArea(&old);
            m_host->InvalidateArea(&band);
        }
        m_selRect = band;
        if (m_optAutoUpdate && m_host) m_host->UpdateNow();
        result = 2;
    }
    if (NotifyOn(GN_SELCHANGE)) Notify(GN_SELCHANGE, m_selRow, m_selCol, result, previous);
    return previous;
}

int CGridCore::CentreRow(int row) {
    if (static_cast<unsigned>(row) >= static_cast<unsigned>(m_rows) || !m_host) return 0;
    const int pos = m_rowPos[static_cast<size_t>(row)];
    const int fit = std::max(1, FitCount(m_topRow));
    // A row within the first half page cannot be centred: with 10 rows fitting, position 3 gives 3
    // - 5, and the method returns 0 without selecting anything.
    if (pos - fit / 2 < 0) return 0;
    if (m_totalRowHeight + GetHeaderHeight() > m_host->ClientRect().bottom) {
        // Going to the first row gives the line steps a known start. For position 20 with 10 rows
        // fitting, 15 steps down put position 15 on top and the wanted row sixth in view. Each
        // step is offered to the owner, which can refuse it.
        SelectRow(m_rowOrder[0], 1, -1, -1);
        for (int i = 0; i < pos - fit / 2; ++i) VScroll(SB_LINEDOWN, 0);
    }
    SelectRow(row, 1, -1, -1);
    // The line steps above leave another row in m_pendingRow and the timer running; without this,
    // TimerTick would replace the centred row with that one.
    m_pendingRow = row;
    return 1;
}

// ---- mouse ----

void CGridCore::MouseButtonDown(UINT code, UINT keys, int x, int y) {
    if ((code == GN_LBUTTONDOWN || code == GN_LDBLCLK) && m_focusOnClick && m_host) m_host->FocusGrid();
    int row = -1, column = -1;
    const int hit = HitTest(x, y, &row, &column, nullptr, nullptr, 1);
    // With the notification off the answer counts as 1, so the grid acts by itself.
    const LRESULT answer = NotifyOn(code) ? Notify(code, row, column, static_cast<int32_t>(keys), 0) : 1;
    // This records the button, not the selection, so it is set even when the owner answers 0.
    if (code == GN_LBUTTONDOWN) m_leftDown = 1;
    if (answer == 0 || (!hit && m_optKeepSelection)) return;
    if (code == GN_LBUTTONDOWN) {
        ClearBlock();
        // Marks any row still pending from a scroll as settled. Otherwise a timer started just
        // before the click would move the selection away from the clicked row.
        m_selectionDone = 1;
    }
    SelectRow(row, 1, -1, -1);
}

void CGridCore::LeftButtonUp(UINT keys, int x, int y) {
    int row = -1, column = -1;
    HitTest(x, y, &row, &column, nullptr, nullptr, 1);
    if (NotifyOn(GN_LBUTTONUP)) Notify(GN_LBUTTONUP, row, column, static_cast<int32_t>(keys), 0);
    // The release cannot be refused: the owner's answer is not looked at, and the flag is cleared
    // before either branch so that later moves do not extend the block.
    m_leftDown = 0;
    if (m_optRowDrag && m_dragRow >= 0) {
        // The dragged row is kept in a local because m_dragRow is reset below. A drop outside the
        // rows leaves the order as it was but still selects the dragged row and ends the drag.
        const int dragged = m_dragRow;
        if (static_cast<unsigned>(row) < static_cast<unsigned>(m_rows)) MoveRow(dragged, m_rowPos[static_cast<size_t>(row)]);
        SelectRow(dragged, 1, -1, -1);
        if (m_host) m_host->CaptureMouse(false);
        m_dragRow = m_dropRow = -1;
        Repaint();
        return;
    }
    // A release below the rows selects what the hit test gives there (the last row); one past
    // every column has no row to give.
    if (static_cast<unsigned>(row) < static_cast<unsigned>(m_rows)) SelectRow(row, 1, -1, -1);
}

void CGridCore::RightButtonUp(UINT keys, int x, int y) {
    int row = -1, column = -1;
    HitTest(x, y, &row, &column, nullptr, nullptr, 0);
    if (NotifyOn(GN_RBUTTONUP)) Notify(GN_RBUTTONUP, row, column, static_cast<int32_t>(keys), 0);
}

void CGridCore::MouseMoved(UINT keys, int x, int y) {
    int row = -1, column = -1;
    HitTest(x, y, &row, &column, nullptr, nullptr, 0);
    const LRESULT answer = NotifyOn(GN_MOUSEMOVE) ? Notify(GN_MOUSEMOVE, row, column, static_cast<int32_t>(keys), 0) : 1;
    // Both tests are needed: m_leftDown says the press reached this grid, and MK_LBUTTON says the
    // button is still held now. A release that never reached the grid leaves the first one set.
    if (answer != 0 && m_leftDown && (keys & MK_LBUTTON) && CellInRange(row, column)) ExtendBlock(row, column, x, y, keys);
    if (NotifyOn(GN_HOVER) && m_rearmHover) m_rearmHover = 0;
}

LRESULT CGridCore::MouseHovered(UINT keys, int x, int y) {
    int row = -1, column = -1;
    HitTest(x, y, &row, &column, nullptr, nullptr, 0);
    return NotifyOn(GN_HOVER) ? Notify(GN_HOVER, row, column, static_cast<int32_t>(keys), 0) : 0;
}

// ---- keys ----

int CGridCore::KeyPressed(UINT vk, UINT flags) {
    // Only a refusal by the owner returns 0; every other path returns 1, also for keys the grid
    // does nothing with.
    if (NotifyOn(GN_KEYDOWN) && Notify(GN_KEYDOWN, m_selRow, m_selCol, static_cast<int32_t>(flags), vk) == 0) return 0;
    const bool shift = m_host && Held(m_host->KeyState(VK_SHIFT));
    const bool ctrl = m_host && Held(m_host->KeyState(VK_CONTROL));
    const bool rowValid = static_cast<unsigned>(m_selRow) < static_cast<unsigned>(m_rows);
    const bool colValid = static_cast<unsigned>(m_selCol) < static_cast<unsigned>(m_cols);
    switch (vk) {
    case VK_PRIOR:
    case VK_NEXT:
        if (m_rows == 0) return 1;
        // Without a row frame the first page key selects the top row in view and does not scroll;
        // the next one moves by a page.
        if (!rowValid || m_selKind != 1) SelectRow(m_rowOrder[static_cast<size_t>(m_topRow)], 1, -1, -1);
        else VScroll(vk == VK_PRIOR ? SB_PAGEUP : SB_PAGEDOWN, 0);
        return 1;
    case VK_UP:
    case VK_DOWN: {
        if (m_rows == 0) return 1;
        if (!rowValid) {
            SelectRow(m_rowOrder[static_cast<size_t>(m_topRow)], 1, -1, -1);
        } else {
            const int pos = m_rowPos[static_cast<size_t>(m_selRow)];
            const bool up = vk == VK_UP;
            const bool atEnd = up ? pos == 0 : pos == m_rows - 1;
            int next = up ? pos - 1 : pos + 1;
            // At position 4 of 5, Down goes to position 0 with wrapping on. With a column frame
            // showing it selects position 4 again, which turns the frame into a row frame.
            // Otherwise next is -1 and nothing moves.
            if (atEnd) {
                if (m_optWrap) next = up ? m_rows - 1 : 0;
                else if (m_selKind == 2) next = up ? 0 : m_rows - 1;
                else next = -1;
            }
            if (next >= 0) SelectRow(m_rowOrder[static_cast<size_t>(next)], 1, -1, -1);
        }
        // Runs after SelectRow so that the block grows to the new row. The flags passed are those
        // of a drag with Shift and the left button down.
        if (shift && !ctrl && CellInRange(m_selRow, m_selCol)) ExtendBlock(m_selRow, m_selCol, 0, 0, MK_SHIFT | MK_LBUTTON);
        return 1;
    }
    case VK_LEFT:
    case VK_RIGHT: {
        if (!m_columnKeys) {
            HScroll(vk == VK_LEFT ? SB_LINELEFT : SB_LINERIGHT, 0);
            return 1;
        }
        if (m_cols == 0) return 1;
        if (!colValid) {
            // With no valid column the first arrow press picks the leftmost column in view rather
            // than moving from nowhere.
            SelectColumn(m_colOrder[static_cast<size_t>(m_leftCol)], 1);
            return 1;
        }
        const int pos = m_colPos[static_cast<size_t>(m_selCol)];
        const bool left = vk == VK_LEFT;
        int next = left ? pos - 1 : pos + 1;
        if (left ? pos == 0 : pos == m_cols - 1) {
            if (m_optWrap) next = left ? m_cols - 1 : 0;
            else if (m_selKind == 1) next = left ? 0 : m_cols - 1;
            else next = -1;
        }
        if (next >= 0) SelectColumn(m_colOrder[static_cast<size_t>(next)], 1);
        return 1;
    }
    case 'C':
    case VK_INSERT:
        if (ctrl) CopyBlock();
        return 1;
    case 'A':
        if (ctrl) {
            SelectBlock(-1, -1, -1, -1);
            Repaint();
        }
        return 1;
    default:
        return 1;
    }
}

void CGridCore::KeyReleased(UINT vk, UINT flags) {
    if (NotifyOn(GN_KEYUP)) Notify(GN_KEYUP, m_selRow, m_selCol, static_cast<int32_t>(flags), vk);
}

int CGridCore::ToolTipText(int headerItem, int x, int y, std::string& text) {
    std::string owner;
    if (headerItem >= 0) {
        if (headerItem >= m_cols) return 0;
        // The owner writes its text through the pointer, which refers to a local string and is
        // good only during the call. The 1 stands for a header item and the 2 further down for a
        // cell. An answer of 0 means no tip; an empty string falls back to the column title.
        if (NotifyOn(GN_TOOLTIP) && Notify(GN_TOOLTIP, -1, headerItem, 1, reinterpret_cast<LPARAM>(&owner)) == 0) return 0;
        text = owner.empty() ? m_titles[static_cast<size_t>(headerItem)] : owner;
        return 1;
    }
    int row = -1, column = -1;
    if (!HitTest(x, y, &row, &column, nullptr, nullptr, 0) || !CellInRange(row, column)) return 0;
    if (NotifyOn(GN_TOOLTIP) && Notify(GN_TOOLTIP, row, column, 2, reinterpret_cast<LPARAM>(&owner)) == 0) return 0;
    text = owner;
    if (text.empty()) {
        const std::string& cell = Cell(row, column).Text();
        // The cell's own text is shown only when the column cannot hold it: with a width of 50 and
        // a line of 1, text of 47 pixels or more gets a tip.
        if (GetTextWidth(cell) >= m_colWidths[static_cast<size_t>(column)] - LineV() - 2) text = cell;
    }
    return text.empty() ? 0 : 1;
}

// ---- vertical scrolling ----

int CGridCore::RowStep(int position) const {
    // Takes a display position, not a row number, and does no range check: callers keep it within
    // 0 to m_rows - 1. The step is the row height plus its grid line.
    return m_rowHeights[static_cast<size_t>(m_rowOrder[static_cast<size_t>(position)])] + LineH();
}
int CGridCore::RowHeightAt(int position) const {
    return m_rowHeights[static_cast<size_t>(m_rowOrder[static_cast<size_t>(position)])];
}
int CGridCore::ColumnStep(int position) const {
    return m_colWidths[static_cast<size_t>(m_colOrder[static_cast<size_t>(position)])] + LineV();
}
int CGridCore::ColumnWidthAt(int position) const {
    return m_colWidths[static_cast<size_t>(m_colOrder[static_cast<size_t>(position)])];
}

void CGridCore::SyncVertPos() {
    // The bar works in pixels, as the total height of the rows above the view: three rows of 20
    // with lines of 1 give 63. The thumb cases of VScroll turn such an offset back into a row.
    int y = 0;
    for (int p = 0; p < m_topRow && p < m_rows; ++p) y += RowStep(p);
    m_vPos = y;
    if (m_host) m_host->SetBarPos(1, m_vPos);
}

void CGridCore::SyncHorzPos() {
    int x = 0;
    // With frozen columns the view moves by parking columns instead of changing m_leftCol. The
    // position is therefore the frozen width plus the widths kept in m_freezeMarks for the parked
    // ones, the same scale the thumb case of HScroll counts in.
    if (IsFrozen()) {
        x = m_frozenWidth;
        for (int c = 0; c < m_cols; ++c)
            if (IsParked(c)) x += m_freezeMarks[static_cast<size_t>(c)] + LineV();
    } else {
        for (int p = 0; p < m_leftCol && p < m_cols; ++p) x += ColumnStep(p);
    }
    m_hPos = x;
    if (m_host) m_host->SetBarPos(0, m_hPos);
}

int CGridCore::FitCount(int top) const {
    if (!m_host) return 0;
    const int bottom = static_cast<int>(m_host->ClientRect().bottom);
    int y = GetHeaderHeight(), n = 0;
    // Counts only rows that fit whole. With a header of 20, a bottom of 100 and steps of 30, the
    // rows end at 50, 80 and 110, so the count is 2.
    for (int p = top; p < m_rows && y + RowStep(p) <= bottom; ++p, ++n) y += RowStep(p);
    return n;
}

int CGridCore::CountUp(int p) const {
    const int bottom = m_host ? static_cast<int>(m_host->ClientRect().bottom) : 0;
    const int bar = HasHorzScrollBar() ? GetSystemMetrics(SM_CYHSCROLL) : 0;
    // Walks up from p until a page is filled and gives the new top. With a header of 20, a bottom
    // of 100, steps of 20 and no bar, p goes from 10 to 6, four rows.
    int sum = GetHeaderHeight();
    while (sum + bar < bottom && p > 0) sum += RowStep(p--);
    return p;
}

CGridCore* CGridCore::OffsetTopRow(int delta) {
    // Moves only the top row and the bar; the selection stays and no repaint is asked for here.
    if (delta < 0 && m_topRow == 0) return this;
    m_topRow = std::clamp(m_topRow + delta, 0, std::max(0, m_rows - 1));
    SyncVertPos();
    return this;
}

void CGridCore::VScroll(UINT request, int thumb) {
    if (!m_optScrolling || IsEditing() || !m_host || m_rows == 0) return;
    if (NotifyOn(GN_SCROLL) && Notify(GN_SCROLL, m_selRow, m_selCol, 1, request) == 0) return;
    // The pending row starts as the current selection, so a scroll that keeps that row in view
    // leads TimerTick back to the same row.
    m_pendingRow = m_selRow;
    const bool rowMode = m_selKind == 1 && static_cast<unsigned>(m_selRow) < static_cast<unsigned>(m_rows);
    // Both helpers read the members when called, so they give the state after m_topRow has moved.
    // The max covers a view too small for one whole row, where the top row counts as the last
    // visible.
    auto lastVisible = [&] { return std::max(m_topRow, m_topRow + FitCount(m_topRow) - 1); };
    auto selPos = [&] { return rowMode ? m_rowPos[static_cast<size_t>(m_selRow)] : -1; };
    switch (request) {
    case SB_LINEUP:
        if (m_topRow == 0) return;
        if (m_lineDownSeen && !m_selectionDone && m_pendingRow >= 0 && m_selKind != 2) SelectRow(m_pendingRow, 0, -1, -1);
        m_lineDownSeen = 0;
        m_lineUpSeen = 1;
        --m_topRow;
        // A selected row pushed off the bottom is replaced by the last visible one, but only as
        // pending: with four rows fitting and the top going from 5 to 4, position 8 becomes
        // position 7.
        if (rowMode && selPos() > lastVisible()) m_pendingRow = m_rowOrder[static_cast<size_t>(lastVisible())];
        break;
    case SB_LINEDOWN:
        if (m_lineUpSeen && !m_selectionDone && m_pendingRow >= 0 && m_selKind != 2) SelectRow(m_pendingRow, 0, -1, -1);
        m_lineUpSeen = 0;
        m_lineDownSeen = 1;
        if (m_topRow + FitCount(m_topRow) < m_rows) ++m_topRow;
        if (rowMode && selPos() < m_topRow) m_pendingRow = m_rowOrder[static_cast<size_t>(m_topRow)];
        break;
    case SB_PAGEUP: {
        if (m_topRow == 0) break;
        const int old = m_topRow;
        // The upper limit of old - 1 makes a page up move by at least one row, even where a single
        // row fills the view.
        m_topRow = std::clamp(CountUp(m_topRow), 0, old - 1);
        // The selection moves with the view, never above the first row.
        if (rowMode) SelectRow(m_rowOrder[static_cast<size_t>(std::max(0, selPos() - (old - m_topRow)))], 1, -1, -1);
        // SelectRow has changed the selection since m_pendingRow was set; left alone, the timer
        // would bring the old row back.
        m_pendingRow = m_selRow;
        break;
    }
    case SB_PAGEDOWN: {
        const int fit = std::max(1, FitCount(m_topRow));
        const int remaining = m_rows - (m_topRow + fit);
        if (remaining <= 0) break;
        const int old = m_topRow;
        // The last step is cut so that the final page stays full: 50 rows, top 40 and 8 fitting
        // leave 2 rows, and the top goes to 42.
        m_topRow += std::min(remaining, fit);
        if (rowMode)
            SelectRow(m_rowOrder[static_cast<size_t>(std::min(m_rows - 1, selPos() + (m_topRow - old)))], 1, -1, -1);
        m_pendingRow = m_selRow;
        break;
    }
    case SB_TOP:
        if (m_topRow == 0) break;
        m_topRow = 0;
        if (rowMode && selPos() > lastVisible()) {
            SelectRow(m_rowOrder[static_cast<size_t>(lastVisible())], 0, -1, -1);
            m_pendingRow = m_selRow;
        }
        break;
    case SB_BOTTOM: {
        const int top = std::max(0, m_rows - std::max(1, FitCountFromBottom()));
        if (m_topRow >= top) break;
        m_topRow = top;
        if (rowMode && selPos() < m_topRow) {
            SelectRow(m_rowOrder[static_cast<size_t>(m_topRow)], 0, -1, -1);
            m_pendingRow = m_selRow;
        }
        break;
    }
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        // An offset inside a row goes on to the next one: with steps of 21, a thumb of 30 gives
        // position 2, as 42 does. The last row is the furthest top.
        int p = 0, sum = 0;
        while (p < m_rows - 1 && sum < thumb) sum += RowStep(p++);
        m_topRow = p;
        if (rowMode && selPos() < m_topRow) m_pendingRow = m_rowOrder[static_cast<size_t>(m_topRow)];
        else if (rowMode && selPos() > lastVisible()) m_pendingRow = m_rowOrder[static_cast<size_t>(lastVisible())];
        break;
    }
    default:
        return;
    }
    SyncVertPos();
    // Tells TimerTick that a row is waiting. It comes after the cases, so a refused or unknown
    // request starts no timer.
    m_selectionDone = 0;
    m_host->StartTimer(kPendingTimer, kPendingMs);
    Repaint();
}

int CGridCore::FitCountFromBottom() const {
    if (!m_host) return 0;
    const int bottom = static_cast<int>(m_host->ClientRect().bottom);
    int y = GetHeaderHeight(), n = 0;
    // Counted from the last row upwards because row heights can differ, so the count at the
    // current top may not hold for the last page.
    for (int p = m_rows - 1; p >= 0 && y + RowStep(p) <= bottom; --p, ++n) y += RowStep(p);
    return n;
}

void CGridCore::TimerTick(UINT id) {
    if (id != kPendingTimer) return;
    // The pending row is checked again because the rows may have changed since the scroll, and a
    // column frame is not replaced by a row.
    if (!m_selectionDone && m_selKind != 2 && static_cast<unsigned>(m_pendingRow) < static_cast<unsigned>(m_rows))
        SelectRow(m_pendingRow, 1, -1, -1);
    m_selectionDone = 1;
    if (m_host) m_host->StopTimer(kPendingTimer);
}

void CGridCore::Wheel(int delta) {
    if (!m_optScrolling || !m_host) return;
    // -1 is the system's setting for a page per wheel notch, and a notch is 120 units.
    if (m_wheelLines == -1) {
        const int notches = delta / 120;
        for (int i = 0; i < std::abs(notches); ++i) m_host->PostToSelf(WM_VSCROLL, notches > 0 ? SB_PAGEUP : SB_PAGEDOWN, 0);
        return;
    }
    // Multiplying first keeps part notches: at 3 lines a delta of 40 gives 1 line, where dividing
    // first would give 0. A delta of -120 posts three line-down requests.
    const int lines = m_wheelLines * delta / 120;
    for (int i = 0; i < std::abs(lines); ++i) m_host->PostToSelf(WM_VSCROLL, lines > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
}

// ---- horizontal scrolling ----

int CGridCore::ViewWidth() const {
    if (!m_host) return 0;
    const int bar = HasVertScrollBar() ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    return static_cast<int>(m_host->ClientRect().right) - bar;
}

bool CGridCore::ColumnsRightOfView() const {
    // Tells whether scrolling right is still of use: it stops once the last column is whole in
    // view. With steps of 100, 100 and 100 in a view of 250 it is true, and without the first
    // column it is false. Negative steps count as 0.
    int x = 0;
    for (int p = IsFrozen() ? 0 : m_leftCol; p < m_cols; ++p) x += std::max(0, ColumnStep(p));
    return x > ViewWidth();
}

// Parks (restores) one column that takes room, stepping over hidden ones; 1 when one moved.
int CGridCore::ParkOneShown() {
    while (ColumnsRightOfView()) {
        const int s = m_colPos[static_cast<size_t>(m_frozenBoundary)];
        // The width is read before parking because ParkNextColumn can move the boundary to another
        // column. If a hidden column was stepped over and the boundary has not moved, the loop
        // gives up rather than spin.
        const bool shown = m_colWidths[static_cast<size_t>(m_frozenBoundary)] > 0;
        if (!ParkNextColumn()) return 0;
        if (shown) return 1;
        if (m_colPos[static_cast<size_t>(m_frozenBoundary)] == s) return 0;
    }
    return 0;
}

int CGridCore::RestoreOneShown() {
    for (;;) {
        const int s = m_colPos[static_cast<size_t>(m_frozenBoundary)];
        if (s == 0) return 0;
        const int c = m_colOrder[static_cast<size_t>(s - 1)];
        const bool shown = IsParked(c) && m_freezeMarks[static_cast<size_t>(c)] > 0;
        if (!RestoreParkedColumn()) return 0;
        if (shown) return 1;
    }
}

void CGridCore::HScroll(UINT request, int thumb, bool ownBar) {
    if (!m_optScrolling || IsEditing() || !m_host || m_cols == 0) return;
    if (NotifyOn(GN_SCROLL) && Notify(GN_SCROLL, m_selRow, m_selCol, 2, request) == 0) return;
    const bool columnMode = m_selKind == 2 && static_cast<unsigned>(m_selCol) < static_cast<unsigned>(m_cols);
    m_hScrollBusy = 1;
    if (IsFrozen()) {
        // The room right of the frozen columns, which is what a page means here.
        const int avail = ViewWidth() - m_frozenWidth;
        switch (request) {
        case SB_LINELEFT: RestoreOneShown(); break;
        case SB_LINERIGHT: ParkOneShown(); break;
        case SB_PAGELEFT: {
            int sum = 0;
            for (;;) {
                const int s = m_colPos[static_cast<size_t>(m_frozenBoundary)];
                if (s == 0) break;
                const int c = m_colOrder[static_cast<size_t>(s - 1)];
                if (!IsParked(c)) break;
                const int w = std::max(0, static_cast<int>(m_freezeMarks[static_cast<size_t>(c)])) + LineV();
                // The first column is always restored, even if wider than the page, so paging
                // cannot get stuck. With 300 available and columns of 120, two move and the third
                // would make 360. The page right case follows the same rule.
                if (sum > 0 && sum + w >= avail) break;
                if (!RestoreParkedColumn()) break;
                sum += w;
            }
            break;
        }
        case SB_PAGERIGHT: {
            int sum = 0;
            while (ColumnsRightOfView()) {
                const int w = std::max(0, ColumnWidthAt(m_colPos[static_cast<size_t>(m_frozenBoundary)])) + LineV();
                if (sum > 0 && sum + w >= avail) break;
                if (!ParkNextColumn()) break;
                sum += w;
            }
            break;
        }
        case SB_LEFT:
            while (RestoreParkedColumn()) {
            }
            break;
        case SB_RIGHT:
            // Parks until the last column is in view, rather than moving the left column under
            // the frozen ones.
            while (ColumnsRightOfView() && ParkNextColumn()) {
            }
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: {
            // All columns are restored first, so the result depends on the thumb alone and not on
            // what was parked before. With a frozen width of 100, columns of 80 and a thumb of
            // 200, one is parked, as a second would reach 260.
            while (RestoreParkedColumn()) {
            }
            int x = m_frozenWidth;
            while (ColumnsRightOfView()) {
                const int w = std::max(0, ColumnWidthAt(m_colPos[static_cast<size_t>(m_frozenBoundary)])) + LineV();
                if (x + w > thumb) break;
                if (!ParkNextColumn()) break;
                x += w;
            }
            break;
        }
        default: m_hScrollBusy = 0; return;
        }
    } else {
        const int old = m_leftCol;
        auto countBack = [&](int p) {
            int sum = 0;
            const int bar = HasVertScrollBar() ? GetSystemMetrics(SM_CXVSCROLL) : 0;
            const int width = static_cast<int>(m_host->ClientRect().right);
            while (sum + bar < width && p > 0) sum += ColumnStep(p--);
            return p;
        };
        // Finds the leftmost start from which the last column is still whole in view. Five steps
        // of 100 in a view of 250 stop at position 2, which would need 300, so the answer is 3.
        auto lastLeft = [&] {
            int x = 0, p = m_cols - 1;
            while (p > 0 && x + std::max(0, ColumnStep(p)) <= ViewWidth()) x += std::max(0, ColumnStep(p--));
            return std::min(m_cols - 1, p + (x + std::max(0, ColumnStep(p)) > ViewWidth() ? 1 : 0));
        };
        switch (request) {
        case SB_LINELEFT: if (m_leftCol > 0) --m_leftCol; break;
        case SB_LINERIGHT: if (ColumnsRightOfView()) ++m_leftCol; break;
        case SB_PAGELEFT: if (m_leftCol > 0) m_leftCol = std::clamp(countBack(m_leftCol), 0, m_leftCol - 1); break;
        case SB_PAGERIGHT: {
            if (!ColumnsRightOfView()) break;
            int x = 0, p = m_leftCol;
            while (p < m_cols && x + ColumnStep(p) <= ViewWidth()) x += ColumnStep(p++);
            m_leftCol = std::clamp(p, m_leftCol + 1, lastLeft());
            break;
        }
        case SB_LEFT: m_leftCol = 0; break;
        case SB_RIGHT: if (ColumnsRightOfView()) m_leftCol = lastLeft(); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: {
            int p = 0, sum = 0;
            while (p < m_cols - 1 && sum < thumb) sum += ColumnStep(p++);
            m_leftCol = std::min(p, lastLeft());
            break;
        }
        default: m_hScrollBusy = 0; return;
        }
        // The selected column is moved into the new view here; otherwise the SelectColumn call
        // below, which scrolls to its column, would undo the scroll.
        if (columnMode && m_leftCol != old) {
            const int pos = m_colPos[static_cast<size_t>(m_selCol)];
            if (pos < m_leftCol) m_selCol = m_colOrder[static_cast<size_t>(m_leftCol)];
            else {
                int x = 0, last = m_leftCol;
                for (int p = m_leftCol; p < m_cols && x + ColumnStep(p) <= ViewWidth(); ++p) x += ColumnStep(last = p);
                if (pos > last) m_selCol = m_colOrder[static_cast<size_t>(last)];
            }
        }
    }
    m_hScrollBusy = 0;
    SyncHorzPos();
    PositionHeader();
    if (request == SB_PAGELEFT || request == SB_PAGERIGHT) {
        if (m_selKind == 1 && static_cast<unsigned>(m_selRow) < static_cast<unsigned>(m_rows)) SelectRow(m_selRow, 0, -1, -1);
    }
    // m_selRect holds client coordinates, so the column frame has to be worked out again after the
    // columns have moved. This must follow SyncHorzPos and the changes to m_leftCol.
    if (columnMode) SelectColumn(m_selCol, 1);
    Repaint();
    if (ownBar && m_noParentScrolling == 0) m_host->PostToOwner(WM_HSCROLL, MAKEWPARAM(request, thumb), 0);
}
