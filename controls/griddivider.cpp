/*
 * Turns a grid's click and key notifications into calls of SelectRow limited to one side's column
 * range. Nearly every move goes through SelectSide, which tells the grid first and then records
 * the active side; the arrow keys change only the stored rows. Both sides' rows are written
 * together, so switching sides stays on the same row. Until Attach supplies a grid, calls update
 * state but draw nothing.
 */
#include "controls/griddivider.h"

#include "controls/gridctrl.h"
#include "platform/keys.h"

CGridDivider::~CGridDivider() = default;

int CGridDivider::Attach(CGridCtrl* grid, int first1, int last1, int first2, int last2) {
    m_grid = grid;
    m_first1 = first1;
    m_last1 = last1;
    m_first2 = first2;
    m_last2 = last2;
    m_activeSide = 1;
    m_row1 = m_row2 = 0;
    return m_grid ? m_grid->SetHighlightColumnRange(first1, last1) : 0;
}

// Clearing with side 0 leaves the stored rows alone, so a later RefreshSide(1) returns to the row
// the user left.
CGridDivider& CGridDivider::SelectSide(int side, int row, int scroll) {
    if (m_grid != nullptr) {
        if (side == 0) {
            m_grid->SelectRow(-1, 1, -1, -1);
        } else if (side == 1 || side == 2) {
            m_grid->SelectRow(row, scroll, side == 1 ? m_first1 : m_first2, side == 1 ? m_last1 : m_last2);
            m_row1 = m_row2 = row;
        }
    }
    m_activeSide = side;
    return *this;
}

CGridDivider& CGridDivider::RefreshSide(int side) { return SelectSide(side, side == 2 ? m_row2 : m_row1, 1); }

bool CGridDivider::IsValidRow(int row) const { return m_grid != nullptr && row >= 0 && row < m_grid->GetRowCount(); }

void CGridDivider::Reset() {
    m_activeSide = 1;
    m_row1 = m_row2 = 0;
    SelectSide(1, 0, 1);
}

// After a Tab out no side is active, so side 1 takes over on its kept row.
void CGridDivider::Activate() {
    if (m_activeSide == 0) m_activeSide = 1;
    RefreshSide(m_activeSide);
    if (m_grid) m_grid->SetFocus();
}

void CGridDivider::SelectFirstRow() {
    if (IsValidRow(0)) SelectSide(m_activeSide, 0, 1);
}

void CGridDivider::SelectLastRow() {
    if (m_grid == nullptr) return;
    // An empty grid gives -1 here, which IsValidRow rejects.
    const int last = m_grid->GetRowCount() - 1;
    if (!IsValidRow(last)) return;
    SelectSide(m_activeSide, last, 1);
    m_grid->Invalidate(TRUE);
}

bool CGridDivider::InSide(int side, int column) const {
    // Both ends count. With sides 0..4 and 6..10, column 5 is in neither, and a click there moves
    // nothing.
    return side == 1 ? column >= m_first1 && column <= m_last1 : column >= m_first2 && column <= m_last2;
}

void CGridDivider::OnGridClick(const GRIDNOTIFY& note, int& handled, int& code) {
    handled = 0;
    code = 0;
    if (InSide(1, note.column)) SelectSide(1, note.row, 1);
    else if (InSide(2, note.column)) SelectSide(2, note.row, 1);
}

void CGridDivider::HandleKey(const GRIDNOTIFY& note, int& handled, int& code) {
    handled = 1;
    code = GDK_NONE;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    // Without a grid this is -1, so Down cannot advance a row. With 3 rows it is 2: Down takes row
    // 1 to 2, then stays.
    const int last = m_grid ? m_grid->GetRowCount() - 1 : -1;
    switch (static_cast<UINT>(note.extra)) {
    case VK_TAB:
        if (!shift) {
            if (m_activeSide == 1) {
                SelectSide(2, m_row1, 1);
            } else if (m_activeSide == 2) {
                // Leaving drops the highlight but keeps the row; the code tells the owner which
                // way focus should go.
                SelectSide(0, m_row2, 1);
                code = GDK_TAB_OUT;
            }
        } else {
            if (m_activeSide == 1) {
                SelectSide(0, m_row1, 1);
                code = GDK_SHIFT_TAB_OUT;
            } else if (m_activeSide == 2) {
                SelectSide(1, m_row2, 1);
            }
        }
        break;
    case VK_UP:
        // The grid moves its own selection on the key; the divider keeps its rows in step.
        if (m_activeSide == 0) RefreshSide(1);
        else if (m_row1 > 0) m_row1 = m_row2 = m_row1 - 1;
        break;
    case VK_DOWN:
        if (m_activeSide == 0) RefreshSide(1);
        else if (m_row1 < last) m_row1 = m_row2 = m_row1 + 1;
        break;
    case VK_ESCAPE: code = GDK_ESCAPE; break;
    case VK_HOME: code = GDK_HOME; break;
    case VK_END: code = GDK_END; break;
    case VK_PRIOR: code = GDK_PAGE_UP; break;
    case VK_NEXT: code = GDK_PAGE_DOWN; break;
    default: break;
    }
}
