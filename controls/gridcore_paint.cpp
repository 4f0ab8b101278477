// The grid core's painting: cells, grid lines, the freeze line, the selection frame and the
// row-drag line, in the order the grid draws them, limited to the damaged rectangle.
#include "controls/gridcore.h"

#include <algorithm>
#include <span>

#include "controls/gridtext.h"

namespace {

bool Overlaps(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

void CGridCore::CreateHeaderItems(int right) {
    m_headerRight = right;
    if (!m_host) return;
    for (int c = 0; c < m_cols; ++c)
        m_host->HeaderInsertItem(c, m_colWidths[static_cast<size_t>(c)] + LineV(), m_titles[static_cast<size_t>(c)]);
    m_host->HeaderSetOrder(m_colOrder);
    m_host->HeaderShow(m_headerVisible != 0);
    m_host->PlaceHeader(RECT{m_headerLeft, 0, m_headerRight, m_headerHeight});
}

void CGridCore::CellColors(int row, int column, bool overrides, COLORREF& text, COLORREF& back) const {
    const GRIDCELL& cell = Cell(row, column);
    if (cell.mark != 0) {
        back = m_markBk[(cell.colors & 0x0F) > 3 ? 0 : (cell.colors & 0x0F)];
        text = m_markText[(cell.colors >> 4) > 3 ? 0 : (cell.colors >> 4)];
        return;
    }
    text = m_textColor;
    back = m_bkColor;
    const bool selected = (m_selKind == 1 && row == m_selRow) || (m_selKind == 2 && column == m_selCol);
    if (m_optShowSelection && m_optOwnSelColors && selected) {
        text = m_selTextColor;
        back = m_selBkColor;
    } else if (overrides) {
        const COLORREF none = static_cast<COLORREF>(-1);
        if (m_colTextOverrideOn && m_colTextOverride[static_cast<size_t>(column)] != none)
            text = m_colTextOverride[static_cast<size_t>(column)];
        if (m_colBkOverrideOn && m_colBkOverride[static_cast<size_t>(column)] != none)
            back = m_colBkOverride[static_cast<size_t>(column)];
    }
    if (m_optBlockSelection && (cell.flags & 0x80)) {
        text = m_blockTextColor;
        back = m_blockBkColor;
    }
}

void CGridCore::DrawCellText(CDC& dc, int column, const std::string& text, RECT rect, int align) {
    if (m_colTypes[static_cast<size_t>(column)] != 7) {
        m_textPainter->DrawText(text, rect, align == 6 ? DT_CENTER : align == 2 ? DT_RIGHT : DT_LEFT);
        return;
    }
    // Decimal prices: the decimals in the larger second font after the integer part and its point.
    const size_t point = text.find('.');
    if (point == std::string::npos || point == 0 || align == 6) return;
    const std::string integer = text.substr(0, point + 1);
    const std::string decimals = text.substr(point + 1);
    CFont* second = m_secondFont.get();
    CGridTextPainter& painter = *m_textPainter;
    if (align == 0) {
        painter.DrawText(integer, rect, DT_LEFT);
        const int used = painter.TextWidth(integer);
        CFont* old = second ? dc.SelectObject(second) : nullptr;
        painter.DrawText(decimals, RECT{rect.left + used, rect.top, rect.right, rect.bottom}, DT_LEFT);
        if (second) dc.SelectObject(old);
    } else {
        CFont* old = second ? dc.SelectObject(second) : nullptr;
        painter.DrawText(decimals, rect, DT_RIGHT);
        const int used = painter.TextWidth(decimals);
        if (second) dc.SelectObject(old);
        painter.DrawText(integer, RECT{rect.left, rect.top, rect.right - used, rect.bottom}, DT_RIGHT);
    }
}

int CGridCore::LineEnd() const { return m_headerFitsColumns ? m_headerRight : m_totalColWidth + m_headerLeft; }

void CGridCore::Paint(CDC& dc, const RECT& clip) { Paint(dc, std::vector<RECT>{clip}); }

void CGridCore::Paint(CDC& dc, const std::vector<RECT>& damage) {
    if (damage.empty()) return;
    CRect clip(damage.front());
    for (const RECT& r : damage) clip.UnionRect(clip, r);
    const RECT client = m_host ? m_host->ClientRect() : RECT(clip);
    CFont* oldFont = m_font ? dc.SelectObject(m_font) : nullptr;
    dc.SetBkMode(TRANSPARENT);
    CGridTextPainter& painter = *m_textPainter;
    painter.Begin(dc);
    const int header = GetHeaderHeight();
    const bool frozen = IsFrozen() != 0;
    int lastFrozen = -1;
    if (frozen)
        while (lastFrozen + 1 < m_cols &&
               m_freezeMarks[static_cast<size_t>(m_colOrder[static_cast<size_t>(lastFrozen + 1)])] == -m_freezeA)
            ++lastFrozen;
    const int lineV = m_optVertLines ? m_vLineWidth : 0;
    const int lineH = LineH();

    // Where a row without a spanning cell ends: a row outside the damage is passed over whole.
    int fullX = 0;
    for (int q = m_leftCol; q < m_cols && fullX < client.right; ++q) {
        fullX += m_colWidths[static_cast<size_t>(m_colOrder[static_cast<size_t>(q)])] + lineV;
        if (frozen && q == lastFrozen && m_optVertLines && m_vLineWidth > 0) m_freezeLineX = fullX;
    }

    // Cells, what they leave and the row lines, drawn for the damage given.
    // Kept across the passes: a tick's many rectangles allocate it once.
    std::vector<RECT> rowDamage;
    auto drawPass = [&](std::span<const RECT> passDamage) {
        CRect passClip(passDamage.front());
        for (const RECT& r : passDamage) passClip.UnionRect(passClip, r);
        auto passDamaged = [&](const RECT& r) {
            if (!Overlaps(r, passClip)) return false;
            for (const RECT& d : passDamage)
                if (Overlaps(r, d)) return true;
            return false;
        };
        // The damaged rectangles that cross the row being drawn: its cells are checked against these.
        auto cellDamaged = [&](const RECT& r) {
            for (const RECT& d : rowDamage)
                if (Overlaps(r, d)) return true;
            return false;
        };
        int y = header, xReached = 0;
        for (int p = m_topRow; p < m_rows && y < client.bottom; ++p) {
            const int row = m_rowOrder[static_cast<size_t>(p)];
            const int h = m_rowHeights[static_cast<size_t>(row)];
            const RECT band{passClip.left, y, passClip.right, y + h + lineH};
            rowDamage.clear();
            if (Overlaps(band, passClip))
                for (const RECT& d : passDamage)
                    if (Overlaps(band, d)) rowDamage.push_back(d);
            const bool rowDamaged = !rowDamage.empty();
            const int span = m_spanColumns[static_cast<size_t>(row)];
            if (!rowDamaged && span < 0) {
                xReached = fullX;
                y += h + lineH;
                continue;
            }
            const int spanPos = span >= 0 ? m_colPos[static_cast<size_t>(span)] : m_cols;
            int x = 0;
            for (int q = m_leftCol; q < m_cols && x < client.right; ++q) {
                const int column = m_colOrder[static_cast<size_t>(q)];
                const int width = m_colWidths[static_cast<size_t>(column)];
                const bool spanning = q >= spanPos;
                int cellWidth = width < 0 ? 0 : width;
                if (spanning) {
                    cellWidth = 0;
                    for (int j = q; j < m_cols; ++j) {
                        const int w = m_colWidths[static_cast<size_t>(m_colOrder[static_cast<size_t>(j)])];
                        cellWidth += (w >= 1 ? w : 0) + lineV;
                    }
                }
                const RECT cell{x, y, x + cellWidth, y + h};
                // A hidden column takes no room and shows nothing.
                if (rowDamaged && cellWidth > 0 && cellDamaged(cell)) {
                    COLORREF text = 0, back = 0;
                    CellColors(row, column, !spanning, text, back);
                    dc.FillSolidRect(cell, back);
                    RECT textRect = cell;
                    const uint16_t margins = m_colMargins[static_cast<size_t>(column)];
                    const int l = margins >> 8, r = margins & 0xFF;
                    if (spanning || l + r < cellWidth) {
                        textRect.left += l;
                        textRect.right -= r;
                    }
                    // A span runs to the end of the row, mostly past the window's edge: its text
                    // is placed in the part that is seen, or a centred or right-aligned notice
                    // would land where nobody sees it.
                    if (spanning) textRect.right = std::min<LONG>(textRect.right, std::max<LONG>(textRect.left, client.right - r));
                    dc.SetTextColor(text);
                    const GRIDCELL& shown = Cell(row, spanning ? span : column);
                    const int align = (Cell(row, column).flags & 2) ? 6 : (Cell(row, column).flags & 1) ? 2 : 0;
                    DrawCellText(dc, column, shown.Text(), textRect, align);
                }
                x += spanning ? cellWidth : width + lineV;
                if (m_optVertLines && m_vLineWidth > 0) {
                    const bool freezeLine = frozen && q == lastFrozen;
                    if (freezeLine) m_freezeLineX = x;
                    const bool coversFreezeLine = frozen && !freezeLine && x == m_freezeLineX;
                    const RECT stroke{x - 1, y, x - 1 + m_vLineWidth, y + h + lineH};
                    if (!coversFreezeLine && rowDamaged && cellDamaged(stroke))
                        painter.Line(x - 1, y, x - 1, y + h + lineH, m_vLineWidth,
                                     freezeLine ? m_freezeLineColor : m_gridLineColor);
                }
                if (spanning) break;
            }
            xReached = x;
            y += h + lineH;
        }
        m_rowsEndY = y;

        // What the cells leave: right of the last column and below the last row.
        const CRect right(xReached, header, client.right, y), below(0, y, client.right, client.bottom);
        if (!right.IsRectEmpty() && passDamaged(right)) dc.FillSolidRect(right, m_bkColor);
        if (!below.IsRectEmpty() && passDamaged(below)) dc.FillSolidRect(below, m_bkColor);

        if (m_optHorzLines && m_hLineWidth > 0) {
            int ly = header;
            const int end = LineEnd();
            // Lines below the damaged rectangle would be clipped: the walk ends there. A line is drawn
            // only across the damaged rectangles it crosses (a pixel past each, clipped again), since
            // the painter clips a line across the whole view to them at a cost that grows with it.
            for (int p = m_topRow; p < m_rows && ly <= passClip.bottom; ++p) {
                ly += m_rowHeights[static_cast<size_t>(m_rowOrder[static_cast<size_t>(p)])] + m_hLineWidth;
                const RECT line{0, ly - 1, end, ly - 1 + m_hLineWidth};
                if (!Overlaps(line, passClip)) continue;
                for (const RECT& d : passDamage)
                    if (Overlaps(line, d))
                        painter.Line(std::max(0, static_cast<int>(d.left) - 1), ly - 1,
                                     std::min(end, static_cast<int>(d.right) + 1), ly - 1, m_hLineWidth, m_gridLineColor);
            }
        }
    };
    // Drawn inside one rectangle the painter takes its fast paths; inside a region of many (the
    // cells a tick changed) it clips every glyph, fill and line span by span. So each of the
    // region's rectangles, which do not overlap, is drawn on its own: the same pixels.
    if (damage.size() > 1 && painter.CanClip()) {
        for (const RECT& d : damage) {
            painter.ClipTo(&d);
            drawPass(std::span<const RECT>(&d, 1));
        }
        painter.ClipTo(nullptr);
    } else {
        drawPass(damage);
    }

    if (m_optShowSelection && !CRect(m_selRect).IsRectEmpty()) {
        CRect frame(m_selRect);
        // The range's columns may have moved or changed width since the row was selected.
        int left = 0, right = 0;
        if (m_selKind == 1 && RowRangeExtent(m_selRow, left, right)) {
            frame.left = left;
            frame.right = right;
        }
        if (frame.bottom > m_rowsEndY) frame.bottom = m_rowsEndY;
        if (m_selKind == 1 && (!m_rowSelRange || m_headerFitsColumns)) frame.right = LineEnd();
        if (m_selKind == 2 && frame.Width() > m_totalColWidth) frame.right = frame.left + m_totalColWidth;
        if (!frame.IsRectEmpty()) {
            CRgn region;
            region.CreateRectRgnIndirect(&frame);
            CBrush brush(m_selBkColor);
            dc.FrameRgn(&region, &brush, lineV > 0 ? lineV : 1, lineH > 0 ? lineH : 1);
        }
    }

    if (m_optRowDrag && m_dragRow >= 0 && static_cast<unsigned>(m_dropRow) < static_cast<unsigned>(m_rows)) {
        int dy = header;
        for (int p = m_topRow; p < m_rows && m_rowOrder[static_cast<size_t>(p)] != m_dropRow; ++p)
            dy += m_rowHeights[static_cast<size_t>(m_rowOrder[static_cast<size_t>(p)])] + lineH;
        painter.Line(0, dy, LineEnd(), dy, 1, m_textColor);
    }

    painter.End();
    if (m_font) dc.SelectObject(oldFont);
    if (NotifyOn(GN_AFTERPAINT)) Notify(GN_AFTERPAINT, m_notify.row, m_notify.column, 0, 0);
}

// ---- painting switches ----

int CGridCore::SetHorzGridLines(int flag) {
    const int old = Swap(m_optHorzLines, flag);
    RecomputeTotals();
    Repaint();
    return old;
}

int CGridCore::SetVertGridLines(int flag) {
    const int old = Swap(m_optVertLines, flag);
    RecomputeTotals();
    Repaint();
    return old;
}

int CGridCore::SetHorzLineWidth(int width) {
    const int old = Swap(m_hLineWidth, width);
    RecomputeTotals();
    Repaint();
    return old;
}

int CGridCore::SetVertLineWidth(int width) {
    const int old = Swap(m_vLineWidth, width);
    // The total column width counts the line width: it is recomputed with the new one.
    RecomputeTotals();
    if (IsFrozen()) RecomputeFrozenWidth();
    Repaint();
    return old;
}

COLORREF CGridCore::SetGridLineColor(COLORREF color, int repaint) {
    const COLORREF old = m_gridLineColor;
    m_gridLineColor = color;
    if (repaint == 1) Repaint();
    return old;
}

COLORREF CGridCore::SetSelectionBkColor(COLORREF color) {
    const COLORREF old = m_selBkColor;
    m_selBkColor = color;
    Repaint();
    return old;
}

COLORREF CGridCore::SetSelectionTextColor(COLORREF color) {
    const COLORREF old = m_selTextColor;
    m_selTextColor = color;
    Repaint();
    return old;
}

int CGridCore::EnableSelection(int flag) {
    const int old = Swap(m_optShowSelection, flag);
    if (!flag) m_selRect = RECT{0, 0, 0, 0};
    Repaint();
    return old;
}

int CGridCore::SetOwnSelectionColors(int flag) { return Swap(m_optOwnSelColors, flag); }
int CGridCore::EnableBlockSelection(int flag) { return Swap(m_optBlockSelection, flag); }

// ---- switches ----

int CGridCore::SetHeaderDrag(int flag) {
    const int old = Swap(m_optHeaderDrag, flag);
    if (m_host) m_host->HeaderEnableDrag(flag != 0);
    return old;
}

int CGridCore::SetRowDrag(int flag) {
    const int old = Swap(m_optRowDrag, flag);
    if (!flag && m_dragRow >= 0) {
        if (static_cast<unsigned>(m_dropRow) < static_cast<unsigned>(m_rows)) {
            const RECT row = GetRowRect(m_dropRow, 0);
            const RECT strip{0, row.top - 1, m_totalColWidth, row.top + 1};
            if (m_host) m_host->InvalidateArea(&strip);
        }
        m_dragRow = m_dropRow = -1;
    }
    return old;
}

int CGridCore::SetScrolling(int flag) {
    const int old = Swap(m_optScrolling, flag);
    UpdateScrollBars();
    return old;
}

int CGridCore::SetHeaderFitColumns(int flag) {
    const int old = Swap(m_headerFitsColumns, flag);
    PositionHeader();
    return old;
}

CGridCore* CGridCore::SetNoDividerMessage(int flag) {
    m_noParentScrolling = flag;
    return this;
}

CGridCore* CGridCore::EnableFreezeMenu(int flag) {
    m_freezeMenu = flag;
    return this;
}
