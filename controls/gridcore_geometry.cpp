// The grid core's rows and columns: sizes, titles, display order, freezing, hit testing and
// rectangles, scroll ranges, the header's place and notifications, layout strings.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "controls/gridcore.h"
#include "platform/sysmetrics.h"

namespace {

// Shared by every grid of the thread: the header's own change notification must not write the
// header again while a width is being given to it.
thread_local bool tHeaderUpdate = false;

// Sizes are stored in 16 bits, so a value outside that range is pinned to its nearer end instead
// of wrapping: 40000 is stored as 32767.
int16_t ClampToShort(long v) { return static_cast<int16_t>(std::clamp<long>(v, SHRT_MIN, SHRT_MAX)); }

// A decimal number read as atoi reads it (garbage reads as 0), saturating instead of overflowing.
int ReadNumber(const std::string& text) {
    errno = 0;
    // strtol already stops at the ends of long, so the clamp below has work to do just where long
    // is wider than int.
    const long v = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
}

}  // namespace

// ---- sizes and titles ----

int CGridCore::SetColumnWidth(int column, int width, int updateHeader) {
    // The old width may itself be -1, since a hidden column is stored as -LineV(). That is why the
    // next line tests the index again instead of taking -1 as failure.
    const int old = SetColumnWidthQuiet(column, width, updateHeader);
    if (old == -1 && static_cast<unsigned>(column) >= static_cast<unsigned>(m_cols)) return -1;
    if (m_hScrollBusy) return old;  // the scroll handler's own parking: no re-selecting mid-way
    // Selection kind 2 is a column and kind 1 a row. Either is selected again because the new
    // width may have moved or stretched the area it covers.
    if (m_selKind == 2) ReselectColumn(m_selCol);
    else if (m_selKind == 1 && static_cast<unsigned>(m_selRow) < static_cast<unsigned>(m_rows)) ReselectRow(m_selRow);
    UpdateScrollBars();
    PositionHeader();
    Repaint();
    return old;
}

// Stores the width and brings the totals, the cache generation and, on request, the header into
// line, without scroll bars, selection or repaint. A caller that uses it directly has to refresh
// those itself.
int CGridCore::SetColumnWidthQuiet(int column, int width, int updateHeader) {
    if (static_cast<unsigned>(column) >= static_cast<unsigned>(m_cols)) return -1;
    int16_t& slot = m_colWidths[static_cast<size_t>(column)];
    const int old = slot;
    // View() compares this counter with the one it cached. A change of size or order that did not
    // raise it would leave old cell positions in use.
    ++m_layoutGen;
    slot = ClampToShort(width);
    // The refused branch of HDN_ITEMCHANGED calls back here with updateHeader set. Without the
    // flag, a header that reports each width it is given could keep the two calling each other.
    if (updateHeader && !tHeaderUpdate && m_host) {
        tHeaderUpdate = true;
        // A header section covers the column and its grid line: width 80 with a line of 1 gives
        // 81. A hidden column, stored as -LineV(), gives a section of 0.
        m_host->HeaderSetItemWidth(column, slot + LineV());
        tHeaderUpdate = false;
    }
    // The total is summed afresh instead of adjusted by the difference, so it stays right even if
    // the header call above came back in and changed a width.
    m_totalColWidth = 0;
    for (int16_t w : m_colWidths) m_totalColWidth += w + LineV();
    // Only a column carrying the frozen mark adds to m_frozenWidth, so parking or resizing a
    // scrolling column leaves that sum alone.
    if (IsFrozen() && m_freezeMarks[static_cast<size_t>(column)] == -m_freezeA) RecomputeFrozenWidth();
    return old;
}

// Adds up the leading columns in display order and stops at the first one without the frozen mark.
// It relies on the frozen columns standing together at the front.
void CGridCore::RecomputeFrozenWidth() {
    m_frozenWidth = 0;
    for (int p = 0; p < m_cols; ++p) {
        const int c = m_colOrder[static_cast<size_t>(p)];
        if (m_freezeMarks[static_cast<size_t>(c)] != -m_freezeA) break;
        m_frozenWidth += m_colWidths[static_cast<size_t>(c)] + LineV();
    }
}

int CGridCore::GetColumnWidth(int column) const {
    if (static_cast<unsigned>(column) >= static_cast<unsigned>(m_cols)) return -1;
    return m_colWidths[static_cast<size_t>(column)];
}

int CGridCore::SetRowHeight(int row, int height) {
    if (static_cast<unsigned>(row) >= static_cast<unsigned>(m_rows)) return -1;
    const int old = m_rowHeights[static_cast<size_t>(row)];
    // The height takes the same 16-bit limit as a width, and a row is hidden in the same way, with
    // -LineH(), which makes its step 0.
    m_rowHeights[static_cast<size_t>(row)] = ClampToShort(height);
    ++m_layoutGen;
    m_totalRowHeight = 0;
    for (int16_t h : m_rowHeights) m_totalRowHeight += h + LineH();
    UpdateScrollBars();
    Repaint();
    return old;
}

int CGridCore::GetRowHeight(int row) const {
    if (static_cast<unsigned>(row) >= static_cast<unsigned>(m_rows)) return -1;
    return m_rowHeights[static_cast<size_t>(row)];
}

std::string CGridCore::SetColumnTitle(int column, const std::string& title) {
    if (static_cast<unsigned>(column) >= static_cast<unsigned>(m_cols)) return std::string();
    std::string old = m_titles[static_cast<size_t>(column)];
    // The title is cut to 255 characters, and the header is given the cut text, so both show the
    // same thing.
    m_titles[static_cast<size_t>(column)] = title.substr(0, 255);
    if (m_host) m_host->HeaderSetTitle(column, m_titles[static_cast<size_t>(column)]);
    return old;
}

std::string CGridCore::GetColumnTitle(int column) const {
    if (static_cast<unsigned>(column) >= static_cast<unsigned>(m_cols)) return std::string();
    return m_titles[static_cast<size_t>(column)];
}

// Bits 1 and 2 of flags choose a row or a column, and both together the whole grid. A negative
// value counts characters instead of pixels, and its low bits still choose: -1 & 3 is 3 (all
// cells), -2 & 3 is 2 (column), -3 & 3 is 1 (row). Without a host, pixel widths come out as 0.
int CGridCore::GetMaxTextWidth(int index, int flags) {
    const bool characters = flags < 0;
    const CFont* font = m_font;
    if (static_cast<unsigned>(index) < static_cast<unsigned>(m_cols) && m_colTypes[static_cast<size_t>(index)] == 7 &&
        m_secondFont)
        font = m_secondFont.get();
    auto measure = [&](const std::string& text) {
        if (characters) return static_cast<int>(text.size());
        return m_host ? m_host->TextWidth(text, font) : 0;
    };
    int widest = 0;
    if ((flags & 3) == 3) {
        for (const auto& row : m_cells)
            for (const GRIDCELL& c : row) widest = std::max(widest, measure(c.Text()));
    } else if (flags & 1) {
        if (static_cast<unsigned>(index) >= static_cast<unsigned>(m_rows)) return -1;
        for (const GRIDCELL& c : m_cells[static_cast<size_t>(index)]) widest = std::max(widest, measure(c.Text()));
    } else if (flags & 2) {
        if (static_cast<unsigned>(index) >= static_cast<unsigned>(m_cols)) return -1;
        for (const auto& row : m_cells) widest = std::max(widest, measure(row[static_cast<size_t>(index)].Text()));
    }
    return widest;
}

// ---- order ----

int CGridCore::MoveInOrder(std::vector<int>& order, std::vector<int>& pos, int index, int position) {
    const int old = pos[static_cast<size_t>(index)];
    if (old == position) return old;
    ++m_layoutGen;
    order.erase(order.begin() + old);
    order.insert(order.begin() + position, index);
    // Entries outside the span between the old and the new position have not shifted, so their pos
    // values still hold.
    for (int p = std::min(old, position); p <= std::max(old, position); ++p)
        pos[static_cast<size_t>(order[static_cast<size_t>(p)])] = p;
    return old;
}

// Reorders and hands the header the full new order, but leaves selection and painting to the
// caller. A result of -1 can only mean a bad argument, as positions start at 0.
int CGridCore::MoveColumnQuiet(int column, int position) {
    if (static_cast<unsigned>(column) >= static_cast<unsigned>(m_cols) ||
        static_cast<unsigned>(position) >= static_cast<unsigned>(m_cols))
        return -1;
    const int old = MoveInOrder(m_colOrder, m_colPos, column, position);
    if (old != position && m_host) m_host->HeaderSetOrder(m_colOrder);
    return old;
}

int CGridCore::MoveColumn(int column, int position) {
    const int old = MoveColumnQuiet(column, position);
    if (old == -1 || old == position) return old;
    if (m_selKind == 2) ReselectColumn(m_selCol);
    // A block selection is dropped because the columns it spanned may no longer stand next to each
    // other.
    ClearBlockSelection();
    Repaint();
    return old;
}

int CGridCore::MoveRow(int row, int position) {
    if (static_cast<unsigned>(row) >= static_cast<unsigned>(m_rows) ||
        static_cast<unsigned>(position) >= static_cast<unsigned>(m_rows))
        return -1;
    const int old = MoveInOrder(m_rowOrder, m_rowPos, row, position);
    if (old == position) return old;
    ClearBlockSelection();
    Repaint();
    return old;
}

int CGridCore::GetColumnDisplayIndex(int column) const {
    if (static_cast<unsigned>(column) >= static_cast<unsigned>(m_cols)) return -1;
    return m_colPos[static_cast<size_t>(column)];
}

int CGridCore::GetRowDisplayIndex(int row) const {
    if (static_cast<unsigned>(row) >= static_cast<unsigned>(m_rows)) return -1;
    return m_rowPos[static_cast<size_t>(row)];
}

int CGridCore::GetTopRowIndex() const {
    // m_topRow is a display position, so it goes through the order to become a row index. With no
    // rows the test fails and the answer is -1.
    return static_cast<unsigned>(m_topRow) < static_cast<unsigned>(m_rows) ? m_rowOrder[static_cast<size_t>(m_topRow)]
                                                                            : -1;
}

int CGridCore::GetLeftColumnIndex() const {
    return static_cast<unsigned>(m_leftCol) < static_cast<unsigned>(m_cols) ? m_colOrder[static_cast<size_t>(m_leftCol)]
                                                                             : -1;
}

// ---- freezing ----

int CGridCore::CanFreezeColumns(int count) const {
    if (static_cast<unsigned>(count) >= static_cast<unsigned>(m_cols)) return 0;
    std::vector<int> order = m_host ? m_host->HeaderOrder() : std::vector<int>();
    // The header's order is preferred because during a drag it can be ahead of m_colOrder. It is
    // used just when it has an entry for each column.
    if (order.size() != m_colOrder.size()) order = m_colOrder;
    for (size_t p = static_cast<size_t>(count); p < order.size(); ++p)
        if (order[p] < count) return 0;
    return 1;
}

// Freezes the columns up to and including this display position. At least one column has to remain
// to scroll, so the last position is refused, as is a second freeze on top of the first.
void CGridCore::FreezeColumns(int position) {
    const int n = position + 1;
    if (IsFrozen() || n <= 0 || n >= m_cols) return;
    // The frozen columns are the first ones: they come into view.
    ScrollToFirstColumn();
    // The boundary is kept as a column index, not a position. Users of it look up its current
    // position through m_colPos.
    m_frozenBoundary = m_colOrder[static_cast<size_t>(n)];
    // The two marks lie below -LineV(), the width of a hidden column, so a saved width cannot be
    // taken for one of them. With a line of 1, frozen is -2, scrolling is -3, and a saved hidden
    // width is -1.
    m_freezeA = LineV() + 1;
    for (int p = 0; p < m_cols; ++p)
        m_freezeMarks[static_cast<size_t>(m_colOrder[static_cast<size_t>(p)])] =
            static_cast<int16_t>(p < n ? -m_freezeA : -m_freezeA - 1);
    m_frozenWidth = 0;
    for (int p = 0; p < n; ++p) m_frozenWidth += m_colWidths[static_cast<size_t>(m_colOrder[static_cast<size_t>(p)])] + LineV();
    UpdateScrollBars();
    if (m_host) m_host->SetBarPos(0, 0);
    Repaint();
}

// A mark that is neither of the two special values is the saved width of a column scrolled out by
// ParkNextColumn. The marks are not reset on unfreezing, so they mean something only while
// IsFrozen() holds, which the callers here test first.
bool CGridCore::IsParked(int column) const {
    const int mark = m_freezeMarks[static_cast<size_t>(column)];
    return mark != -m_freezeA && mark != -m_freezeA - 1;
}

void CGridCore::UnfreezeColumns() {
    if (!IsFrozen()) return;
    const int s = m_colPos[static_cast<size_t>(m_frozenBoundary)];
    const int lastColumn = m_colOrder[static_cast<size_t>(s)];
    // Columns before the boundary are frozen or parked. The boundary column itself is included
    // just when it is the last one and hidden.
    const int last = (s == m_cols - 1 && m_colWidths[static_cast<size_t>(lastColumn)] == -LineV()) ? s : s - 1;
    for (int p = 0; p <= last; ++p) {
        const int c = m_colOrder[static_cast<size_t>(p)];
        const int mark = m_freezeMarks[static_cast<size_t>(c)];
        if (mark == -m_freezeA) continue;
        // Gives a parked column its saved width back. A mark at or below -LineV() is no usable
        // width and leaves the column hidden.
        SetColumnWidth(c, mark > -LineV() ? mark : -LineV(), 1);
    }
    // The boundary is cleared after the loop because the widths above are still set under the
    // frozen rules.
    m_frozenBoundary = 0;
    m_frozenWidth = 0;
    UpdateScrollBars();
    if (m_host) m_host->SetBarPos(0, 0);
    Repaint();
}

// Takes a display position, not a column index. While frozen, the columns from the boundary on can
// be resized, and before it the frozen ones. A parked column cannot, since its width of the moment
// is not its real one.
int CGridCore::IsColumnAdjustable(int position) const {
    if (!IsFrozen()) return 1;
    if (static_cast<unsigned>(position) >= static_cast<unsigned>(m_cols)) return 0;
    const int s = m_colPos[static_cast<size_t>(m_frozenBoundary)];
    const int last = m_cols - 1;
    const int atS = m_colOrder[static_cast<size_t>(s)];
    if (position > s) return 1;
    // A boundary column in last place with a step of 0 shows nothing to drag, so it falls through
    // to the test of its mark.
    if (position == s && (s != last || m_colWidths[static_cast<size_t>(atS)] + LineV() > 0)) return 1;
    return m_freezeMarks[static_cast<size_t>(m_colOrder[static_cast<size_t>(position)])] == -m_freezeA ? 1 : 0;
}

// Both arguments are display positions. While frozen a move may not cross the boundary: a frozen
// column stays before it, a scrolling one at or after it, and a parked one does not move.
int CGridCore::CanMoveColumn(int from, int to) const {
    if (!IsFrozen()) return 1;
    if (static_cast<unsigned>(from) >= static_cast<unsigned>(m_cols)) return 0;
    const int s = m_colPos[static_cast<size_t>(m_frozenBoundary)];
    if (from < s)
        return m_freezeMarks[static_cast<size_t>(m_colOrder[static_cast<size_t>(from)])] == -m_freezeA && to < s ? 1 : 0;
    return to >= s ? 1 : 0;
}

CGridCore* CGridCore::SetFreezeLineColor(COLORREF color) {
    m_freezeLineColor = color;
    return this;
}

// Scrolls one column to the right while frozen. Instead of raising m_leftCol, which would push out
// the frozen columns too, it hides the first scrolling column and passes the boundary on. It
// returns 0 when that column is the last, so one stays in place.
int CGridCore::ParkNextColumn() {
    if (!IsFrozen()) return 0;
    const int s = m_colPos[static_cast<size_t>(m_frozenBoundary)];
    if (s >= m_cols - 1) return 0;
    const int c = m_colOrder[static_cast<size_t>(s)];
    m_hScrollBusy = 1;
    // The width has to be saved before the next line overwrites it. For a width of 80 and a line
    // of 1, the mark becomes 80 and the width -1, so the column's step falls from 81 to 0.
    m_freezeMarks[static_cast<size_t>(c)] = m_colWidths[static_cast<size_t>(c)];
    SetColumnWidth(c, -LineV(), 1);
    // The flag made SetColumnWidth return right after storing the width. The scroll bars and the
    // repaint therefore follow here, once the boundary has moved on as well.
    m_hScrollBusy = 0;
    m_frozenBoundary = m_colOrder[static_cast<size_t>(s + 1)];
    UpdateScrollBars();
    Repaint();
    return 1;
}

// The reverse of ParkNextColumn: the column just before the boundary gets its saved width back and
// becomes the boundary. If that column is frozen rather than parked, scrolling has reached its
// start and the answer is 0.
int CGridCore::RestoreParkedColumn() {
    if (!IsFrozen()) return 0;
    const int s = m_colPos[static_cast<size_t>(m_frozenBoundary)];
    if (s == 0) return 0;
    const int c = m_colOrder[static_cast<size_t>(s - 1)];
    if (!IsParked(c)) return 0;
    const int saved = m_freezeMarks[static_cast<size_t>(c)];
    m_hScrollBusy = 1;
    // The saved width was read above, so the mark can go back to the scrolling value. Left as it
    // was, the column would still pass for parked.
    m_freezeMarks[static_cast<size_t>(c)] = static_cast<int16_t>(-m_freezeA - 1);
    SetColumnWidth(c, saved, 1);
    m_hScrollBusy = 0;
    m_frozenBoundary = c;
    UpdateScrollBars();
    Repaint();
    return 1;
}

// ---- hit testing and rectangles ----

int CGridCore::HitTest(int x, int y, int* outRow, int* outColumn, int* outRight, int* outBottom, int update) {
    const int header = GetHeaderHeight();
    // A point on a row's first pixel lies in that row: the walk passes every row whose bottom is
    // at or above the point.
    int bottom = header, row = m_topRow;
    while (bottom <= y && bottom < header + m_totalRowHeight && row < m_rows) {
        bottom += m_rowHeights[static_cast<size_t>(m_rowOrder[static_cast<size_t>(row)])] + LineH();
        ++row;
    }
    int right = 0, column = m_leftCol;
    while (right <= x && right < m_totalColWidth && column < m_cols) {
        right += m_colWidths[static_cast<size_t>(m_colOrder[static_cast<size_t>(column)])] + LineV();
        ++column;
    }
    // Both walks end one past the item they stopped in, so they step back by one.
    if (row > 0) --row;
    if (column > 0) --column;
    if (update && !CRect(m_selRect).IsRectEmpty() && m_host) {
        CRect r(m_selRect);
        r.InflateRect(1, 1);
        m_host->InvalidateArea(&r);
    }
    int hit = 0;
    if (row < m_rows && column < m_cols && m_rows > 0 && m_cols > 0) {
        const int h = m_rowHeights[static_cast<size_t>(m_rowOrder[static_cast<size_t>(row)])];
        const int w = m_colWidths[static_cast<size_t>(m_colOrder[static_cast<size_t>(column)])];
        const int l = right - LineV() - w, t = bottom - LineH() - h;
        // The grid line belongs to no cell. With the first row on top, a header of 20, a height of
        // 16 and a line of 1, bottom is 37 and the cell covers y 20 to 35. A point at y 36 reports
        // that row but no hit.
        hit = x >= l && x < right - LineV() && y >= t && y < bottom - LineH() ? 1 : 0;
    }
    if (!hit && update) {
        m_selRect = RECT{0, 0, 0, 0};
        m_selKind = 0;
    }
    // The walk worked in display positions, while callers and notifications get indexes. A
    // position out of range, as in an empty grid, is passed on unchanged.
    const int rowIndex = static_cast<unsigned>(row) < static_cast<unsigned>(m_rows) ? m_rowOrder[static_cast<size_t>(row)] : row;
    const int colIndex = static_cast<unsigned>(column) < static_cast<unsigned>(m_cols) ? m_colOrder[static_cast<size_t>(column)] : column;
    if (outRow) *outRow = rowIndex;
    if (outColumn) *outColumn = colIndex;
    if (outRight) *outRight = right;
    if (outBottom) *outBottom = bottom;
    m_notify.hdr.hwndFrom = m_host ? m_host->GridHandle() : nullptr;
    m_notify.hdr.idFrom = m_id;
    m_notify.row = rowIndex;
    m_notify.column = colIndex;
    return hit;
}

// Measures from the first shown row and column without asking whether the cell fits the client
// area. A row scrolled out above the top is not met by the walk, so its rectangle ends up below
// the last row.
RECT CGridCore::GetCellRect(int row, int column, int invalidate) {
    if (!CellInRange(row, column)) return RECT{0, 0, 0, 0};
    int y = GetHeaderHeight(), p = m_topRow;
    while (p < m_rows && m_rowOrder[static_cast<size_t>(p)] != row) {
        y += m_rowHeights[static_cast<size_t>(m_rowOrder[static_cast<size_t>(p)])] + LineH();
        ++p;
    }
    int x = 0, q = m_leftCol;
    while (q < m_cols && m_colOrder[static_cast<size_t>(q)] != column) {
        x += m_colWidths[static_cast<size_t>(m_colOrder[static_cast<size_t>(q)])] + LineV();
        ++q;
    }
    // A walk that found nothing stops at m_rows or m_cols, one past the end, and has to be pulled
    // back before it is used to look up a size.
    p = std::clamp(p, 0, m_rows - 1);
    q = std::clamp(q, 0, m_cols - 1);
    RECT rc{x, y, x + m_colWidths[static_cast<size_t>(m_colOrder[static_cast<size_t>(q)])],
            y + m_rowHeights[static_cast<size_t>(m_rowOrder[static_cast<size_t>(p)])]};
    if (invalidate) InvalidateAndUpdate(&rc);
    return rc;
}

// Caches the starting offsets of the rows and columns in view. rowY[0] belongs to m_topRow and
// colX[0] to m_leftCol. The reference is to the one shared cache, so a later call can change what
// it holds.
const CGridCore::ViewPositions& CGridCore::View() const {
    const RECT client = m_host ? m_host->ClientRect() : RECT{0, 0, 0, 0};
    ViewPositions& v = m_view;
    // The cache is reused when nothing that shifts a cell has changed: sizes and order through the
    // generation, then scroll position, header, grid lines and client area.
    if (v.gen == m_layoutGen && v.top == m_topRow && v.left == m_leftCol && v.header == GetHeaderHeight() &&
        v.lineH == LineH() && v.lineV == LineV() && CRect(v.client) == client)
        return v;
    v.gen = m_layoutGen;
    v.top = m_topRow;
    v.left = m_leftCol;
    v.header = GetHeaderHeight();
    v.lineH = LineH();
    v.lineV = LineV();
    v.client = client;
    // A position is laid out while the sum of the sizes before it stays within the client area.
    v.rowY.clear();
    if (m_topRow >= 0 && m_topRow < m_rows) {
        int y = v.header;
        v.rowY.push_back(y);
        for (int i = m_topRow; i + 1 < m_rows; ++i) {
            y += m_rowHeights[static_cast<size_t>(m_rowOrder[static_cast<size_t>(i)])] + v.lineH;
            if (y > client.bottom) break;
            v.rowY.push_back(y);
        }
    }
    v.colX.clear();
    if (m_leftCol >= 0 && m_leftCol < m_cols) {
        int x = 0;
        v.colX.push_back(x);
        for (int i = m_leftCol; i + 1 < m_cols; ++i) {
            x += m_colWidths[static_cast<size_t>(m_colOrder[static_cast<size_t>(i)])] + v.lineV;
            if (x > client.right) break;
            v.colX.push_back(x);
        }
    }
    return v;
}

RECT CGridCore::GetVisibleCellRect(int row, int column, int invalidate) {
    if (!CellInRange(row, column) || !m_host) return RECT{0, 0, 0, 0};
    const int p = m_rowPos[static_cast<size_t>(row)] - m_topRow, q = m_colPos[static_cast<size_t>(column)] - m_leftCol;
    // A cell above or left of the scroll position is turned away before View() has to lay anything
    // out.
    if (p < 0 || q < 0) return RECT{0, 0, 0, 0};
    bool shown = false;
    const RECT rc = VisibleCellRectIn(View(), row, column, &shown);
    if (invalidate && shown) InvalidateAndUpdate(&rc);
    return rc;
}

// The offsets in v must belong to the present m_topRow and m_leftCol, because both lookups count
// from them. The flag is written only on success, so the caller has to start it at false.
RECT CGridCore::VisibleCellRectIn(const ViewPositions& v, int row, int column, bool* shown) const {
    const RECT none{0, 0, 0, 0};
    if (!CellInRange(row, column)) return none;
    const int p = m_rowPos[static_cast<size_t>(row)] - m_topRow, q = m_colPos[static_cast<size_t>(column)] - m_leftCol;
    if (p < 0 || q < 0) return none;
    if (p >= static_cast<int>(v.rowY.size()) || q >= static_cast<int>(v.colX.size())) return none;
    const int x = v.colX[static_cast<size_t>(q)], y = v.rowY[static_cast<size_t>(p)];
    const RECT rc{x, y, x + m_colWidths[static_cast<size_t>(column)], y + m_rowHeights[static_cast<size_t>(row)]};
    const RECT& client = v.client;
    // A rectangle that merely touches an edge of the client area still counts as shown, in step
    // with View(), which keeps a position starting exactly on the edge.
    if (rc.left > client.right || rc.right < client.left || rc.top > client.bottom || rc.bottom < client.top)
        return none;
    if (shown) *shown = true;
    return rc;
}

RECT CGridCore::GetRowRect(int row, int invalidate) {
    if (static_cast<unsigned>(row) >= static_cast<unsigned>(m_rows)) return RECT{0, 0, 0, 0};
    int y = GetHeaderHeight();
    for (int p = m_topRow; p < m_rows && m_rowOrder[static_cast<size_t>(p)] != row; ++p)
        y += m_rowHeights[static_cast<size_t>(m_rowOrder[static_cast<size_t>(p)])] + LineH();
    RECT rc{0, y, m_totalColWidth, y + m_rowHeights[static_cast<size_t>(row)]};
    if (invalidate) InvalidateAndUpdate(&rc);
    return rc;
}

RECT CGridCore::GetColumnRect(int column, int invalidate) {
    if (static_cast<unsigned>(column) >= static_cast<unsigned>(m_cols)) return RECT{0, 0, 0, 0};
    int x = 0;
    for (int q = m_leftCol; q < m_cols && m_colOrder[static_cast<size_t>(q)] != column; ++q)
        x += m_colWidths[static_cast<size_t>(m_colOrder[static_cast<size_t>(q)])] + LineV();
    RECT rc{x, 0, x + m_colWidths[static_cast<size_t>(column)], m_totalRowHeight};
    if (invalidate) InvalidateAndUpdate(&rc);
    return rc;
}

// A row counts as visible as soon as its first pixel is above the limit, even if the rest is cut
// off. With a client bottom of 200 and a bar of 18, its top must be below 182 in value.
int CGridCore::IsRowVisible(int row) const {
    if (static_cast<unsigned>(row) >= static_cast<unsigned>(m_rows) || !m_host) return 0;
    const RECT client = m_host->ClientRect();
    const int bar = HasHorzScrollBar() ? GetSystemMetrics(SM_CYHSCROLL) + GetSystemMetrics(SM_CYBORDER) : 0;
    int y = GetHeaderHeight();
    for (int p = m_topRow; p < m_rows && y + bar < client.bottom; ++p) {
        if (m_rowOrder[static_cast<size_t>(p)] == row) return 1;
        y += m_rowHeights[static_cast<size_t>(m_rowOrder[static_cast<size_t>(p)])] + LineH();
    }
    return 0;
}

int CGridCore::IsColumnVisible(int column) const {
    if (static_cast<unsigned>(column) >= static_cast<unsigned>(m_cols) || !m_host) return 0;
    const RECT client = m_host->ClientRect();
    const int bar = HasVertScrollBar() ? GetSystemMetrics(SM_CXVSCROLL) + GetSystemMetrics(SM_CXBORDER) : 0;
    int x = 0;
    for (int q = m_leftCol; q < m_cols && x + bar < client.right; ++q) {
        if (m_colOrder[static_cast<size_t>(q)] == column) return 1;
        x += m_colWidths[static_cast<size_t>(m_colOrder[static_cast<size_t>(q)])] + LineV();
    }
    return 0;
}

// Counts partly visible rows too. With a header of 20, steps of 17 and a client bottom of 60, rows
// start at 20, 37 and 54, which gives 3 with the last one cut off. The flag is only ever set to 1,
// so the caller has to clear it beforehand.
int CGridCore::GetVisibleRowCount(int* cutOff) const {
    if (!m_host) return 0;
    const RECT client = m_host->ClientRect();
    int y = GetHeaderHeight(), count = 0;
    for (int p = m_topRow; p < m_rows && y < client.bottom; ++p) {
        ++count;
        y += m_rowHeights[static_cast<size_t>(m_rowOrder[static_cast<size_t>(p)])] + LineH();
        if (y > client.bottom && cutOff) *cutOff = 1;
    }
    return count;
}

// ---- scroll bars and header ----

void CGridCore::ShowGridScrollBar(int bar, int show) {
    // The bar numbers are those of Win32: 0 horizontal, 1 vertical, 3 both. m_scrollBars has its
    // own bits, 2 for horizontal and 1 for vertical. The host is called just on a real change,
    // since showing a bar resizes the grid.
    auto apply = [&](int which, int bit) {
        if (((m_scrollBars & bit) != 0) == (show != 0)) return;
        m_scrollBars = show ? (m_scrollBars | bit) : (m_scrollBars & ~bit);
        if (m_host) m_host->ShowBar(which, show != 0);
    };
    if (bar == 0 || bar == 3) apply(0, 2);
    if (bar == 1 || bar == 3) apply(1, 1);
}

void CGridCore::UpdateScrollBars() {
    if (!m_host) return;
    CRect client(m_host->ClientRect());
    if (client.IsRectEmpty()) return;
    // Bars now shown are added back to the client area, so the decision starts from the same room
    // whether or not they are there.
    if (HasVertScrollBar()) client.right += GetSystemMetrics(SM_CXVSCROLL) + GetSystemMetrics(SM_CXBORDER);
    if (HasHorzScrollBar()) client.bottom += GetSystemMetrics(SM_CYHSCROLL) + GetSystemMetrics(SM_CYBORDER);
    const int H = GetHeaderHeight();
    client.bottom -= H;
    if (client.IsRectEmpty() || !m_optScrolling) {
        ShowGridScrollBar(3, 0);
        return;
    }
    const int F = IsFrozen() ? m_frozenWidth : 0;
    CRect view(F, H, client.right, client.bottom - H);
    const CRect content(F, H, m_totalColWidth, m_totalRowHeight);
    // Each bar takes room from the other direction. The height is therefore compared again further
    // down, after the strip for a horizontal bar has come off.
    if (content.Height() > view.Height()) view.right -= GetSystemMetrics(SM_CXVSCROLL);
    if (content.Width() > view.Width()) view.bottom -= GetSystemMetrics(SM_CYHSCROLL);
    if (content.Height() > view.Height()) {
        ShowGridScrollBar(1, 1);
        m_vScrollMax = content.Height() - 1;
    } else {
        ShowGridScrollBar(1, 0);
        m_vScrollMax = 0;
    }
    bool horizontal = true;
    int showHorizontal = -1;  // -1: the bar stays as it is
    if (content.Width() > view.Width()) {
        showHorizontal = 1;
        // The range includes both ends, so content 500 pixels wide runs from 0 to 499.
        m_hScrollMax = content.Width() - 1;
    } else if (IsFrozen()) {
        // Parked columns have a step of 0, so the columns can seem to fit while some are still
        // scrolled out. The bar and its range are left alone, or there would be no way to bring
        // them back.
        horizontal = false;
    } else {
        showHorizontal = 0;
        m_hScrollMax = 0;
    }
    // The parent's bar scrolls the columns. The grid's own is decided once: showing it and hiding
    // it again resizes the grid twice, and each resize comes back here.
    if (m_noParentScrolling == 0) showHorizontal = 0;
    if (showHorizontal >= 0) ShowGridScrollBar(0, showHorizontal);
    if (horizontal) {
        if (IsFrozen()) {
            int full = 0;
            for (int c = 0; c < m_cols; ++c) {
                // Parked columns count with their saved widths, which keeps the range the same
                // length while columns are parked and restored.
                const int w = IsParked(c) ? m_freezeMarks[static_cast<size_t>(c)] : m_colWidths[static_cast<size_t>(c)];
                full += w + LineV();
            }
            m_host->SetBarRange(0, F, view.Width() > content.Width() ? view.right : full, view.Width());
        } else {
            m_host->SetBarRange(0, 0, m_hScrollMax, m_hScrollMax > 0 ? view.Width() : 0);
        }
    }
    m_host->SetBarRange(1, 0, m_vScrollMax, m_vScrollMax > 0 ? view.Height() : 0);
}

void CGridCore::PositionHeader() {
    if (!m_host) return;
    const RECT client = m_host->ClientRect();
    // The header's items stay above their columns: it starts left of the client area by the
    // width of the columns scrolled out (its sections, which take no less than nothing).
    m_headerLeft = 0;
    for (int p = 0; p < m_leftCol && p < m_cols; ++p) m_headerLeft -= std::max(0, ColumnStep(p));
    // The header either ends with the last column or reaches at least the client's right edge. In
    // the second case its right end only grows and does not shrink with the window.
    if (m_headerFitsColumns) m_headerRight = m_headerLeft + m_totalColWidth;
    else if (client.right > m_headerRight) m_headerRight = client.right;
    m_host->PlaceHeader(RECT{m_headerLeft, 0, m_headerRight, m_headerHeight});
}

int CGridCore::ShowHeader(int show) {
    const int old = m_headerVisible;
    m_headerVisible = show ? 1 : 0;
    if (m_host) m_host->HeaderShow(show != 0);
    const int dy = show ? m_headerHeight : -m_headerHeight;
    if (!CRect(m_selRect).IsRectEmpty()) {
        m_selRect.top += dy;
        m_selRect.bottom += dy;
    }
    Repaint();
    return old;
}

// Offers each header event to the owner first, then acts on it. item is a column index and may be
// out of range, so it is checked before it is used to look anything up.
int CGridCore::OnHeaderNotify(UINT code, int item, int button, int itemWidth) {
    m_notify.row = m_selRow;
    m_notify.column = item;
    m_notify.value = button;
    m_notify.extra = 0;
    auto ask = [&](UINT gridCode) -> LRESULT {
        // An event the owner has not asked for counts as answered with 1, so the grid goes on with
        // its own handling. An answer of 0 turns that handling down.
        return NotifyOn(gridCode) ? Notify(gridCode, m_selRow, item, button, 0) : 1;
    };
    const bool validItem = static_cast<unsigned>(item) < static_cast<unsigned>(m_cols);
    switch (code) {
    case HDN_BEGINTRACK: {
        const LRESULT answer = ask(GN_HEADERBEGINTRACK);
        // Returning 1 tells the header not to start the drag. The index is turned into a position
        // first, as IsColumnAdjustable expects one.
        if (answer != 0 && !m_hScrollBusy && validItem && !IsColumnAdjustable(m_colPos[static_cast<size_t>(item)]))
            return 1;
        return 0;
    }
    case HDN_ITEMCHANGED: {
        const LRESULT answer = ask(GN_HEADERCHANGE);
        if (!validItem) return 0;
        if (answer != 0 && m_colPos[static_cast<size_t>(item)] >= m_leftCol) {
            EndRowEdit(false);
            // The header already has this width, so it is not written back (updateHeader 0). Its
            // section includes the grid line: 81 with a line of 1 stores 80. INT_MIN stands for a
            // change that brought no width.
            if (m_optHeaderEnabled && itemWidth != INT_MIN) SetColumnWidth(item, itemWidth - LineV(), 0);
        } else {
            // Setting the column to the width it already has pushes that width back to the header,
            // which undoes the change there.
            SetColumnWidth(item, GetColumnWidth(item), 1);
        }
        return 0;
    }
    case HDN_DIVIDERDBLCLICK: {
        const LRESULT answer = ask(GN_DIVIDERDBLCLK);
        if (m_noParentScrolling == 0 && m_host) m_host->PostToOwner(WM_GRID_DIVIDER_DBLCLK, 0, 0);
        if (answer != 0 && validItem) {
            EndRowEdit(false);
            if (m_optHeaderEnabled) {
                int w = GetMaxTextWidth(item, 2);
                // A column with no text in it is hidden. Otherwise 4 pixels are added to the
                // widest text, so 60 becomes 64.
                if (w == 0) w = -LineV();
                SetColumnWidth(item, w >= 1 ? w + 4 : w, 1);
                Repaint();
            }
        }
        return 0;
    }
    case HDN_ITEMDBLCLICK:
        if (ask(GN_HEADERDBLCLK) != 0 && validItem) {
            EndRowEdit(false);
            MoveColumn(item, 0);
        }
        return 0;
    case HDN_ITEMCLICK:
        if (ask(GN_HEADERCLICK) != 0 && validItem) {
            EndRowEdit(false);
            SortFromHeader(item);
        }
        return 0;
    case NM_RELEASEDCAPTURE: {
        if (ask(GN_HEADERDRAGEND) == 0) {
            // The owner turned the new order down, so the header is set back to the order the grid
            // still holds.
            if (m_host) m_host->HeaderSetOrder(m_colOrder);
            return 0;
        }
        EndRowEdit(false);
        std::vector<int> order = m_host ? m_host->HeaderOrder() : std::vector<int>();
        // Only a whole permutation of the columns is taken from the header.
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        bool valid = static_cast<int>(order.size()) == m_cols;
        for (int i = 0; valid && i < m_cols; ++i) valid = sorted[static_cast<size_t>(i)] == i;
        if (valid && (!IsFrozen() || CanFreezeColumns(m_frozenBoundary))) {
            // The boundary's position has to be read before the order is replaced. Afterwards the
            // column now standing at that position becomes the boundary, so the frozen area keeps
            // its number of places.
            const int s = IsFrozen() ? m_colPos[static_cast<size_t>(m_frozenBoundary)] : -1;
            m_colOrder = order;
            RebuildPositions();
            // The order was replaced without MoveInOrder, which would have raised the generation,
            // so it is raised here.
            ++m_layoutGen;
            if (s >= 0) m_frozenBoundary = m_colOrder[static_cast<size_t>(s)];
            if (m_selKind == 2) ReselectColumn(m_selCol);
            ClearBlockSelection();
            Repaint();
            return 1;
        }
        if (m_host) m_host->HeaderSetOrder(m_colOrder);
        return 0;
    }
    case NM_RCLICK:
        if (ask(GN_HEADERRCLICK) != 0) ShowHeaderMenu();
        return 0;
    default: return 0;
    }
}

// ---- layout strings ----

void CGridCore::GetColumnLayout(std::string& out) const {
    out.clear();
    const int s = IsFrozen() ? m_colPos[static_cast<size_t>(m_frozenBoundary)] : -1;
    for (int p = 0; p < m_cols; ++p) {
        const int c = m_colOrder[static_cast<size_t>(p)];
        int w = m_colWidths[static_cast<size_t>(c)];
        // A parked column is written with its saved width. Its present width would make it come
        // back hidden when the string is loaded.
        if (s >= 0 && (p < s || (p == s && s == m_cols - 1 && w == -LineV())) && IsParked(c))
            w = m_freezeMarks[static_cast<size_t>(c)];
        if (p > 0) out += ',';
        out += std::to_string(c) + ':' + std::to_string(w);
    }
}

void CGridCore::GetRowLayout(std::string& out) const {
    out.clear();
    for (int p = 0; p < m_rows; ++p) {
        const int r = m_rowOrder[static_cast<size_t>(p)];
        if (p > 0) out += ',';
        out += std::to_string(r) + ':' + std::to_string(m_rowHeights[static_cast<size_t>(r)]);
    }
}

// Reads exactly count pairs into out. An empty text stands for the natural order with the natural
// size. Indexes are not checked here: the moving and sizing methods ignore one that is out of
// range.
bool CGridCore::ParseLayout(const std::string& text, int count, int natural, int least,
                            std::vector<std::pair<int, int>>& out) const {
    out.clear();
    if (text.empty()) {
        for (int i = 0; i < count; ++i) out.emplace_back(i, natural);
        return true;
    }
    auto entry = [&](const std::string& part) {
        const size_t colon = part.find(':');
        if (colon == std::string::npos) return false;
        // A stored size is read within what the geometry takes: below the least (a hidden
        // column's or row's) it would pull the next ones back over it.
        out.emplace_back(ReadNumber(part.substr(0, colon)),
                         std::clamp(ReadNumber(part.substr(colon + 1)), least, static_cast<int>(SHRT_MAX)));
        return true;
    };
    size_t pos = 0;
    for (size_t comma = text.find(','); comma != std::string::npos && static_cast<int>(out.size()) < count;
         comma = text.find(',', pos)) {
        if (!entry(text.substr(pos, comma - pos))) return false;
        pos = comma + 1;
    }
    // Text is left although count pairs have been read, so a surplus pair or a trailing comma
    // fails. For count 2, "0:72,1:72" takes its first pair in the loop and its last one below.
    if (static_cast<int>(out.size()) >= count) return false;
    if (!entry(text.substr(pos))) return false;
    return static_cast<int>(out.size()) == count;
}

int CGridCore::SetColumnLayout(const std::string& text) {
    std::vector<std::pair<int, int>> layout;
    // The whole text is parsed before anything is changed, so a malformed string returns 0 and
    // leaves the columns as they were.
    if (!ParseLayout(text, m_cols, 72, -LineV(), layout)) return 0;
    ScrollToFirstColumn();
    for (int i = 0; i < m_cols; ++i) {
        // Positions are filled from the left, so a later move does not disturb the ones already
        // set. From 0,1,2 to 2,0,1, moving 2 to the front gives the full order and the other moves
        // change nothing.
        MoveColumn(layout[static_cast<size_t>(i)].first, i);
        SetColumnWidth(layout[static_cast<size_t>(i)].first, layout[static_cast<size_t>(i)].second, 1);
    }
    return 1;
}

// Sets the same order and widths as SetColumnLayout, but does not scroll, select again, adjust the
// scroll bars or repaint. That is left to the caller.
int CGridCore::SetColumnLayoutQuiet(const std::string& text) {
    std::vector<std::pair<int, int>> layout;
    if (!ParseLayout(text, m_cols, 72, -LineV(), layout)) return 0;
    for (int i = 0; i < m_cols; ++i) {
        MoveColumnQuiet(layout[static_cast<size_t>(i)].first, i);
        SetColumnWidthQuiet(layout[static_cast<size_t>(i)].first, layout[static_cast<size_t>(i)].second, 1);
    }
    return 1;
}

int CGridCore::SetRowLayout(const std::string& text) {
    std::vector<std::pair<int, int>> layout;
    // Rows go through the same parser, with 16 as the natural height and -LineH() as the least, so
    // a hidden row survives being saved and loaded.
    if (!ParseLayout(text, m_rows, 16, -LineH(), layout)) return 0;
    for (int i = 0; i < m_rows; ++i) {
        MoveRow(layout[static_cast<size_t>(i)].first, i);
        SetRowHeight(layout[static_cast<size_t>(i)].first, layout[static_cast<size_t>(i)].second);
    }
    return 1;
}
