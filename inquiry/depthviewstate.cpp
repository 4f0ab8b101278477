/*
 * Serves views that show market depth as a buy and a sell ladder: it takes host answers, saves and
 * restores layouts, moves the selection by key and mouse, and builds the context menu. Except for
 * the command routing at the end, these are free functions working on the views, grids and menus
 * passed to them. An answer returned by TakeDepthAnswer is still locked, and its caller must
 * release it. Layouts are gathered by LadderViewBlock, then packed into bytes or written as text
 * fields. TrackLadderMenu has to come last when a menu is built, since it shows and destroys it.
 */
#include "inquiry/depthviewstate.h"

#include <cstdio>
#include <cstring>

#include <QCursor>

#include "controls/gridctrl.h"
#include "controls/windowgrid.h"
#include "inquiry/ladderview.h"
#include "core/utility.h"
#include "platform/dc.h"
#include "platform/keys.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "printing/printview.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/layoutblock.h"
#include "winbase/mdichild.h"
#include "winbase/mdichildview.h"

// Returns the locked message with header filled, or null once the message has been released. The
// caller therefore releases it only after a non-null result. An error is shown to the user only if
// this view asked for the data.
const uint8_t* TakeDepthAnswer(CMDIChildView& view, WPARAM wParam, LPARAM lParam, HOST_MSG_HEADER& header,
                               bool askedByView) {
    const void* data = nullptr;
    const size_t length = HIWORD(wParam);
    const int market = static_cast<int>(wParam & 0xFF);
    // An answer for a hidden frame is dropped just like one that cannot be locked or is shorter
    // than its header.
    if (!gApp.m_Utility.LockMessage(lParam, &data, 1) || data == nullptr || !view.IsFrameVisible() ||
        length < sizeof(HOST_MSG_HEADER)) {
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return nullptr;
    }
    const auto* msg = static_cast<const uint8_t*>(data);
    std::memcpy(&header, msg, sizeof header);
    if (header.nErrorCode != 0) {
        if (!askedByView) {
            gApp.m_Utility.ReleaseMessage(lParam, 1);
            return nullptr;
        }
        // The text is copied out first and the message released before the box opens, so it is not
        // held while the user reads.
        std::string text;
        CUtility::GetHostErrorTextString(msg, text, market == 1 ? 1 : 0, TRUE, length);
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        MessageBox(view.GetSafeHwnd(), text, "ZORT-CO", MB_OK | MB_ICONWARNING);
        return nullptr;
    }
    return msg;
}

// Code 27 hides the view, codes 33 to 36 leave the selection alone, and other codes clear it in
// both ladders. A null header does nothing.
void LadderControlNotify(CMDIChildView& view, const NMHDR* hdr, CGridCtrl& buy, CGridCtrl& sell) {
    if (hdr != nullptr && hdr->code == 27) {
        view.HideView();
    } else if (hdr != nullptr && !(hdr->code >= 33 && hdr->code <= 36)) {
        if (view.GetFrame()) view.GetFrame()->SetFocusOnShow(2);
        buy.SelectRow(-1, 0, -1, -1);
        sell.SelectRow(-1, 0, -1, -1);
    }
}

void LadderAfterRightClick(CMDIChildView& view, CGridCtrl& buy, CGridCtrl& sell) {
    buy.SelectRow(-1, 0, -1, -1);
    sell.SelectRow(-1, 0, -1, -1);
    if (view.GetFrame()) view.GetFrame()->SetFocusOnShow(2);
    view.SetFocus();
}

// Writes the flags as raw bytes and then the three texts, each closed by a zero. The texts "a", ""
// and "b" add five bytes. A zero inside a text would end it early when it is read back.
std::vector<uint8_t> PackDepthViewBlock(const DEPTH_VIEW_BLOCK& block) {
    std::vector<uint8_t> out(sizeof block.flags);
    std::memcpy(out.data(), block.flags.data(), sizeof block.flags);
    for (const std::string& t : block.texts) {
        out.insert(out.end(), t.begin(), t.end());
        out.push_back(0);
    }
    return out;
}

// Reads three zero-terminated texts from offset at. The caller's texts change only when all three
// are complete; bytes after the third are ignored.
bool UnpackViewTexts(const uint8_t* data, size_t size, size_t at, std::array<std::string, 3>& texts) {
    if (data == nullptr) return false;
    std::array<std::string, 3> read;
    size_t pos = at;
    for (std::string& t : read) {
        // The search is limited to the bytes left, so a text whose closing zero is missing fails
        // instead of being read past the end.
        const void* nul = pos < size ? std::memchr(data + pos, 0, size - pos) : nullptr;
        if (nul == nullptr) return false;
        const size_t n = static_cast<size_t>(static_cast<const uint8_t*>(nul) - (data + pos));
        t.assign(reinterpret_cast<const char*>(data + pos), n);
        pos += n + 1;
    }
    texts = std::move(read);
    return true;
}

bool UnpackDepthViewBlock(const uint8_t* data, size_t size, DEPTH_VIEW_BLOCK& out) {
    if (data == nullptr || size < sizeof out.flags) return false;
    // Read into a local block first, so a block cut short leaves out as it was.
    DEPTH_VIEW_BLOCK read;
    std::memcpy(read.flags.data(), data, sizeof read.flags);
    if (!UnpackViewTexts(data, size, sizeof read.flags, read.texts)) return false;
    out = std::move(read);
    return true;
}

std::string DepthFrameSettingsFields(CMDIChild* frame) {
    if (frame == nullptr) return {};
    RECT rect{};
    frame->GetWindowRect(&rect);
    const int bars = CMDIChild::HiddenBarsHeight();
    // Top and bottom move by the same amount, which keeps the height.
    rect.top += bars;
    rect.bottom += bars;
    std::string title;
    frame->GetWindowText(title);
    // A blank stands in so that the field between the bars is not empty.
    if (title.empty()) title = " ";
    // Four numbers of up to 11 characters, their separators and the caption digit need at most 51
    // bytes with the closing zero. The title has no such limit and is appended outside the buffer.
    // WS_CAPTION is made of two bits, so the style is compared with the whole mask.
    char head[96];
    std::snprintf(head, sizeof head, "%d,%d,%d,%d|%d|", static_cast<int>(rect.left), static_cast<int>(rect.top),
                  static_cast<int>(rect.right), static_cast<int>(rect.bottom),
                  (frame->GetStyle() & WS_CAPTION) == WS_CAPTION ? 1 : 0);
    return std::string(head) + title + "|";
}

BOOL StoreDepthSettings(const std::string& name, const std::string& value) {
    if (!CAppRegistry().WriteCurrentUserValue(name.c_str(), value.c_str())) {
        AfxMessageBox("Couldn't store column settings!", MB_OK);
        return 0;
    }
    return 1;
}

// Only the low 16 bits count: 0x10002 is mode 2 and saves, while modes 3 and 5 do not.
bool DepthSavesAtLogOff(LPARAM reason) {
    const int mode = static_cast<int>(reason & 0xFFFF);
    return mode == 1 || mode == 2 || mode == 4 || mode == 6;
}

DEPTH_VIEW_BLOCK LadderViewBlock(const CGridCore& buy, const CGridCore& sell, int32_t gridLines, int32_t highlight,
                                 const std::string& title) {
    DEPTH_VIEW_BLOCK b;
    std::string buyLayout, sellLayout;
    buy.GetColumnLayout(buyLayout);
    sell.GetColumnLayout(sellLayout);
    // The order matters to readers of the block: LadderSettingsText takes the header flags from
    // positions 0 and 1, and PackDepthViewBlock writes the flags in this order.
    b.flags = {buy.IsHeaderVisible(), sell.IsHeaderVisible(), gridLines, highlight};
    b.texts = {buyLayout, sellLayout, title};
    return b;
}

void SetLadderGridLines(CGridCore& buy, CGridCore& sell, int32_t on) {
    for (CGridCore* g : {&buy, &sell}) {
        g->SetVertGridLines(on);
        g->SetHorzGridLines(on);
    }
}

std::string LadderSettingsText(CMDIChild* frame, const CGridCore& buy, const CGridCore& sell, int32_t gridLines,
                               int32_t highlight) {
    // The title is passed empty because DepthFrameSettingsFields already writes the window's own.
    // Without a frame those leading fields are left out and the text begins with the header flags.
    const DEPTH_VIEW_BLOCK b = LadderViewBlock(buy, sell, gridLines, highlight, "");
    return DepthFrameSettingsFields(frame) + std::to_string(b.flags[0]) + "|" + std::to_string(b.flags[1]) + "|" +
           b.texts[0] + "|" + b.texts[1] + "|" + std::to_string(gridLines) + "|" + std::to_string(highlight) + "|";
}

std::unique_ptr<CGridCtrl> CreateDepthGrid(CWidgetWnd* parent, UINT id, const RECT& rect, DWORD style, int rows,
                                           int columns, UINT options, CFont* font, COLORREF text, COLORREF background) {
    return CreateWindowGrid(parent, id, rect, style, rows, columns, options, font, text, background);
}

// The filled rows of a ladder: from row 0 up to the first whose column 0 is no number but 0.
int FilledLadderRows(CGridCtrl& ladder) {
    // Counting stops at the first gap: 500, 200, 0, 40 in column 0 give 2.
    int n = 0;
    for (; n < ladder.GetRowCount(); ++n) {
        int32_t v = 0;
        if (ladder.GetItemInt(n, 0, &v) == 0 || v == 0) break;
    }
    return n;
}

// An arrow key in a ladder: Left and Right cross to the other ladder's best row; Up and Down move
// through the filled rows of both, from the last buy row on to the best sell row and back.
int NavigateLadderKeys(CGridCtrl& buyLadder, CGridCtrl& sellLadder, bool fromBuy, UINT key) {
    CGridCtrl* buy = &buyLadder;
    CGridCtrl* sell = &sellLadder;
    auto selectRow = [](CGridCtrl* g, int row) { g->SelectRow(row, 1, -1, -1); };
    const int nb = FilledLadderRows(*buy), ns = FilledLadderRows(*sell);
    if (key == VK_LEFT || key == VK_RIGHT) {
        // Crossing needs a filled row on the other side. Left in the buy ladder and Right in the
        // sell ladder do nothing.
        if (key == VK_LEFT && !fromBuy && nb > 0) {
            selectRow(buy, 0);
            sell->SelectRow(-1, 1, -1, -1);
            buy->SetFocus();
        } else if (key == VK_RIGHT && fromBuy && ns > 0) {
            selectRow(sell, 0);
            buy->SelectRow(-1, 1, -1, -1);
            sell->SetFocus();
        }
        return 0;
    }
    // The two ladders form a ring. With 3 buy rows and 2 sell rows, Down goes from buy row 2 to
    // sell row 0 and from sell row 1 to buy row 0; Up goes from sell row 0 to buy row 2 and from
    // buy row 0 to sell row 0.
    const bool onBuy = buy->GetSelectedRow() >= 0;
    CGridCtrl* current = onBuy ? buy : sell;
    const int row = current->GetSelectedRow();
    CGridCtrl* target = nullptr;
    int targetRow = -1;
    if (buy->GetSelectedRow() < 0 && sell->GetSelectedRow() < 0) {
        selectRow(buy, 0);
        target = buy;
        targetRow = 0;
    } else if (!onBuy && row == 0 && key == VK_UP) {
        if (nb == 0) return 0;
        target = buy;
        targetRow = nb - 1;
    } else if (onBuy && ((row == nb - 1 && key == VK_DOWN) || (row == 0 && key == VK_UP))) {
        if (ns == 0) return 0;
        target = sell;
        targetRow = 0;
    } else if (!onBuy && row == ns - 1 && key == VK_DOWN) {
        if (nb == 0) return 0;
        target = buy;
        targetRow = 0;
    } else {
        target = current;
        // The row is held within the grid, so a move past either end stays on the same row.
        targetRow = key == VK_DOWN ? (row + 1 < current->GetRowCount() ? row + 1 : row) : (row > 0 ? row - 1 : row);
    }
    // A target row that is not filled ends the move here, before the old selection is cleared.
    int32_t v = 0;
    if (target->GetItemInt(targetRow, 0, &v) == 0 || v == 0) return 0;
    selectRow(target, targetRow);
    if (target != current) current->SelectRow(-1, 1, -1, -1);
    target->SetFocus();
    return 0;
}

void CreateDepthFont(CFont& font) {
    CreateGridFont(font);
}

// The returned handle belongs to brush, so the caller must keep it alive while the control is
// painted; the next call with the same pointer replaces it. A divider swaps the two colours, which
// makes it a solid bar with its text unseen.
HBRUSH DepthStaticColours(CDC* dc, bool divider, COLORREF background, COLORREF text, std::unique_ptr<CBrush>& brush) {
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(divider ? background : text);
    brush = std::make_unique<CBrush>(divider ? text : background);
    return static_cast<HBRUSH>(brush->GetSafeHandle());
}

void AppendLadderMenuHead(CMenu& menu, CMDIChildView& view, bool withConfig, int32_t highlight, int32_t gridLines,
                          bool headerShown, UINT headerCommand) {
    if (withConfig) menu.AppendMenu(MF_STRING, 51, "System Config&uration");
    menu.AppendMenu(MF_STRING, 58, highlight == 1 ? "Disable &HighLight" : "Enable &HighLight");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, 52, gridLines == 1 ? "Hide &Grid Lines" : "Show &Grid Lines");
    menu.AppendMenu(MF_STRING, headerCommand, headerShown ? "Hide &Header" : "Show &Header");
    // Without a frame the state counts as 2, which, like 3, leaves out the caption item.
    const uint8_t captionState = view.GetFrame() != nullptr ? view.GetFrame()->Layout().cCaptionState : 2;
    if (captionState != 2 && captionState != 3)
        menu.AppendMenu(MF_STRING, 55, view.HasFrameCaption() ? "Hide &Caption" : "Show &Caption");
}

// Adds the closing items and shows the menu at the mouse pointer. The menu is destroyed on return,
// so nothing can be added afterwards.
void TrackLadderMenu(CMenu& menu, CWidgetWnd* owner, bool printAndCopy) {
    menu.AppendMenu(MF_SEPARATOR);
    if (printAndCopy) {
        const UINT printing = CPrintView::Get().IsPrinting() ? MF_GRAYED : 0;
        menu.AppendMenu(MF_STRING | printing, 56, "Print P&review");
        menu.AppendMenu(MF_STRING | printing, 57, "&Print");
    }
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, 53, "&Export");
    if (printAndCopy) menu.AppendMenu(MF_STRING, 54, "&Copy");
    const QPoint at = QCursor::pos();
    menu.TrackPopupMenu(0, at.x(), at.y(), owner);
    menu.DestroyMenu();
}

// True means the notification is dealt with and result holds the value to return. The callbacks
// are optional, except that each is tested before it is called.
bool HandleLadderMouse(const LADDER_MOUSE& l, UINT id, const GRIDNOTIFY& note, LRESULT* result) {
    auto focusOnShow = [&](uint8_t v) {
        if (CMDIChild* frame = l.view->GetFrame()) frame->SetFocusOnShow(v);
    };
    auto clear = [](CGridCtrl* g) { g->SelectRow(-1, 0, -1, -1); };
    const UINT code = note.hdr.code;
    const bool ladder = id == static_cast<UINT>(l.buy->GetDlgCtrlID()) || id == static_cast<UINT>(l.sell->GetDlgCtrlID());
    *result = 1;
    // There is no return here: after the menu closes, a right click inside a ladder goes on to the
    // selection steps below, and one outside ends with false.
    if (code == GN_RBUTTONDOWN) {
        if (l.showMenu) l.showMenu();
        focusOnShow(2);
        l.view->SetFocus();
    }
    if (code == GN_COLUMNMENU && ladder && l.toggleColumn) {
        l.toggleColumn(id == static_cast<UINT>(l.buy->GetDlgCtrlID()) ? l.buy : l.sell, note.column);
        *result = 0;
        return true;
    }
    if (code == GN_HEADERCLICK) {
        *result = 0;
        return true;
    }
    const bool button = code == GN_LBUTTONDOWN || code == GN_RBUTTONDOWN || code == GN_LDBLCLK || code == GN_RDBLCLK;
    if (!ladder || !button) return false;
    const bool fromBuy = id == static_cast<UINT>(l.buy->GetDlgCtrlID());
    CGridCtrl* self = fromBuy ? l.buy : l.sell;
    CGridCtrl* other = fromBuy ? l.sell : l.buy;
    const bool left = code == GN_LBUTTONDOWN || code == GN_LDBLCLK;
    // In this mode a click moves the focus and clears the other ladder but selects no row and
    // opens no order.
    if (!l.selectOnClick) {
        focusOnShow(2);
        clear(other);
        self->SetFocus();
        return true;
    }
    // A left click in the sell ladder leaves the focus where the order window will want it.
    if (fromBuy || !left) {
        focusOnShow(2);
        clear(other);
        self->SetFocus();
    } else {
        // The ladder does not take the focus itself here, unlike in the branch above.
        focusOnShow(1);
        clear(other);
    }
    self->SelectRow(note.row, 1, -1, -1);
    if (!l.openOrder) return true;
    const int side = fromBuy ? 2 : 1;
    if (code == GN_LBUTTONDOWN) l.openOrder(side, 1);
    // For the sell ladder the value 1 was already set above, so only the buy ladder needs it
    // before the order opens.
    if (code == GN_LDBLCLK) {
        if (fromBuy) focusOnShow(1);
        l.openOrder(side, -1);
    }
    return true;
}

void SetDepthFrameDefaults(CMDIChild& frame, const RECT& rect, const std::string& title) {
    LAYOUT_BLOCK& layout = frame.Layout();
    layout.rcWindow = rect;
    layout.cSizingRule = 0;
    layout.cMoveRule = 2;
    layout.cZOrderLevel = 20;
    layout.cCaptionState = 0;
    layout.cSelectedTab = 0;
    layout.cVisibility = 0;
    layout.cViewFlag = 1;
    layout.cMaxTitle = 25;
    frame.SetFocusOnShow(2);
    frame.SetWindowText(title);
}

// False means there is no order window and the key is still the caller's to handle. The focus
// value is set first because SendMessage returns only after the other window has finished with the
// key.
bool PassEscapeToOrderWindow(CMDIChildView& view, UINT message) {
    CWnd* order = CUtility::GetTopWindowOfKind(WT_ORDER_WINDOW);
    if (order == nullptr) return false;
    if (CMDIChild* frame = view.GetFrame()) frame->SetFocusOnShow(1);
    order->SendMessage(message, VK_ESCAPE, 0);
    return true;
}

// The names must hold 2 * perSide entries, the buy columns first. With perSide 3, item 4 is column
// 1 of the sell ladder. A column of width 0 counts as hidden and gets no tick.
void TrackLadderColumnsMenu(CMenu& menu, CWidgetWnd* owner, CGridCtrl& buy, CGridCtrl& sell,
                            const char* const* names, int perSide, UINT firstId) {
    CMenu columns;
    columns.CreatePopupMenu();
    for (int i = 0; i < 2 * perSide; ++i) {
        const bool shown = (i < perSide ? buy : sell).GetColumnWidth(i % perSide) != 0;
        columns.AppendMenu(MF_STRING | (shown ? MF_CHECKED : 0), firstId + static_cast<UINT>(i), names[i]);
    }
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(&columns), "&Columns Visible");
    // Called while columns is still in scope, because the menu was given a pointer to that local
    // object.
    TrackLadderMenu(menu, owner, true);
}

// A null grid gives no lines.
std::vector<std::string> GridBlockLines(CGridCtrl* grid, int header, const std::string& separator) {
    std::vector<std::string> lines;
    if (grid != nullptr) grid->GetBlockText(&lines, -2, -2, -2, -2, header, 0, separator);
    return lines;
}

BOOL CLadderView::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    // lParam is 0 for commands from a menu or an accelerator; those from controls carry a window
    // handle and go to the base class, as do ids the view does not handle.
    if (lParam == 0 && HandlesCommand(id)) {
        OnMenuCommand(id);
        return TRUE;
    }
    return CMDIChildView::OnCommand(wParam, lParam);
}
