/*
 * Lets the user reorder and show or hide the columns of a grid, or choose the column to freeze up
 * to. Install hooks the dialog into the grid; each run gets its grid and mode first, and
 * OnInitDialog then fills the list and remembers the column order. In normal mode every column is
 * listed, so an entry's number is also its display position, and moves reach the grid at once
 * through its header. In freeze mode only some positions are listed and m_entryPositions
 * translates between the two. OnOK applies checks or freeze, and OnCancel puts the remembered
 * order back.
 */
#include "config/customizegrid.h"

#include <algorithm>
#include <string>
#include <utility>

#include "config/listentries.h"
#include "controls/gridctrl.h"
#include "platform/commondlg.h"
#include "platform/controls.h"
#include "platform/dc.h"
#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "platform/sysmetrics.h"
#include "resources/resources.h"

using namespace resources;

CCustomizeGrid::CCustomizeGrid(CWidgetWnd* parent) : CDialog(IDD_CUSTOMIZE_GRID, parent) {}

CCustomizeGrid::~CCustomizeGrid() = default;

void CCustomizeGrid::Install() {
    CGridCtrl::SetCustomizeRunner([](CGridCtrl& grid, bool freezeMode) {
        CCustomizeGrid dlg;
        // Grid and mode must be set before DoModal, since OnInitDialog reads both and cancels the
        // dialog when there is no grid.
        dlg.SetGrid(&grid);
        dlg.SetFreezeMode(freezeMode ? 1 : 0);
        dlg.DoModal();  // the grid does not look at the result
    });
}

// Null when the control is absent or is not a list; the callers test for both at once.
CListCtrl* CCustomizeGrid::List() const { return dynamic_cast<CListCtrl*>(GetDlgItem(IDC_CUSTOMIZE_LIST)); }

BOOL CCustomizeGrid::OnInitDialog() {
    CDialog::OnInitDialog();
    CListCtrl* list = List();
    if (m_grid == nullptr || list == nullptr) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    RECT client{};
    list->GetClientRect(&client);
    list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_CHECKBOXES);
    list->InsertColumn(0, "Column", LVCFMT_LEFT, client.right - client.left);

    const int n = m_grid->GetColumnCount();
    const int* order = m_grid->GetColumnOrder();
    m_firstPosition = m_grid->GetLeftColumn();
    m_columns.assign(static_cast<size_t>(n), -1);
    m_entryPositions.clear();
    for (int p = 0; p < n; ++p) {
        const int column = order[p];
        // Stored before the freeze-mode tests below can leave the loop or skip the position, so
        // the remembered order has no gaps.
        m_columns[static_cast<size_t>(p)] = column;
        if (m_freezeMode) {
            // The last column cannot be the one frozen up to; from the first visible position
            // on, only the positions the column order lets the grid freeze up to are offered.
            if (p == n - 1) break;
            // CanFreezeColumns takes a number of columns, hence p + 1. With 6 columns and the
            // first visible position 2, positions 2, 3 and 4 are candidates.
            if (p < m_firstPosition || !m_grid->CanFreezeColumns(p + 1)) continue;
        }
        const int entry = list->InsertItem(list->GetItemCount(), " " + m_grid->GetColumnTitle(column));
        // A hidden column is one of width 0; OnOK uses the same test to find out what has changed.
        if (!m_freezeMode) list->SetCheck(entry, m_grid->GetColumnWidth(column) > 0);
        // Entries are appended at the end, so the index in this vector equals the entry's number
        // in the list.
        m_entryPositions.push_back(p);
    }

    CWidgetWnd* colour = GetDlgItem(IDC_CUSTOMIZE_COLOR);
    CWidgetWnd* colourLabel = GetDlgItem(IDC_CUSTOMIZE_COLOR_LABEL);
    if (m_freezeMode) {
        if (CWidgetWnd* up = GetDlgItem(IDC_CUSTOMIZE_UP)) up->ShowWindow(SW_HIDE);
        if (CWidgetWnd* down = GetDlgItem(IDC_CUSTOMIZE_DOWN)) down->ShowWindow(SW_HIDE);
        if (colour) {
            colour->ShowWindow(SW_SHOW);
            colour->EnableWindow(TRUE);
        }
        if (colourLabel) colourLabel->ShowWindow(SW_SHOW);
        m_freezeColor = m_grid->GetFreezeLineColor();
        SetDlgItemText(IDC_CUSTOMIZE_PROMPT, "Select till which column you wish to freeze...");
        SetWindowText("Freeze Column");
    } else {
        if (colour) {
            colour->ShowWindow(SW_HIDE);
            colour->EnableWindow(FALSE);
        }
        if (colourLabel) colourLabel->ShowWindow(SW_HIDE);
    }
    return TRUE;
}

BOOL CCustomizeGrid::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case IDC_CUSTOMIZE_UP: MoveSelected(-1); return TRUE;
    case IDC_CUSTOMIZE_DOWN: MoveSelected(+1); return TRUE;
    case IDC_CUSTOMIZE_COLOR: OnColorButton(); return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
    }
}

BOOL CCustomizeGrid::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    // Only item changes of the column list are taken; everything else goes to the base class.
    if (hdr != nullptr && hdr->idFrom == static_cast<UINT_PTR>(IDC_CUSTOMIZE_LIST) && hdr->code == LVN_ITEMCHANGED) {
        OnListItemChanged(*reinterpret_cast<const NMLISTVIEW*>(lParam));
        if (result) *result = 0;
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

void CCustomizeGrid::MoveSelected(int d) {
    CListCtrl* list = List();
    CHeaderCtrl* header = m_grid ? m_grid->GetHeaderCtrl() : nullptr;
    // Freeze mode is excluded because entry numbers there are not display positions.
    if (list == nullptr || header == nullptr || m_freezeMode) return;
    const int s = list->GetSelectionMark();
    // The mark is -1 when nothing is selected; that and the first entry cannot go up, just as the
    // last cannot go down.
    if (d < 0 && s <= 0) return;
    if (d > 0 && (s < 0 || s >= list->GetItemCount() - 1)) return;
    if (!m_grid->CanMoveColumn(s, s + d)) return;

    // The header takes the new order as if the user had dragged an item; the grid adopts it or
    // puts its own back.
    std::vector<int> order(static_cast<size_t>(std::max(0, header->GetItemCount())));
    if (order.empty() || !header->GetOrderArray(order.data(), static_cast<int>(order.size()))) return;
    if (static_cast<size_t>(s + d) >= order.size()) return;
    std::swap(order[static_cast<size_t>(s)], order[static_cast<size_t>(s + d)]);
    header->SetOrderArray(static_cast<int>(order.size()), order.data());
    // Imitates the message the header sends at the end of a drag, so the grid applies its own
    // rules to the new order.
    NMHEADER nm{};
    nm.hdr.hwndFrom = header->GetSafeHwnd();
    nm.hdr.idFrom = GRID_HEADER_ID;
    nm.hdr.code = NM_RELEASEDCAPTURE;
    nm.iItem = -1;
    // Zero means the grid has not taken the order; the list must then stay as it is to keep
    // matching the grid.
    if (m_grid->SendMessage(WM_NOTIFY, GRID_HEADER_ID, reinterpret_cast<LPARAM>(&nm)) == 0) return;

    SwapListEntries(*list, s, s + d);
}

void CCustomizeGrid::OnListItemChanged(const NMLISTVIEW& nm) {
    if (!m_freezeMode || !(nm.uChanged & LVIF_STATE)) return;
    // The check box state sits in bits 12 to 15 as an image number, 1 for unchecked and 2 for
    // checked: 0x2000 >> 12 gives 2.
    const bool wasChecked = ((nm.uOldState & LVIS_STATEIMAGEMASK) >> 12) == 2;
    const bool isChecked = ((nm.uNewState & LVIS_STATEIMAGEMASK) >> 12) == 2;
    if (isChecked && !wasChecked) {
        // One entry at a time: the one checked before lets go.
        const int before = m_checkedEntry;
        // Must change before the old entry is unchecked below. That SetCheck brings a notification
        // of its own, which would clear the new freeze position if the old entry still counted as
        // the checked one.
        m_checkedEntry = nm.iItem;
        m_freezePosition = static_cast<size_t>(nm.iItem) < m_entryPositions.size()
                               ? m_entryPositions[static_cast<size_t>(nm.iItem)]
                               : -1;
        if (before >= 0 && before != nm.iItem)
            if (CListCtrl* list = List()) list->SetCheck(before, FALSE);
    } else if (!isChecked && wasChecked && nm.iItem == m_checkedEntry) {
        // Unchecking the current entry leaves no choice, and OnOK then freezes nothing.
        m_checkedEntry = -1;
        m_freezePosition = -1;
    }
}

void CCustomizeGrid::OnColorButton() {
    CColorDialog dlg(m_freezeColor, CC_RGBINIT, this);
    if (dlg.DoModal() == IDOK) m_freezeColor = dlg.GetColor();
    // The button shows m_freezeColor as a swatch, so it has to be redrawn.
    if (CWidgetWnd* button = GetDlgItem(IDC_CUSTOMIZE_COLOR)) button->Invalidate(TRUE);
}

void CCustomizeGrid::OnDrawItem(int id, DRAWITEMSTRUCT* dis) {
    if (id != IDC_CUSTOMIZE_COLOR || dis == nullptr || dis->hDC == nullptr) {
        CDialog::OnDrawItem(id, dis);
        return;
    }
    CDC* dc = CDC::FromHandle(dis->hDC);
    const RECT whole = dis->rcItem;
    const RECT r{whole.left + 2, whole.top + 2, whole.right - 2, whole.bottom - 2};
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    const bool pressed = (dis->itemState & ODS_SELECTED) != 0;
    const bool selectionDrawn = (dis->itemAction & ODA_SELECT) != 0;
    // The pens and brushes selected below are local objects; RestoreDC puts the earlier ones back
    // before those of the function's scope are destroyed.
    const int saved = dc->SaveDC();

    CPen captionPen(PS_SOLID, 1, GetSysColor(COLOR_ACTIVECAPTION));
    CBrush captionBrush(GetSysColor(COLOR_ACTIVECAPTION));
    dc->SelectObject(&captionPen);
    dc->SelectObject(&captionBrush);
    dc->RoundRect(whole.left, whole.top, whole.right, whole.bottom, 17, 17);

    CPen grey(PS_SOLID, 1, RGB(192, 192, 192));
    CBrush face(pressed || selectionDrawn ? RGB(192, 192, 192) : RGB(236, 235, 215));
    dc->SelectObject(&grey);
    dc->SelectObject(&face);
    dc->RoundRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1, 17, 17);

    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CBrush blackBrush(RGB(0, 0, 0));
    dc->SelectObject(&black);
    // The divider stands 35 percent of the inner width from the right edge. For a button 64 wide,
    // r runs from 2 to 62, w is 60, and the line is at 62 - 21 = 41.
    const int lineX = r.right - w * 35 / 100;
    dc->MoveTo(lineX, r.top + h * 20 / 100);
    dc->LineTo(lineX, r.top + h * 80 / 100);
    const int midY = r.top + h / 2;
    const POINT triangle[3] = {{r.right - 16, midY - 1}, {r.right - 10, midY - 1}, {r.right - 13, midY + 2}};
    dc->SelectObject(&blackBrush);
    dc->Polygon(triangle, 3);

    CBrush colour(m_freezeColor);
    dc->SelectObject(&colour);
    // The swatch ends 28 from the inner right edge, which keeps it clear of the small triangle.
    dc->Rectangle(r.left + 9, r.top + 6, r.right - 28, r.bottom - 6);

    if (selectionDrawn) {
        CPen dotted(PS_DOT, 1, RGB(0, 0, 0));
        CBrush hollow;
        hollow.CreateNullBrush();
        dc->SelectObject(&dotted);
        dc->SelectObject(&hollow);
        dc->Rectangle(r.left + 4, r.top + 4, r.right - 4, r.bottom - 4);
    }
    dc->RestoreDC(saved);
    CDialog::OnDrawItem(id, dis);
}

void CCustomizeGrid::OnOK() {
    CListCtrl* list = List();
    if (m_grid != nullptr && list != nullptr) {
        if (!m_freezeMode) {
            const int count = std::min(list->GetItemCount(), m_grid->GetColumnCount());
            for (int i = 0; i < count; ++i) {
                // In this mode entry i stands for display position i; the column number behind it
                // is looked up afterwards.
                if (!m_grid->IsColumnAdjustable(i)) continue;
                const int column = m_grid->GetColumnOrder()[i];
                const bool checked = list->GetCheck(i) != FALSE;
                const bool shown = m_grid->GetColumnWidth(column) > 0;
                // Unchanged columns are passed over, so the user is asked only about those whose
                // visibility would really change.
                if (checked == shown) continue;
                if (m_grid->AskShowHideColumn(column) != 1) continue;
                m_grid->ShowColumn(column, checked);
            }
        } else if (m_freezePosition >= 0 && m_grid->CanFreezeColumns(m_freezePosition + 1)) {
            // CanFreezeColumns was asked for a count, but this takes the position itself: for
            // position 2 the test is made with 3 and the call with 2.
            m_grid->FreezeColumns(m_freezePosition);
            m_grid->SetFreezeLineColor(m_freezeColor);
        }
    }
    CDialog::OnOK();
}

void CCustomizeGrid::OnCancel() {
    if (m_grid != nullptr && !m_freezeMode) {
        // Going from left to right, each move leaves the positions before it settled. From C A B
        // back to A B C, A goes to 0, giving A C B, then B to 1.
        for (size_t p = 0; p < m_columns.size(); ++p)
            if (m_columns[p] >= 0) m_grid->MoveColumn(m_columns[p], static_cast<int>(p));
    }
    CDialog::OnCancel();
}
