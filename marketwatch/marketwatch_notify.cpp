// How the watch answers its grid: clicks, keys, selection changes, editing, scrolling and header
// actions, each allowed (1) or refused (0); and the row keys the other market-watch code reads.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "controls/gedit.h"
#include "controls/gridctrl.h"
#include "core/utility.h"
#include "marketwatch/marketwatch.h"
#include "marketwatch/marketwatch_cells.h"
#include "platform/keys.h"
#include "platform/msgbox.h"
#include "resources/commandids.h"
#include "session/appsession.h"
#include "winbase/mdichild.h"

using namespace mwcells;

namespace {

constexpr int kContractColumns = 6;     // 0 to 5
// Two columns more than the contract columns, so paging also removes marks from columns 6 and 7.
constexpr int kPagedMarkColumns = 8;    // 0 to 7
constexpr int kSelectedPalette = 2;     // black on white
constexpr int kSortedSelection = 2;     // the grid selected a column: it sorted by it

// GetKeyState sets the high bit while a key is down, which makes its signed result negative.
bool CtrlHeld() { return GetKeyState(VK_CONTROL) < 0; }
bool ShiftHeld() { return GetKeyState(VK_SHIFT) < 0; }

void CopyText(char* out, size_t size, const std::string& text) { mwcells::PutText(out, size, text.c_str()); }

}  // namespace

// ---- row keys ----

int32_t CMarketWatch::GetRowToken(int row) const {
    // 0 stands for both a missing row and an empty one, so callers may pass a selection of -1
    // without testing it first.
    if (!m_pGrid || row < 0 || row >= m_pGrid->GetRowCount()) return 0;
    return m_pGrid->GetRowData(row, kMwAttrToken);
}

int CMarketWatch::GetRowMarketKind(int row) const { return row < 0 ? -1 : GetRowKind(row); }

int CMarketWatch::GetRowPairType(int row) const {
    // -1 means that there is no such row, which keeps it apart from a stored value of 0.
    if (row < 0 || !m_pGrid || row >= m_pGrid->GetRowCount()) return -1;
    return m_pGrid->GetRowData(row, kMwAttrCombination);
}

// The two tokens are written only when the answer is 1; on 0 the caller's variables keep their old
// values.
int CMarketWatch::GetSpreadLegs(int row, int32_t* token1, int32_t* token2) const {
    if (row < 0 || GetRowKind(row) != kSpreadKind) return 0;
    *token1 = m_pGrid->GetRowData(row, kMwAttrToken);
    *token2 = m_pGrid->GetRowData(row, kMwAttrSecond);
    return 1;
}

// With nothing selected the row is negative and GetSpreadLegs answers 0.
int CMarketWatch::GetFocusedSpreadLegs(int32_t* token1, int32_t* token2) {
    return m_pGrid ? GetSpreadLegs(m_pGrid->GetSelectedRow(), token1, token2) : 0;
}

int CMarketWatch::GetCrossCurrencyLegs(int row, int32_t* token1, int32_t* token2) const {
    if (row < 0 || GetRowKind(row) != kPairKind) return 0;
    *token1 = m_pGrid->GetRowData(row, kMwAttrToken);
    *token2 = m_pGrid->GetRowData(row, kMwAttrSecond);
    return 1;
}

// Publishes the row's contract as the session's selected one. The fields are taken from the cell
// texts, so a change to how these columns are displayed also changes what is published. An invalid
// row leaves the previous contract in place.
void CMarketWatch::RefreshSelectedContract(int row) {
    if (!m_pGrid || row < 0 || row >= m_pGrid->GetRowCount() || !SessionExists()) return;
    // The series and the unused text stay as they were.
    CONTRACT_SELECTION contract{};
    gApp.m_Utility.GetSelectedContract(&contract);
    CopyText(contract.cSymbol, sizeof contract.cSymbol, m_pGrid->GetItemText(row, kColSymbol));
    CopyText(contract.cInstrumentName, sizeof contract.cInstrumentName, m_pGrid->GetItemText(row, kColInstrument));
    CopyText(contract.cStrikePrice, sizeof contract.cStrikePrice, m_pGrid->GetItemText(row, kColStrike));
    CopyText(contract.cExpiryDate, sizeof contract.cExpiryDate, m_pGrid->GetItemText(row, kColExpiry));
    CopyText(contract.cOptionType, sizeof contract.cOptionType, m_pGrid->GetItemText(row, kColOptionType));
    CopyText(contract.cMarketLetter, sizeof contract.cMarketLetter, KindLetter(GetRowKind(row)));
    CopyText(contract.cCALevel, sizeof contract.cCALevel, m_pGrid->GetItemText(row, kColCA));
    gApp.m_Utility.SetSelectedContract(contract);
}

// ---- commands ----

BOOL CMarketWatch::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Menus, keys and the main frame's routing; a control's notification passes on.
    if (lParam == 0 && OnWatchCommand(LOWORD(wParam))) return TRUE;
    return CMDIChildView::OnCommand(wParam, lParam);
}

// ---- notifications ----

BOOL CMarketWatch::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto id = static_cast<UINT>(wParam);
    if (id == kFrameTabsId) {
        // The frame's tabs: the menu is about the watch of the active tab.
        const int pane = GetFramePaneIdAt(GetFramePaneIndex());
        // A pane id of 0 or less names no watch here, and the number set earlier stays.
        if (pane > 0) m_nShownWatchNumber = pane;
        ShowContextMenu();
        if (result) *result = 1;
        return TRUE;
    }
    // Notifications of other controls, and those without a structure behind lParam, go to the base
    // class.
    if (id != kGridId || !m_pGrid || lParam == 0) return CMDIChildView::OnNotify(wParam, lParam, result);
    const LRESULT answer = OnGridNotify(reinterpret_cast<GRIDNOTIFY*>(lParam));
    if (result) *result = answer;
    return TRUE;
}

// The meaning of note->extra depends on the code: a key for the key and editor notifications, the
// previous row for a selection change, and a pointer to a string for a tooltip. A new case must
// read it accordingly.
LRESULT CMarketWatch::OnGridNotify(GRIDNOTIFY* note) {
    const int row = note->row;
    switch (note->hdr.code) {
    case GN_LBUTTONDOWN:
        gApp.m_bReturnFocus = 1;
        // The grid keeps the selection while a row is edited; the instrument editor keeps the keys.
        if (m_pGrid->IsEditing()) {
            if (CGEdit* instruments = Editor(kColInstrument)) instruments->SetFocus();
        }
        return 1;
    case GN_LBUTTONUP:
        // The drop saves nothing yet. It remembers the display position where the drag began, and
        // OnGridSelChange later saves from there to the new position. A drop onto the dragged row
        // itself is not recorded.
        if (m_pGrid->IsDraggingRow() && m_pGrid->GetDropRow() != m_pGrid->GetDraggedRow())
            m_nDraggedRow = m_pGrid->GetRowDisplayIndex(m_pGrid->GetDraggedRow());
        return 1;
    case GN_RBUTTONDOWN:
        HideDescriptorPopup();
        m_nContextRow = row;
        // A click on the frame's tabs may have left another watch's number here, so it is set back
        // to this watch before the menu is built.
        m_nShownWatchNumber = m_nWatchNumber;
        ShowContextMenu();
        return 0;
    case GN_LDBLCLK:
        if (m_pGrid->IsEditing()) return 0;
        // The order window comes first, and the descriptor is shown only when OnOrderFromWatch
        // answers 0. The argument is 1 for a spread row and 0 for other kinds.
        if (OnOrderFromWatch(GetRowKind(row) == kSpreadKind ? 1 : 0) == 0) {
            HideDescriptorPopup();
            m_nContextRow = row;
            ShowContractDescriptor();
        }
        return 1;
    case GN_RDBLCLK:
        ToggleFrameCaption(0);
        return 1;
    case GN_KEYDOWN: return OnGridKeyDown(row, static_cast<UINT>(note->extra));
    case GN_KEYUP: return OnGridKeyUp(row, static_cast<UINT>(note->extra));
    case GN_HEADERCHANGE:
        SyncFrameScrollBar();
        return 1;
    case GN_HEADERCLICK:
        HideDescriptorPopup();
        // A header click alone saves nothing; the column waits here until a selection change
        // reports the sort.
        m_nHeaderColumn = note->column;
        return 1;
    case GN_HEADERDBLCLK: return 0;
    case GN_HEADERDRAGEND:
        // The contract columns 0 to 5 stay in front.
        HideDescriptorPopup();
        return m_pGrid->CanFreezeColumns(kContractColumns) ? 1 : 0;
    case GN_EDITOR: return OnEditorKey(row, note->column, static_cast<UINT>(note->extra));
    case GN_SELCHANGE:
        OnGridSelChange(row, static_cast<int>(note->extra), note->value);
        return 1;
    case GN_ENDEDIT:
        // The row is marked again, and -1 means that no other row loses its marks. The flag tested
        // next works once: a value other than 1 spares the note this time and is then set back to
        // 1.
        MarkContractColumns(row, -1);
        // The Enter that added the contract keeps the notice the add may just have written.
        if (m_bCommitEntry == 1) ClearRowNote(row);
        else m_bCommitEntry = 1;
        return 0;
    case GN_SCROLL:
        HideDescriptorPopup();
        return 1;
    case GN_TOOLTIP:
        // Only a value of 1 carries a string to fill, and even then the pointer may be null.
        if (note->value == 1) {
            auto* text = reinterpret_cast<std::string*>(note->extra);
            return text != nullptr ? GetColumnTip(note->column, *text) : 1;
        }
        return 1;
    default: return 1;
    }
}

// The old row is unmarked before the new one is marked, so a call with the same row twice leaves
// it marked. Either row may be -1 or out of range and is then skipped.
void CMarketWatch::MarkContractColumns(int row, int previous) {
    const int count = m_pGrid->GetRowCount();
    if (previous >= 0 && previous < count)
        for (int column = 0; column < kContractColumns; ++column) m_pGrid->SetItemMark(previous, column, 0);
    if (row < 0 || row >= count) return;
    for (int column = 0; column < kContractColumns; ++column) {
        m_pGrid->SetItemMark(row, column, 1);
        m_pGrid->SetItemColorIndex(row, column, kSelectedPalette);
    }
}

// Besides moving the marks, this is where a finished drag or sort is stored, because the new row
// order can be read by now.
void CMarketWatch::OnGridSelChange(int row, int previous, int flag) {
    MarkContractColumns(row, previous);
    if (row != m_nContextRow) HideDescriptorPopup();
    // A sort turns selection off, and the next selection change of another kind turns it on again.
    m_pGrid->EnableSelection(flag == kSortedSelection ? 0 : 1);
    const int market = SettingsMarket();
    if (m_nDraggedRow >= 0) {
        const int first = m_nDraggedRow;
        // Cleared before the save, so a nested selection change would not store the same drag
        // again. A row dragged from position 7 to 3 is saved as 7 to 3, so the first position can
        // be the larger one.
        m_nDraggedRow = -1;
        SaveRows(first, m_pGrid->GetRowDisplayIndex(row), m_nWatchNumber, 0, 0, 0, 0, market);
    }
    // A sort can move every row, hence the save of all positions. The sort flag without a
    // preceding header click saves nothing.
    if (m_nHeaderColumn >= 0 && flag == kSortedSelection) {
        m_nHeaderColumn = -1;
        SaveRows(0, m_pGrid->GetRowCount() - 1, m_nWatchNumber, 0, 0, 0, 0, market);
    }
    // The grid is asked for its selection, since the notified row may not be it; -1 leaves the
    // published contract alone.
    RefreshSelectedContract(m_pGrid->GetSelectedRow());
}

// ---- keys ----

LRESULT CMarketWatch::OnGridKeyDown(int row, UINT key) {
    switch (key) {
    case VK_RIGHT:
    case VK_LEFT:
        if (CtrlHeld()) SelectAdjacentFramePane(key == VK_RIGHT ? 1 : -1, 1);
        return 1;
    case VK_NEXT:
    case VK_PRIOR:
        // The active view is offered the paging key first. If something answers, 0 keeps the grid
        // from paging as well.
        if (CUtility::NotifyActiveView(key, reinterpret_cast<LPARAM>(GetSafeHwnd())) != nullptr) return 0;
        if (key == VK_PRIOR) m_pGrid->ClearBlock();
        if (row >= 0 && row < m_pGrid->GetRowCount())
            for (int column = 0; column < kPagedMarkColumns; ++column) m_pGrid->SetItemMark(row, column, 0);
        return 1;
    case VK_UP:
    case VK_DOWN:
        gApp.m_bReturnFocus = 1;
        return 1;
    case VK_ESCAPE:
        // Remembered for OnGridKeyUp, which acts on the focus list only if the press also arrived
        // here.
        m_bEscapePressed = true;
        return 1;
    default: return 1;
    }
}

LRESULT CMarketWatch::OnGridKeyUp(int row, UINT key) {
    const int count = m_pGrid->GetRowCount();
    const bool valid = row >= 0 && row < count;
    switch (key) {
    case VK_RETURN:
        // Enter adds rows only on the last row in display order, which after moves and sorts need
        // not have the highest row number.
        if (valid && m_pGrid->GetRowDisplayIndex(row) == count - 1) {
            if (m_pGrid->GetRowDisplayIndex(row) > kLastGrowingPosition) AfxMessageBox(kCannotAddRows, MB_OK);
            else GrowRows();
        }
        return 1;
    case VK_ESCAPE:
        HideDescriptorPopup();
        m_pGrid->ClearBlock();
        // A release without its press here is the tail of an Escape another window took: it also
        // uses up the hiding view's guard against it.
        if (m_bEscapePressed) OnEscapeKeyUp();
        else gApp.m_bHeadFrame = 0;
        m_bEscapePressed = false;
        return 1;
    case VK_SPACE: {
        const int kind = GetRowKind(row);
        // Spread, asset and pair rows are not refreshed by Space. An empty row passes this test,
        // but PrimeOrRequestRow returns at once for token 0.
        if (valid && kind != kSpreadKind && kind != kAssetKind && kind != kPairKind) {
            const int32_t token = GetRowToken(row);
            PrimeOrRequestRow(row, token, token > kLastCmToken ? 1 : 0, 1, 1, 0);
        }
        return 1;
    }
    case VK_END:
    case VK_HOME:
        if (CUtility::NotifyActiveView(key, reinterpret_cast<LPARAM>(GetSafeHwnd())) != nullptr) return 0;
        SelectEdgeRow(key == VK_END);
        return 1;
    case VK_INSERT:
        if (valid) InsertRowBefore(row);
        return 1;
    case VK_DELETE:
        // Delete without Shift does nothing.
        if (valid && ShiftHeld()) DeleteRowToEnd(row);
        return 1;
    case VK_APPS:
        // The menu key has no clicked row, so the selected one becomes the context row.
        m_nContextRow = m_pGrid->GetSelectedRow();
        m_nShownWatchNumber = m_nWatchNumber;
        ShowContextMenu();
        return 0;
    case VK_MULTIPLY:
        if (valid) {
            // The row is emptied where it stands, so one position is saved; DeleteRowToEnd, by
            // contrast, shifts the rows behind it.
            const int position = m_pGrid->GetRowDisplayIndex(row);
            ClearRow(row);
            SaveRows(position, position, m_nWatchNumber, 0, 0, 0, 0, SettingsMarket());
        }
        RefreshSelectedContract(m_pGrid->GetSelectedRow());
        return 1;
    default:
        // With Ctrl held the key is not taken as typed text, so a shortcut does not move the
        // selection.
        if (!CtrlHeld()) m_pGrid->FindRowByTyping(key, kColSymbol);
        return 1;
    }
}

// Walks the display order from the chosen end and skips empty rows. With ten rows and the last two
// empty, End tests positions 9 and 8 and selects 7. If no row holds a contract, the selection
// stays.
void CMarketWatch::SelectEdgeRow(bool last) {
    const int count = m_pGrid->GetRowCount();
    for (int i = 0; i < count; ++i) {
        const int row = RowAtPosition(last ? count - 1 - i : i);
        if (GetRowToken(row) == 0) continue;
        if (row != m_pGrid->GetSelectedRow()) m_pGrid->SelectRow(row, 1);
        return;
    }
}

void CMarketWatch::InsertRowBefore(int row) {
    const int kind = GetRowKind(row);
    if (kind == kSpreadKind || kind == kPairKind) return;
    const int count = m_pGrid->GetRowCount();
    const bool lastHolds = GetRowToken(RowAtPosition(count - 1)) != 0;
    // The limit matters only when the last row is occupied, as an empty last row can be used
    // without growing the grid.
    if (count > kLastGrowingPosition && lastHolds) {
        AfxMessageBox(kCannotAddMoreRows, MB_OK);
        return;
    }
    if (lastHolds) GrowRows();
    // The row count is read again because GrowRows may just have changed it.
    const int empty = RowAtPosition(m_pGrid->GetRowCount() - 1);
    // The empty last row takes the place of the given row. In a grid of 20, inserting at position
    // 4 moves the row at position 19 to 4, and the old row 4 follows at 5.
    m_pGrid->MoveRow(empty, m_pGrid->GetRowDisplayIndex(row));
    m_pGrid->SelectRow(empty, 1);
    BeginEntryFromNextRow(empty);
}

void CMarketWatch::DeleteRowToEnd(int row) {
    // Read before the move, because afterwards the row's display position is the last one.
    const int position = m_pGrid->GetRowDisplayIndex(row);
    const int count = m_pGrid->GetRowCount();
    ClearRow(row);
    m_pGrid->MoveRow(row, count - 1);
    // All rows behind the deleted one move up, so the whole tail is saved: deleting position 4 of
    // 20 saves 4 to 19 and then selects position 3. Deleting position 0 selects the row that took
    // its place.
    SaveRows(position, count - 1, m_nWatchNumber, 0, 0, 0, 0, SettingsMarket());
    m_pGrid->SelectRow(RowAtPosition(std::max(0, position - 1)), 1);
}

// Each Escape handles at most the last entry of the focus list, so several entries need several
// presses.
void CMarketWatch::OnEscapeKeyUp() {
    auto& list = gApp.m_FocusList;
    if (list.empty()) return;
    // The guard uses up one Escape and leaves the list untouched.
    if (gApp.m_bHeadFrame) {
        gApp.m_bHeadFrame = 0;
        return;
    }
    // A handle that no longer leads to a visible child frame is dropped, and this Escape does
    // nothing more.
    auto* head = dynamic_cast<CMDIChild*>(CWidgetWnd::FromHandle(list.back()));
    if (head == nullptr || !head->IsWindowVisible()) {
        list.pop_back();
        return;
    }
    // Such an entry is used up by this Escape. Its view is notified unless the frame is this
    // watch's own.
    if (head->GetFocusOnShow() == 1) {
        list.pop_back();
        if (list.empty()) gApp.m_bReturnFocus = 1;
        if (head != Frame() && head->GetView() != nullptr)
            CUtility::SendGridNotify(head->GetView(), reinterpret_cast<LPARAM>(GetSafeHwnd()));
        return;
    }
    // Other frames stay on the list, so the next Escape finds the same entry again.
    if (head->GetView() != nullptr) CUtility::SendGridNotify(head->GetView(), reinterpret_cast<LPARAM>(GetSafeHwnd()));
    gApp.m_bHeadFrame = 0;
}
