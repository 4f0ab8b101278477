// The asset window's shape: its context menu and display commands, the rows shown, rotation,
// scrolling, the grid's notifications, Escape, the order keys, the frame's standard state, the
// theme's view state and the user's "IndexWindow-%d" layout value.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QCursor>

#include "controls/gridctrl.h"
#include "inquiry/depthviewstate.h"
#include "inquiry/assetwindow.h"
#include "orderentry/otinitiator.h"
#include "platform/commondlg.h"
#include "platform/controls.h"
#include "platform/keys.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/sysmetrics.h"
#include "printing/reportoutput.h"
#include "session/appregistry.h"
#include "session/windowtypes.h"
#include "winbase/app.h"
#include "winbase/layoutblock.h"
#include "winbase/mdichild.h"

namespace {

// Pixels added to or taken from the frame and grid for each row shown or hidden, before any grid
// line width is added.
constexpr int kAssetRowStep = 16;
// The most rows the full display grows to. Past this the frame keeps its height and the scroll bar
// takes over.
constexpr int kAssetCountedRows = 20;
// The last display position a row command can name: kCmdRowFirst + 99 is kCmdRowLast. It also caps
// the row counts used below.
constexpr int kAssetRowReach = 99;
// Written into nRequester of an order request, so the request carries this window's number and not
// the market watch's.
constexpr int16_t kAssetOrderSource = 19;
// Widths a column comes back with from the menu, and from the grid's own column menu.
constexpr int kAssetMenuWidths[CAssetWindow::kColumnCount] = {80, 150, 90, 90, 80, 80};
// Differs from the menu's table in column 4 alone: 90 here, 80 there.
constexpr int kAssetShownWidths[CAssetWindow::kColumnCount] = {80, 150, 90, 90, 90, 80};
// Fields 0 to 6 are frame, caption, title, mode, header, columns and grid lines; 7 to 10 are
// widths, 11 to 15 row heights, and 16 to 18 the grid and the two buttons. SettingsText and
// ApplySettingsText must keep the same order.
constexpr int kAssetLayoutFields = 19;

// Gives "left,top,right,bottom", for example "560,18,797,38", the form AssetParseRect reads back.
std::string AssetRectText(const RECT& r) {
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", static_cast<int>(r.left), static_cast<int>(r.top),
                  static_cast<int>(r.right), static_cast<int>(r.bottom));
    return text;
}

// A whole decimal number, nothing else.
bool AssetParseInt(const std::string& text, int& out) {
    // strtol turns an empty text into 0 with nothing left over, so without this test a missing
    // number would pass as 0.
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The end pointer must sit on the terminator, so "12x" and "12 " fail; strtol itself skips
    // leading blanks, so " 12" passes. The bounds keep the value well inside int before the cast.
    if (errno != 0 || end == nullptr || *end != '\0' || v < -100000 || v > 100000) return false;
    out = static_cast<int>(v);
    return true;
}

// Exactly four numbers: the last piece runs to the end of the text, so for "1,2,3,4,5" it is "4,5"
// and fails. The output is written only once all four have parsed.
bool AssetParseRect(const std::string& text, RECT& out) {
    std::array<int, 4> v{};
    size_t from = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const size_t comma = i + 1 < v.size() ? text.find(',', from) : text.size();
        if (comma == std::string::npos || !AssetParseInt(text.substr(from, comma - from), v[i])) return false;
        from = comma + 1;
    }
    out = RECT{v[0], v[1], v[2], v[3]};
    return true;
}

// "%d:%d" pairs joined by ",".
bool AssetIsLayoutText(const std::string& text) {
    // Checks the characters only, not that the pairs are well formed; the text then goes to the
    // grid's SetColumnLayout as it is.
    return !text.empty() && text.find_first_not_of("0123456789:,-") == std::string::npos;
}

// The nineteen fields of a layout value, each ended by "|"; false when there are fewer.
bool AssetLayoutFields(const std::string& text, std::array<std::string, kAssetLayoutFields>& out) {
    // Splits at each bar in turn. A field without its closing bar fails the whole value, and text
    // after the nineteenth bar is ignored. On failure the fields already found stay in the array.
    size_t from = 0;
    for (std::string& field : out) {
        const size_t bar = text.find('|', from);
        if (bar == std::string::npos) return false;
        field = text.substr(from, bar - from);
        from = bar + 1;
    }
    return true;
}


}  // namespace

// ---- geometry ----

RECT CAssetWindow::FrameRect() const {
    // Without a frame the result is a zero rectangle. Otherwise the screen rectangle is turned
    // into the parent's coordinates, the ones MoveFrame needs, so callers can read it, shift an
    // edge and pass it back.
    RECT r{};
    CMDIChild* frame = GetFrame();
    if (frame == nullptr) return r;
    frame->GetWindowRect(&r);
    if (CWidgetWnd* parent = frame->GetParent()) parent->ScreenToClient(&r);
    return r;
}

RECT CAssetWindow::GridRect() const {
    RECT r{};
    if (!m_pGrid) return r;
    m_pGrid->GetWindowRect(&r);
    // ScreenToClient is not const, though it changes nothing but the rectangle here; the cast lets
    // SettingsText stay const.
    const_cast<CAssetWindow*>(this)->ScreenToClient(&r);
    return r;
}

void CAssetWindow::MoveFrame(const RECT& r) {
    if (CMDIChild* frame = GetFrame()) frame->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// Takes view coordinates, as GridRect gives them. Changes to the grid's height go through here so
// that the scroll bar follows.
void CAssetWindow::MoveGrid(const RECT& r) {
    if (m_pGrid) m_pGrid->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top);
    // The bar runs beside the grid, as tall as it.
    if (m_pScrollBar) {
        RECT bar{};
        m_pScrollBar->GetWindowRect(&bar);
        ScreenToClient(&bar);
        // The bar keeps its left edge and width and takes only the grid's top and height. The
        // height is held at 1 or more when the grid has shrunk to nothing.
        m_pScrollBar->MoveWindow(bar.left, r.top, bar.right - bar.left, std::max<LONG>(1, r.bottom - r.top));
    }
}

// Turns a display position into the grid's row number. The two differ once rows have been rotated
// or moved, and heights and texts are asked for by row number.
int CAssetWindow::RowAt(int position) const {
    const std::vector<int>& order = m_pGrid->GetRowOrderArray();
    return position >= 0 && position < static_cast<int>(order.size()) ? order[static_cast<size_t>(position)] : -1;
}

// A height of -1 marks a hidden row. The count covers the whole grid, while CountedVisibleRows
// stops at the first m_nAssetCount positions.
int CAssetWindow::VisibleRows() const {
    int v = 0;
    for (int r = 0; r < m_pGrid->GetRowCount(); ++r) v += m_pGrid->GetRowHeight(r) != -1 ? 1 : 0;
    return v;
}

int CAssetWindow::CountedVisibleRows() const {
    int visible = 0, hidden = 0;
    for (int p = 0; p < std::min<int>(m_nAssetCount, m_pGrid->GetRowCount()); ++p)
        (m_pGrid->GetRowHeight(RowAt(p)) != -1 ? visible : hidden) += 1;
    // Up to 20 visible rows are returned as counted. Above that the hidden ones come off 20: 25
    // assets with 3 hidden give 22 visible, so 20 - 3 = 17. With many hidden the result can fall
    // below zero, so SwitchDisplayMode clamps it.
    return visible > kAssetCountedRows ? kAssetCountedRows - hidden : visible;
}

// Only the value 1 draws lines, in both directions. ScrollStep reads the same field, so a change
// here also changes the scroll step between 16 and 17.
void CAssetWindow::SetGridLines(int32_t on) {
    m_nGridLines = on;
    m_pGrid->SetHorzGridLines(on == 1 ? 1 : 0);
    m_pGrid->SetVertGridLines(on == 1 ? 1 : 0);
}

// Reads m_nShortDisplay, so a caller sets the mode first. The grid's controls must already have
// been created.
void CAssetWindow::ShowModeControls() {
    const bool shortDisplay = m_nShortDisplay == 1;
    m_pUpButton->ShowWindow(shortDisplay ? SW_SHOW : SW_HIDE);
    m_pDownButton->ShowWindow(shortDisplay ? SW_SHOW : SW_HIDE);
    m_pScrollBar->ShowWindow(shortDisplay ? SW_HIDE : SW_SHOW);
}

// ---- menu and commands ----

bool CAssetWindow::HandlesCommand(UINT id) const {
    return (id >= kCmdPriceFont && id <= kCmdRowLast) || id == kRotateUpId || id == kRotateDownId;
}

BOOL CAssetWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    // Without a grid there is nothing to act on, and the handlers below use it unchecked.
    if (!m_pGrid) return CMDIChildView::OnCommand(wParam, lParam);
    if (id == kRotateUpId || id == kRotateDownId) {
        if (HIWORD(wParam) != BN_CLICKED) return TRUE;
        id == kRotateUpId ? OnRotateUp() : OnRotateDown();
        return TRUE;
    }
    // An lParam of 0 marks a menu command; a control's notification carries its window handle
    // there.
    if (lParam == 0 && id >= kCmdPriceFont && id <= kCmdChangePercent) {
        OnDisplayCommand(id);
        return TRUE;
    }
    if (lParam == 0 && id >= kCmdRowFirst && id <= kCmdRowLast) {
        OnRowsVisibleCommand(static_cast<int>(id - kCmdRowFirst));
        return TRUE;
    }
    return CMDIChildView::OnCommand(wParam, lParam);
}

void CAssetWindow::OnRButtonDown(UINT flags, CPoint point) {
    // On the view itself the menu needs Ctrl. A right click on the grid arrives as GN_RBUTTONDOWN
    // and opens it without.
    if (flags & MK_CONTROL) ShowContextMenu();
    CMDIChildView::OnRButtonDown(flags, point);
}

void CAssetWindow::ShowContextMenu() {
    if (!m_pGrid) return;
    // The items that shape rows, columns, header and lines are greyed in short display, matching
    // the handlers, which ignore those commands then.
    const UINT greyed = m_nShortDisplay == 1 ? MF_GRAYED : 0;
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, kCmdDisplayMode, m_nShortDisplay == 1 ? "&Full Asset Display" : "&Short Asset Display");
    menu.AppendMenu(MF_SEPARATOR, 0, "");
    CMenu columns;
    columns.CreatePopupMenu();
    const struct {
        UINT id;
        int column;
        const char* text;
    } items[] = {{kCmdAssetName, 0, "Asset &Name"}, {kCmdBid, 1, "Bid &Value"},        {kCmdAsk, 2, "A&sk Value"},
                 {kCmdSpot, 3, "&Spot Value"},      {kCmdChange, 4, "&Price Change"}, {kCmdChangePercent, 5, "% &Price Change"}};
    // A column counts as shown when its width is not 0, the same test ToggleColumnCommand uses to
    // choose its direction.
    for (const auto& item : items)
        columns.AppendMenu(MF_STRING | greyed | (m_pGrid->GetColumnWidth(item.column) != 0 ? MF_CHECKED : 0), item.id,
                           item.text);
    menu.AppendMenu(MF_POPUP | greyed, reinterpret_cast<UINT_PTR>(&columns), "&Columns Visible");
    CMenu rows;
    rows.CreatePopupMenu();
    // Listed by display position, not row number: the command is kCmdRowFirst plus the position,
    // and OnRowsVisibleCommand maps it back through RowAt. The third row of the display is command
    // 66, whichever asset stands there.
    for (int p = 0; p < m_pGrid->GetRowCount(); ++p) {
        const int r = RowAt(p);
        rows.AppendMenu(MF_STRING | greyed | (m_pGrid->GetRowHeight(r) != -1 ? MF_CHECKED : 0),
                        kCmdRowFirst + static_cast<UINT>(p), m_pGrid->GetItemText(r, 0));
    }
    // Both submenus are passed by address, so they are locals of this method and outlive the
    // TrackPopupMenu call.
    menu.AppendMenu(MF_POPUP | greyed, reinterpret_cast<UINT_PTR>(&rows), "&Rows Visible");
    menu.AppendMenu(MF_STRING | greyed, kCmdGridLines, m_nGridLines == 1 ? "Hide &Grid Lines" : "Show &Grid Lines");
    menu.AppendMenu(MF_STRING | greyed, kCmdHeader, m_pGrid->IsHeaderVisible() ? "Hide &Header" : "Show &Header");
    menu.AppendMenu(MF_STRING, kCmdCaption, HasFrameCaption() ? "Hide &Caption" : "Show &Caption");
    // The font flag belongs to the session; without one the menu offers the enlarged font.
    const bool enlarged = SessionExists() && gApp.m_bAssetWindowPriceFont == 1;
    menu.AppendMenu(MF_STRING, kCmdPriceFont,
                    enlarged ? "Switch to Normal Price Precision Font" : "Switch to Enlarged Price Precision Font");
    menu.AppendMenu(MF_SEPARATOR, 0, "");
    menu.AppendMenu(MF_STRING, kCmdConfig, "System Config&uration");
    menu.AppendMenu(MF_STRING, kCmdExport, "&Export");
    menu.AppendMenu(MF_STRING, kCmdCopy, "&Copy");
    const QPoint at = QCursor::pos();
    menu.TrackPopupMenu(TPM_LEFTBUTTON, at.x(), at.y(), this);
}

// Both rectangles are measured before any change. A branch shifts the same edge of each by the
// same amount, so the margin between grid and frame stays as it was.
void CAssetWindow::OnDisplayCommand(UINT id) {
    RECT frame = FrameRect();
    RECT grid = GridRect();
    const bool full = m_nShortDisplay != 1;
    switch (id) {
    case kCmdPriceFont:
        // The flag is set before ApplyPriceFont, which chooses the font by it. Without a session
        // the font is only applied again.
        if (SessionExists()) gApp.m_bAssetWindowPriceFont = gApp.m_bAssetWindowPriceFont == 1 ? 0 : 1;
        ApplyPriceFont();
        m_pGrid->Invalidate();
        break;
    case kCmdBid:
    case kCmdAsk:
    case kCmdSpot:
    case kCmdChange:
    case kCmdChangePercent: {
        // Tested here as well as greyed in the menu, so a command that arrives in short display
        // still changes nothing.
        if (!full) break;
        // Bid, ask and spot follow the name command directly, so 52 - 51 gives column 1 and 54 -
        // 51 column 3. The two change commands were numbered elsewhere and are mapped by hand.
        const int column = id == kCmdChange ? 4 : id == kCmdChangePercent ? 5 : static_cast<int>(id - kCmdAssetName);
        ToggleColumnCommand(column, kAssetMenuWidths[column], frame, grid);
        break;
    }
    case kCmdConfig:
        if (!SessionExists()) break;
        // ShowSystemConfiguration takes no arguments: type, slot and mode are placed in the
        // session before the call.
        gApp.m_nConfigWindowType = WT_INDEX_WINDOW;
        gApp.m_nConfigWindowSlot = CUtility::FindWindowSlot(WT_INDEX_WINDOW, this);
        gApp.m_nConfigMode = 2;
        if (VEVARORADEre* app = AfxGetApp()) app->ShowSystemConfiguration();
        break;
    case kCmdGridLines: {
        if (!full) break;
        // One line's thickness per counted row: with 5 rows and a 1 pixel line the frame and grid
        // change by 5 pixels.
        const int lines = CountedVisibleRows() * m_pGrid->GetHorzLineWidth();
        if (m_nGridLines == 1) {
            frame.bottom -= lines;
            grid.bottom -= lines;
            SetGridLines(0);
        } else {
            SetGridLines(1);
            frame.bottom += lines;
            grid.bottom += lines;
        }
        MoveFrame(frame);
        MoveGrid(grid);
        // The scroll step has just changed between 16 and 17 pixels, so the range must be worked
        // out again.
        SetScrollRange();
        m_pScrollBar->EnableWindow(TRUE);
        break;
    }
    case kCmdExport: ExportGrid(); break;
    case kCmdCopy: CopyGrid(); break;
    case kCmdHeader: {
        if (!full) break;
        // In both branches the header's height is read while the header is shown: before it is
        // hidden, after it is brought back.
        if (m_pGrid->IsHeaderVisible()) {
            const int h = m_pGrid->GetHeaderHeight();
            frame.bottom -= h;
            grid.bottom -= h;
            m_pGrid->ShowHeader(0);
        } else {
            m_pGrid->ShowHeader(1);
            const int h = m_pGrid->GetHeaderHeight();
            frame.bottom += h;
            grid.bottom += h;
        }
        MoveFrame(frame);
        MoveGrid(grid);
        break;
    }
    case kCmdDisplayMode: SwitchDisplayMode(frame, grid); break;
    case kCmdCaption: ToggleCaptionCommand(frame); break;
    default: break;  // 51: the name column is always shown
    }
}

// The frame and grid change by the same width as the column. Showing a hidden bid column sets it
// to 150 and moves both right edges 150 pixels out; hiding it sets 0 and moves them 150 in.
void CAssetWindow::ToggleColumnCommand(int column, int width, RECT& frame, RECT& grid) {
    const int change = m_pGrid->GetColumnWidth(column) != 0 ? -width : width;
    m_pGrid->SetColumnWidth(column, change < 0 ? 0 : width, 1);
    frame.right += change;
    grid.right += change;
    MoveFrame(frame);
    MoveGrid(grid);
}

void CAssetWindow::SwitchDisplayMode(RECT& frame, RECT& grid) {
    // At least one row is assumed, so a board with none visible, or a count below zero, cannot
    // turn the growth into a shrinkage.
    const int n = std::clamp(CountedVisibleRows(), 1, kAssetRowReach);
    const int lines = m_nGridLines == 1 ? n * m_pGrid->GetHorzLineWidth() : 0;
    // The ticker already holds one row, so only the other n - 1 add their 16 pixels, while the
    // lines of all n are added. With 5 rows and 1 pixel lines: 80 - 16 + 5 = 69.
    const int change = kAssetRowStep * n - kAssetRowStep + lines;
    if (m_nShortDisplay == 1) {
        frame.bottom += change;
        grid.bottom += change;
        m_nShortDisplay = 0;
    } else {
        frame.bottom -= change;
        grid.bottom -= change;
        // The grid's right edge may have moved while columns were shown or hidden in full display,
        // which leaves the buttons alone; they are set beside it again before they reappear. The
        // lower one is a pixel taller when lines are drawn.
        m_pUpButton->MoveWindow(grid.right + 1, 1, 17, 8);
        m_pDownButton->MoveWindow(grid.right + 1, 9, 17, m_nGridLines == 1 ? 9 : 8);
        // The ticker has no header, so it is hidden and its height taken off. Going back to full
        // display does not bring it back; the header command does.
        if (m_pGrid->IsHeaderVisible()) {
            const int h = m_pGrid->GetHeaderHeight();
            frame.bottom -= h;
            grid.bottom -= h;
            m_pGrid->ShowHeader(0);
        }
        m_nShortDisplay = 1;
    }
    MoveFrame(frame);
    MoveGrid(grid);
    ShowModeControls();
}

// The rectangle was measured before the toggle, and the closing MoveFrame sets the frame from it,
// so the window's top edge stays put and only the bottom moves. It is a copy; the caller's
// rectangle is untouched.
void CAssetWindow::ToggleCaptionCommand(RECT frame) {
    const int change = GetSystemMetrics(SM_CYCAPTION) + 10;
    if (HasFrameCaption()) {
        ToggleFrameCaption(0);
        frame.bottom -= change;
        m_nCaptionShown = 0;
    } else {
        ToggleFrameCaption(0);
        frame.bottom += change;
        m_nCaptionShown = 1;
    }
    MoveFrame(frame);
}

void CAssetWindow::ExportGrid() {
    // Set before the dialog opens, so a cancelled export has still replaced the dealer's
    // selection.
    m_pGrid->SelectBlock(-1, -1, -1, -1);
    CFileDialog dialog(FALSE, ".csv", "AssetDataExport", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                       "Comma Separated Value Files (*.csv)|*.csv||", this);
    if (dialog.DoModal() != IDOK) return;
    std::string unwritten;
    m_pGrid->ExportSelection(dialog.GetPathName().c_str(), 1, &unwritten);
    // A file that could not be opened leaves its text here: the dealer is told.
    if (!unwritten.empty()) AfxMessageBox(kReportFileOpenText, MB_OK);
}

void CAssetWindow::CopyGrid() {
    m_pGrid->SelectBlock(-1, -1, -1, -1);
    // Repaints at once, so the new selection is on screen before the copy starts.
    m_pGrid->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // The grid does the copying in its own handler for the edit command; SendMessage returns when
    // that is done.
    m_pGrid->SendMessage(WM_COMMAND, ID_EDIT_COPY, 0);
}

// ---- rows ----

void CAssetWindow::OnRowsVisibleCommand(int position) {
    if (m_nShortDisplay == 1 || position > kAssetRowReach) return;
    const int r = RowAt(position);
    if (r < 0) return;
    // Counted before the row changes, so every limit below compares with the old count.
    const int v = VisibleRows();
    const int lineWidth = m_pGrid->GetHorzLineWidth();
    RECT frame = FrameRect();
    RECT grid = GridRect();
    if (m_pGrid->GetRowHeight(r) == -1) {
        m_pGrid->SetRowHeight(r, kAssetRowStep);
        if (v >= kAssetRowReach) return;
        // The frame grows up to the twentieth row: showing a sixth row with a 1 pixel line adds 17
        // pixels. The twenty-first is reached by scrolling and leaves the size alone.
        if (v < kAssetCountedRows) {
            frame.bottom += kAssetRowStep + lineWidth;
            grid.bottom += kAssetRowStep + lineWidth;
            MoveFrame(frame);
            MoveGrid(grid);
        }
        ScrollRangeAfterRowChange(v, true);
        return;
    }
    // The last visible row cannot be hidden.
    if (v <= 1) return;
    RECT client{};
    m_pGrid->GetClientRect(&client);
    // 17 is one row and its line. When the grid shows no more than that, the row is hidden but the
    // frame keeps its size, as there is no further row to take off it.
    if ((client.bottom - client.top - m_pGrid->GetHeaderHeight() <= 17) || v > kAssetRowReach) {
        m_pGrid->SetRowHeight(r, -1);
        return;
    }
    m_pGrid->SetRowHeight(r, -1);
    // With 21 visible the remaining 20 still fill the grid, so it shrinks only from 20 or fewer.
    if (v <= kAssetCountedRows) {
        frame.bottom -= kAssetRowStep + lineWidth;
        grid.bottom -= kAssetRowStep + lineWidth;
        MoveFrame(frame);
        MoveGrid(grid);
    }
    ScrollRangeAfterRowChange(v, false);
    // A hidden row goes to the end of the display order, leaving the shown ones together at the
    // top.
    m_pGrid->MoveRow(r, m_pGrid->GetRowCount() - 1);
}

// v is the number of visible rows before the change, so v + 1 or v - 1 is the count now.
void CAssetWindow::ScrollRangeAfterRowChange(int v, bool shown) {
    const int step = ScrollStep();
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    m_pScrollBar->GetScrollInfo(&info, SIF_ALL);
    if (shown) {
        if (v + 1 > kAssetCountedRows) {
            info.nMin = 0;
            // Twenty rows fit, and OnVScroll refuses a step that would reach the maximum, so the
            // range holds one step more than the rows out of sight. For the twenty-first row v is
            // 20: 17 * 2 = 34 allows exactly one step, from 0 to 17.
            info.nMax = step * (v - 18);
            info.nPage = static_cast<UINT>(step);
            info.nPos = 0;
            m_nScrollPos = 0;
        } else {
            info.nMax += step;
        }
    } else if (v - 1 <= kAssetCountedRows) {
        // Everything fits again: with an empty range OnVScroll has nowhere to move.
        info.nMin = info.nMax = info.nPos = 0;
        info.nPage = 0;
        m_nScrollPos = 0;
    } else {
        info.nMax -= kAssetRowStep;
    }
    // SIF_DISABLENOSCROLL greys the bar when there is nothing to scroll instead of removing it.
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    m_pScrollBar->SetScrollInfo(&info, TRUE);
}

// The last row comes to the top: A, B, C becomes C, A, B. OnRotateDown is the reverse and gives B,
// C, A.
void CAssetWindow::OnRotateUp() {
    const int last = m_pGrid->GetRowCount() - 1;
    if (last <= 0) return;
    m_pGrid->MoveRow(RowAt(last), 0);
}

void CAssetWindow::OnRotateDown() {
    const int last = m_pGrid->GetRowCount() - 1;
    if (last <= 0) return;
    m_pGrid->MoveRow(RowAt(0), last);
}

// ---- notifications, scrolling, Escape and orders ----

BOOL CAssetWindow::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    // Notifications from any other control, or before the grid exists, go to the base class.
    if (hdr == nullptr || !m_pGrid || hdr->hwndFrom != m_pGrid->GetSafeHwnd())
        return CMDIChildView::OnNotify(wParam, lParam, result);
    const auto* note = reinterpret_cast<const GRIDNOTIFY*>(lParam);
    if (result) *result = 1;
    switch (hdr->code) {
    case GN_RBUTTONDOWN: ShowContextMenu(); break;
    case GN_LBUTTONDOWN:
        // The clicked row moves to the top of the board, where the ticker shows it. Numbers
        // outside the grid's rows are ignored.
        if (note->row >= 0 && note->row < m_pGrid->GetRowCount()) m_pGrid->MoveRow(note->row, 0);
        break;
    case GN_KEYDOWN:
        if (static_cast<UINT>(note->extra) == VK_ESCAPE) HideView();
        else if (static_cast<UINT>(note->extra) == VK_UP) OnRotateUp();
        else if (static_cast<UINT>(note->extra) == VK_DOWN) OnRotateDown();
        break;
    // Changes the column's width alone: unlike ToggleColumnCommand it leaves the frame and grid as
    // they are. It works in either display and for the name column too.
    case GN_COLUMNMENU: {
        const int column = note->column;
        if (column >= 0 && column < kColumnCount)
            m_pGrid->SetColumnWidth(column, m_pGrid->GetColumnWidth(column) != 0 ? 0 : kAssetShownWidths[column], 1);
        if (result) *result = 0;
        break;
    }
    default: break;
    }
    return TRUE;
}

void CAssetWindow::OnVScroll(UINT code, UINT, CWidgetWnd* bar) {
    if (!m_pScrollBar || bar != m_pScrollBar.get()) return;
    const int step = ScrollStep();
    int min = 0, max = 0;
    m_pScrollBar->GetScrollRange(&min, &max);
    // The grid's top row and m_nScrollPos move together, one row for each step, so the position is
    // always a whole number of steps from where it was.
    auto move = [&](int rows) {
        m_pGrid->OffsetTopRow(rows);
        m_nScrollPos += rows * step;
    };
    switch (code) {
    case SB_LINEUP:
    // A page moves one row, the same as a line.
    case SB_PAGEUP:
        if (min >= m_nScrollPos) return;
        move(-1);
        m_pScrollBar->SetScrollPos(m_nScrollPos);
        break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
        if (m_nScrollPos + step >= max) return;
        move(1);
        m_pScrollBar->SetScrollPos(m_nScrollPos);
        break;
    // The live thumb position comes from nTrackPos. Each message moves one row at most: with a
    // step of 17, position 0 and the thumb at 51, the grid moves one row and the thumb is set to
    // 17. The next message carries on from there.
    case SB_THUMBTRACK: {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        m_pScrollBar->GetScrollInfo(&info, SIF_TRACKPOS);
        const int thumb = info.nTrackPos;
        if (thumb - m_nScrollPos >= step && m_nScrollPos + step < max) move(1);
        else if (m_nScrollPos - thumb >= step && m_nScrollPos - step >= min) move(-1);
        m_pScrollBar->SetScrollPos(m_nScrollPos);
        break;
    }
    default: return;
    }
    m_pGrid->Invalidate();
}

void CAssetWindow::HideView() {
    // Escape leaves the board shown: the focus goes on to the next window.
    if (SessionExists() && GetFrame() != nullptr) gApp.FocusNextWindow(GetFrame()->GetSafeHwnd());
}

BOOL CAssetWindow::FillOrderRequest(ORDER_ACTION_REQUEST* request) {
    if (request == nullptr || !SessionExists()) return 1;
    // The order is filled from the visible market watch, not from this board. The requester is
    // written afterwards so that it replaces whatever the watch put there. The answer is 1 even
    // when nothing was filled.
    if (auto* watch = dynamic_cast<CMDIChildView*>(CUtility::GetVisibleMarketWatch())) {
        watch->FillOrderRequest(request);
        request->nRequester = kAssetOrderSource;
    }
    return 1;
}

// ---- frame, view state and settings ----

void CAssetWindow::SetFrameState() {
    // The starting shape: a one-row grid with the rotate buttons stacked at its right. The menu
    // widths add up to 570, which fits the grid's 573 pixels.
    m_Layout.rcGrid = RECT{1, 1, 574, 17};
    m_Layout.rcUp = RECT{575, 1, 593, 9};
    m_Layout.rcDown = RECT{575, 9, 593, 17};
    m_Layout.shortDisplay = 1;
    m_Layout.headerVisible = 0;
    m_Layout.gridLines = 1;
    char columns[128];
    std::snprintf(columns, sizeof columns, "%d:%d,%d:%d,%d:%d,%d:%d,%d:%d,%d:%d", 0, kAssetMenuWidths[0], 1,
                  kAssetMenuWidths[1], 2, kAssetMenuWidths[2], 3, kAssetMenuWidths[3], 4, kAssetMenuWidths[4], 5,
                  kAssetMenuWidths[5]);
    m_Layout.columnLayout = columns;
    m_Layout.rowLayout.clear();
    CMDIChild* frame = GetFrame();
    // The layout record is already filled by now, so it can be applied even without a frame.
    if (frame == nullptr) return;
    // The frame's right edge scales with the session's factor while its width stays 600: a factor
    // of 1.25 gives 1000, so the frame runs from 400 to 1000.
    const int w = static_cast<int>(800.0f * (SessionExists() ? gApp.m_fXFactor : 1.0f));
    const RECT rect{w - 600, 72, w, 98};
    if (SessionExists()) gApp.m_rcAssetWindow = rect;
    LAYOUT_BLOCK& layout = frame->Layout();
    layout.rcWindow = rect;
    layout.nMinTrackWidth = 212;
    layout.nMinTrackHeight = 21;
    layout.cMoveRule = 2;
    layout.cSizingRule = 0;
    layout.cZOrderLevel = 55;
    layout.cVisibility = 1;
    layout.cCaptionState = 0;
    layout.cViewFlag = 1;
    layout.cMaxTitle = 20;
    layout.cSelectedTab = 0;
    frame->SetFocusOnShow(2);
    frame->SetWindowText("Asset Window");
}

uint16_t CAssetWindow::GetStateBlock(std::vector<uint8_t>* block) {
    if (block == nullptr || !m_pGrid) return 0;
    m_Layout.headerVisible = m_pGrid->IsHeaderVisible();
    m_Layout.gridLines = m_nGridLines;
    m_Layout.shortDisplay = m_nShortDisplay;
    // The buttons are measured only while they are shown; in full display the record keeps their
    // last places.
    if (m_nShortDisplay == 1) {
        auto place = [this](CWidgetWnd* w) {
            RECT r{};
            w->GetWindowRect(&r);
            ScreenToClient(&r);
            return r;
        };
        m_Layout.rcUp = place(m_pUpButton.get());
        m_Layout.rcDown = place(m_pDownButton.get());
    }
    m_Layout.rcGrid = GridRect();
    m_pGrid->GetColumnLayout(m_Layout.columnLayout);
    m_pGrid->GetRowLayout(m_Layout.rowLayout);
    m_Layout.title = GetTitle();
    std::vector<uint8_t> out(kViewStateHead, 0);
    // Fifteen 32-bit numbers make the 60 bytes of kViewStateHead. ApplyThemeState reads them by
    // index, so the order here must match it.
    const int32_t head[15] = {m_Layout.rcGrid.left, m_Layout.rcGrid.top,   m_Layout.rcGrid.right,  m_Layout.rcGrid.bottom,
                              m_Layout.rcUp.left,   m_Layout.rcUp.top,     m_Layout.rcUp.right,    m_Layout.rcUp.bottom,
                              m_Layout.rcDown.left, m_Layout.rcDown.top,   m_Layout.rcDown.right,  m_Layout.rcDown.bottom,
                              m_Layout.shortDisplay, m_Layout.headerVisible, m_Layout.gridLines};
    std::memcpy(out.data(), head, sizeof head);
    // Each text ends with a zero byte, which is how the reader finds where the next begins.
    // Columns, rows, title: the order is fixed.
    for (const std::string* t : {&m_Layout.columnLayout, &m_Layout.rowLayout, &m_Layout.title}) {
        out.insert(out.end(), t->begin(), t->end());
        out.push_back(0);
    }
    *block = std::move(out);
    return static_cast<uint16_t>(block->size());
}

void CAssetWindow::ApplyThemeState(const uint8_t* data, size_t size) {
    // With no data the record is applied as it stands, for example as SetFrameState left it.
    if (data != nullptr) {
        // A block cut short, or a text that runs past its end, changes nothing.
        std::array<std::string, 3> texts;
        if (size < kViewStateHead || !UnpackViewTexts(data, size, kViewStateHead, texts)) {
            CUtility::LogApplicationError("Asset window: a damaged view state of " + std::to_string(size) +
                                          " bytes was not applied");
            // The base class still gets its call, with no data in place of the damaged block.
            CMDIChildView::ApplyThemeState(nullptr, 0);
            return;
        }
        int32_t head[15];
        // Copied out because the block is plain bytes and need not be aligned for 32-bit reads.
        std::memcpy(head, data, sizeof head);
        m_Layout.rcGrid = RECT{head[0], head[1], head[2], head[3]};
        m_Layout.rcUp = RECT{head[4], head[5], head[6], head[7]};
        m_Layout.rcDown = RECT{head[8], head[9], head[10], head[11]};
        m_Layout.shortDisplay = head[12];
        m_Layout.headerVisible = head[13];
        m_Layout.gridLines = head[14];
        m_Layout.columnLayout = texts[0];
        m_Layout.rowLayout = texts[1];
        m_Layout.title = texts[2];
    }
    ApplyLayoutRecord();
    CMDIChildView::ApplyThemeState(data, size);
}

void CAssetWindow::ApplyLayoutRecord() {
    if (!m_pGrid) return;
    auto place = [](CWidgetWnd* w, const RECT& r) { w->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top); };
    place(m_pUpButton.get(), m_Layout.rcUp);
    place(m_pDownButton.get(), m_Layout.rcDown);
    MoveGrid(m_Layout.rcGrid);
    SetTitle(m_Layout.title);
    // Set before ShowModeControls, which goes by it. Any stored value but 1 means full display.
    m_nShortDisplay = static_cast<int16_t>(m_Layout.shortDisplay == 1 ? 1 : 0);
    ShowModeControls();
    SetGridLines(m_Layout.gridLines == 1 ? 1 : 0);
    m_pGrid->ShowHeader(m_Layout.headerVisible == 1 ? 1 : 0);
    m_pGrid->SetColumnLayout(m_Layout.columnLayout);
    m_pGrid->SetRowLayout(m_Layout.rowLayout);
}

std::string CAssetWindow::SettingsText() const {
    if (!m_pGrid) return {};
    const RECT frame = FrameRect();
    std::string title;
    if (GetFrame() != nullptr) GetFrame()->GetWindowText(title);
    // An empty title field would make ApplySettingsText refuse the whole value, so a blank stands
    // in for it and is turned back into an empty title on loading.
    if (title.empty()) title = " ";
    std::string columns;
    m_pGrid->GetColumnLayout(columns);
    std::string text = AssetRectText(frame) + "|" + std::to_string(m_nCaptionShown) + "|" + title + "|" +
                       std::to_string(m_nShortDisplay) + "|" + std::to_string(m_pGrid->IsHeaderVisible()) + "|" +
                       columns + "|" + std::to_string(m_nGridLines) + "|";
    // Only the first four columns have a width field; the other two are covered by the column
    // layout text alone.
    for (int c = 0; c < 4; ++c) text += std::to_string(m_pGrid->GetColumnWidth(c)) + "|";
    for (int r : {0, 2, 3, 4, 5}) text += std::to_string(m_pGrid->GetRowHeight(r)) + "|";
    text += AssetRectText(GridRect()) + "|";
    auto buttonText = [&](CWidgetWnd* w) {
        RECT r{};
        // In full display the buttons are hidden and their fields are written as "0,0,0,0";
        // loading does not read those into place.
        if (m_nShortDisplay == 1) {
            w->GetWindowRect(&r);
            const_cast<CAssetWindow*>(this)->ScreenToClient(&r);
        }
        return AssetRectText(r) + "|";
    };
    return text + buttonText(m_pUpButton.get()) + buttonText(m_pDownButton.get());
}

BOOL CAssetWindow::SaveSettings() {
    // Without a slot the value is saved under 0, while LoadSettings gives up when the window has
    // none.
    const int slot = SessionExists() ? CUtility::FindWindowSlot(WT_INDEX_WINDOW, this) : -1;
    return StoreDepthSettings("IndexWindow-" + std::to_string(slot < 0 ? 0 : slot), SettingsText());
}

BOOL CAssetWindow::LoadSettings(int) {
    if (!SessionExists() || !m_pGrid) return 0;
    const int slot = CUtility::FindWindowSlot(WT_INDEX_WINDOW, this);
    if (slot < 0) return 0;
    const std::string name = "IndexWindow-" + std::to_string(slot);
    CAppRegistry registry;
    std::string value;
    // No stored value is not a failure: the board keeps its present shape.
    if (!registry.ReadCurrentUserValue(name.c_str(), value)) return 1;
    // A blank value is replaced by the default text, which is also written back, so the next load
    // finds a full value.
    if (value.empty() || value == " ") {
        value = kDefaultLayoutText;
        registry.WriteCurrentUserValue(name.c_str(), value.c_str());
    }
    if (!ApplySettingsText(value))
        CUtility::LogApplicationError("Asset window: the stored layout \"" + name + "\" does not parse; not applied");
    return 1;
}

bool CAssetWindow::ApplySettingsText(const std::string& text) {
    std::array<std::string, kAssetLayoutFields> f;
    if (!AssetLayoutFields(text, f)) return false;
    // Every field is read before anything moves: a value that does not parse leaves the board as it is.
    RECT frame{}, grid{}, up{}, down{};
    int caption = 0, shortDisplay = 0, header = 0, lines = 0;
    std::array<int, 4> widths{};
    std::array<int, 5> heights{};
    // Each test runs only if those before it passed, and the two loops below stop at the first bad
    // number.
    bool ok = AssetParseRect(f[0], frame) && AssetParseInt(f[1], caption) && AssetParseInt(f[3], shortDisplay) &&
              AssetParseInt(f[4], header) && AssetIsLayoutText(f[5]) && AssetParseInt(f[6], lines) && AssetParseRect(f[16], grid) &&
              AssetParseRect(f[17], up) && AssetParseRect(f[18], down) && !f[2].empty();
    for (size_t i = 0; ok && i < widths.size(); ++i) ok = AssetParseInt(f[7 + i], widths[i]);
    for (size_t i = 0; ok && i < heights.size(); ++i) ok = AssetParseInt(f[11 + i], heights[i]);
    if (!ok) return false;

    MoveFrame(frame);
    if (caption == 1 && !HasFrameCaption()) {
        const int cap = GetSystemMetrics(SM_CYCAPTION);
        const int dx = GetSystemMetrics(SM_CXDLGFRAME), dy = GetSystemMetrics(SM_CYDLGFRAME);
        // A passing move: once the caption is on, MoveFrame(frame) puts the window on the stored
        // rectangle.
        MoveFrame(RECT{frame.left - dy, frame.top - cap - dx, frame.right - 2 * dy, frame.bottom - cap - 2 * dx});
        m_nCaptionShown = 1;
        ToggleFrameCaption(0);
        MoveFrame(frame);
    }
    if (GetFrame() != nullptr) GetFrame()->SetWindowText(f[2] == " " ? "" : f[2]);
    // Any value but 0 means short display here, whereas the theme's record needs exactly 1.
    m_nShortDisplay = static_cast<int16_t>(shortDisplay != 0 ? 1 : 0);
    m_pGrid->ShowHeader(header == 1 ? 1 : 0);
    m_pGrid->SetColumnLayout(f[5]);
    SetGridLines(lines);
    // The widths only hide columns: a 0 hides one, and any other number is left to the column
    // layout applied just above.
    for (int c = 0; c < 4; ++c)
        if (widths[static_cast<size_t>(c)] == 0) m_pGrid->SetColumnWidth(c, 0, 1);
    // Row 1 is not stored: it stays shown whatever the value says.
    const int rows[5] = {0, 2, 3, 4, 5};
    // Likewise only -1 acts, hiding the row; the 15s of the default text change nothing.
    for (size_t i = 0; i < heights.size(); ++i)
        if (heights[i] == -1) m_pGrid->SetRowHeight(rows[i], -1);
    // Done after the header, columns and rows, so the stored rectangle has the last word on the
    // grid's size.
    MoveGrid(grid);
    if (m_nShortDisplay == 1) {
        m_pUpButton->MoveWindow(up.left, up.top, up.right - up.left, up.bottom - up.top);
        m_pDownButton->MoveWindow(down.left, down.top, down.right - down.left, down.bottom - down.top);
    }
    ShowModeControls();
    return true;
}
