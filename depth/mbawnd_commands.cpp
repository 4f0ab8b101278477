// The market-by-aggregate window's notifications, keys, order windows, menu, reports and state.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QCursor>

#include "controls/gedit.h"
#include "controls/gridctrl.h"
#include "core/utility.h"
#include "depth/depthtext.h"
#include "inquiry/depthviewstate.h"
#include "depth/mbawnd.h"
#include "ldb/razevurodb.h"
#include "orderentry/orderwindow.h"
#include "orderentry/otinitiator.h"
#include "printing/reportoutput.h"
#include "platform/keys.h"
#include "platform/menu.h"
#include "platform/sysmetrics.h"
#include "session/windowtypes.h"
#include "winbase/layoutblock.h"
#include "winbase/mdichild.h"
#include "winbase/sysconfig.h"

namespace {

// Pixels by which ToggleHeaders lowers a ladder's top edge while its header is hidden; the bottom
// edge stays, so the height shrinks by the same 15.
constexpr int kHeaderDrop = 15;
// Marks a request filled by FillOrderRequest, as against the kRequesterAggregate that
// OpenOrderWindow stamps on the requests it starts itself.
constexpr int16_t kRequesterAggregateKeys = 21;

// The indent of the report's heading and closing lines.
std::string Blanks47() { return std::string(47, ' '); }

}  // namespace

void CMBAWnd::FocusOnShow(uint8_t value) {
    if (CMDIChild* frame = GetFrame()) frame->SetFocusOnShow(value);
}

void CMBAWnd::ClearSelection(CGridCtrl* grid) {
    if (grid != nullptr) grid->SelectRow(-1, 0, -1, -1);
}

// Empty because Return is dealt with elsewhere: OnNotify sends the inquiry for an entry, and
// OnGridNotify opens an order window for a ladder.
void CMBAWnd::OnEnterKey(UINT, UINT) {}

// ---- notifications ----

BOOL CMBAWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Sorts notifications by sender: the two ladders go to OnGridNotify, the entries' keys are
    // handled here, and the rest goes to the base class. The ladders must be tested first, because
    // the tests below let only entry ids and entry codes through.
    const UINT id = static_cast<UINT>(wParam);
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr == nullptr) return CMDIChildView::OnNotify(wParam, lParam, result);
    if (id == kMbaBuyGrid || id == kMbaSellGrid) {
        SetStatusText("");
        return OnGridNotify(id, reinterpret_cast<const void*>(lParam), result);
    }
    // The entries report keys and focus changes in a CTRLNOTIFY (codes up to 0xFF, and 513).
    const bool fromEntry = hdr->code <= 0xFF || hdr->code == 513;
    // The cast to CTRLNOTIFY below holds only for the entries, so a foreign code or an id at or
    // above kMbaEditCount leaves here first.
    if (!fromEntry || id >= static_cast<UINT>(kMbaEditCount))
        return CMDIChildView::OnNotify(wParam, lParam, result);
    const auto* note = reinterpret_cast<const CTRLNOTIFY*>(lParam);
    const UINT key = note->hdr.code;
    // Focus changes are passed on before the status text is wiped, so moving between entries does
    // not erase a message; a key press does.
    if (key == GEN_SETFOCUS || key == GEN_KILLFOCUS) return CMDIChildView::OnNotify(wParam, lParam, result);
    SetStatusText("");
    if (id == kMbaWap) UpdatePrecision();
    // An edit that removes text makes the shown book stale against the entries, so the display is
    // cleared, but only while the flag says it has not been cleared yet.
    if ((key == VK_BACK || key == VK_DELETE) && m_bDisplayCleared == 0) ClearDisplay();
    if (key == VK_TAB && TabToGrid(static_cast<int>(id), GetKeyState(VK_SHIFT) < 0)) {
        *result = 1;
        return TRUE;
    }
    if (key == VK_RETURN) {
        // SendInquiry reports false when it sent nothing; the reason it left pending is then
        // shown.
        if (!SendInquiry()) ShowPendingRefusal();
        return TRUE;
    }
    if (key == VK_ESCAPE) {
        HideView();
        *result = 0;
        return TRUE;
    }
    // Codes 33 to 36 are Page Up, Page Down, End and Home, which leave the frame's focus setting
    // alone; other keys that get this far set it to 2.
    if (key < 33 || key > 36) FocusOnShow(2);
    return CMDIChildView::OnNotify(wParam, lParam, result);
}

// True means the focus went to a ladder and the Tab is used up; false lets the base class move
// between the entries. Shift+Tab leaves the entries only from the instrument, and lands on the
// sell ladder, the last stop of the ring.
bool CMBAWnd::TabToGrid(int edit, bool shift) {
    if (shift) {
        if (edit != kMbaInstrument) return false;
        m_pSell->SelectRow(0, 1, -1, -1);
        m_pSell->SetFocus();
        return true;
    }
    // One enabled entry further on is enough to keep Tab among the entries. With all the later
    // ones disabled, Tab goes to the buy ladder's first row.
    for (int e = edit + 1; e < kMbaEditCount; ++e)
        if (GetControl(e)->IsWindowEnabled()) return false;
    m_pBuy->SelectRow(0, 1, -1, -1);
    m_pBuy->SetFocus();
    return true;
}

BOOL CMBAWnd::OnGridNotify(UINT id, const void* data, LRESULT* result) {
    const auto* note = static_cast<const GRIDNOTIFY*>(data);
    // The mouse is handled by the shared ladder helper, which gets this window's own actions as
    // callbacks; it runs first, and the code below sees just what it declined.
    LADDER_MOUSE ladders;
    ladders.buy = m_pBuy.get();
    ladders.sell = m_pSell.get();
    ladders.view = this;
    ladders.showMenu = [this] { ShowContextMenu(); };
    // A width of 0 counts as hidden. A column shown again gets width 100, whatever width it had
    // before it was hidden.
    ladders.toggleColumn = [](CGridCtrl* g, int column) {
        g->SetColumnWidth(column, g->GetColumnWidth(column) > 0 ? 0 : 100, 1);
    };
    ladders.openOrder = [this](int side, int32_t click) { OpenOrderWindow(side, click); };
    if (HandleLadderMouse(ladders, id, *note, result)) return TRUE;
    *result = 1;
    // Notifications other than key presses end here and are reported as handled, with a result of
    // 1.
    if (note->hdr.code != GN_KEYDOWN) return TRUE;
    const UINT key = static_cast<UINT>(note->extra);
    const bool buy = id == kMbaBuyGrid;
    CGridCtrl* self = buy ? m_pBuy.get() : m_pSell.get();
    CGridCtrl* other = buy ? m_pSell.get() : m_pBuy.get();
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    // Tab runs in a ring: entries, buy ladder, sell ladder, then the instrument again; Shift
    // reverses it. The ladder being left loses its selection, so that two ladders do not show one
    // at once.
    if (key == VK_TAB) {
        ClearSelection(self);
        if (buy && shift) {
            // Searches backwards, so Shift+Tab from the buy ladder stops at the last entry that is
            // enabled.
            for (int e = kMbaEditCount - 1; e >= 0; --e)
                if (GetControl(e)->IsWindowEnabled()) {
                    GetControl(e)->SetFocus();
                    break;
                }
        } else if (!buy && !shift) {
            GetControl(kMbaInstrument)->SetFocus();
        } else {
            other->SelectRow(0, 1, -1, -1);
            other->SetFocus();
        }
    } else if (key == VK_RETURN) {
        // Side 2 stands for the buy ladder and side 1 for the sell ladder; OpenOrderWindow picks
        // the row's texts by the same rule. The -1 says that no mouse click started it.
        OpenOrderWindow(buy ? 2 : 1, -1);
    } else if (key == VK_ESCAPE) {
        // An order window that takes the Escape leaves this window open with its selection;
        // otherwise the selection is dropped and the view hidden.
        if (PassEscapeToOrderWindow(*this, WM_AGGREGATE_ESCAPE)) {
            *result = 0;
        } else {
            ClearSelection(self);
            HideView();
        }
    } else if (key >= VK_LEFT && key <= VK_DOWN) {
        MoveSelectionByKey(id, key);
        *result = 0;  // the grid's own movement stops
    }
    return TRUE;
}

// The last row, from row 0, before the first whose cumulative quantity is not a number above 0.
int CMBAWnd::LastDataRow(CGridCtrl* grid, bool buy) const {
    // Stays -1 when row 0 has no quantity, which callers treat as an empty ladder. The ladders
    // mirror each other, so the quantity is in column 3 for buy and column 1 for sell. Quantities
    // 250, 100 and then a blank give 1.
    int last = -1;
    for (int r = 0; r < 5; ++r) {
        if (std::atol(grid->GetItemText(r, buy ? 3 : 1).c_str()) == 0) break;
        last = r;
    }
    return last;
}

// Moves the selection over both ladders as if they were one list, skipping blank rows. Left and
// Right change ladder; Up and Down step through rows and cross over at the ends.
void CMBAWnd::MoveSelectionByKey(UINT id, UINT key) {
    CGridCtrl* buy = m_pBuy.get();
    CGridCtrl* sell = m_pSell.get();
    const int lastBuy = LastDataRow(buy, true), lastSell = LastDataRow(sell, false);
    // Each move passes through here: a row outside the filled ones is refused, and the other
    // ladder's selection is cleared so that one row at most is selected in the window.
    auto go = [&](CGridCtrl* grid, int row) {
        if (row < 0 || row > (grid == buy ? lastBuy : lastSell)) return;
        grid->SelectRow(row, 1, -1, -1);
        grid->SetFocus();
        ClearSelection(grid == buy ? sell : buy);
    };
    if (key == VK_RIGHT || key == VK_LEFT) {
        if (key == VK_RIGHT && id == kMbaBuyGrid && lastSell != -1) go(sell, 0);
        if (key == VK_LEFT && id == kMbaSellGrid && lastBuy != -1) go(buy, 0);
        return;
    }
    const bool down = key == VK_DOWN;
    // Up and Down start from the ladder that holds a selection, not from the one that sent the
    // key; buy is looked at first.
    CGridCtrl* from = buy->GetSelectedRow() >= 0 ? buy : sell->GetSelectedRow() >= 0 ? sell : nullptr;
    if (from == nullptr) {
        go(buy, 0);
        return;
    }
    const int row = from->GetSelectedRow();
    // The end cases come before the plain steps. With two buy rows filled, Up from sell row 0 goes
    // to buy row 1. If the ladder to cross to is empty, the branch is still taken and the
    // selection stays put.
    if (from == sell && row == 0 && !down) {
        if (lastBuy != -1) go(buy, lastBuy);
    } else if (from == buy && ((down && row == lastBuy) || (!down && row == 0))) {
        if (lastSell != -1) go(sell, 0);
    } else if (from == sell && down && row == lastSell) {
        if (lastBuy != -1) go(buy, 0);
    } else if (down && row < 4) {
        // Row 4 is the last of the five; go() still refuses a next row that holds no data.
        go(from, row + 1);
    } else if (!down && row > 0) {
        go(from, row - 1);
    }
}

void CMBAWnd::OnKeyDown(UINT nChar, UINT repeat, UINT flags) {
    CMDIChildView::OnKeyDown(nChar, repeat, flags);
    // With no order window open, the focus goes to the session's default window and the key has no
    // further effect here.
    if (CUtility::GetTopWindowOfKind(WT_ORDER_WINDOW) == nullptr) {
        if (SessionExists()) gApp.m_Utility.FocusDefaultWindow();
        return;
    }
    CGridCtrl* g = m_pBuy->GetSelectedRow() >= 0 ? m_pBuy.get() : m_pSell->GetSelectedRow() >= 0 ? m_pSell.get() : nullptr;
    if (g == nullptr) return;
    const int row = g->GetSelectedRow();
    if (nChar == VK_RETURN) {
        OpenOrderWindow(g == m_pBuy.get() ? 2 : 1, -1);
    } else if (nChar == VK_DOWN || nChar == VK_UP) {
        g->SetFocus();
        const int next = nChar == VK_DOWN ? row + 1 : row - 1;
        // Unlike MoveSelectionByKey, this stays within one ladder. An empty ladder has a last row
        // of -1, so nothing is selected.
        if (next >= 0 && next <= LastDataRow(g, g == m_pBuy.get())) g->SelectRow(next, 1, -1, -1);
    }
}

void CMBAWnd::OnRButtonDown(UINT flags, CPoint point) {
    ShowContextMenu();
    CMDIChildView::OnRButtonDown(flags, point);
    // The selections are cleared after ShowContextMenu has returned, not before the menu opens.
    ClearSelection(m_pBuy.get());
    ClearSelection(m_pSell.get());
    FocusOnShow(2);
    SetFocus();
}

// ---- order windows ----

bool CMBAWnd::RowOrderTexts(bool buyGrid, int row, std::string& price, std::string& quantity) const {
    CGridCtrl* g = buyGrid ? m_pBuy.get() : m_pSell.get();
    // A ladder without a selection reports -1, which is taken as row 0, the top of the book.
    if (row < 0) row = 0;
    // Past the last row the quantity is "0", the value on which OpenOrderWindow gives up.
    if (row >= 5) {
        price.clear();
        quantity = "0";
        return false;
    }
    price = DepthTrimLeft(g->GetItemText(row, buyGrid ? 4 : 0));
    // Going through a number drops padding and turns a blank cell into "0"; " 120" becomes "120".
    quantity = std::to_string(std::atol(g->GetItemText(row, buyGrid ? 3 : 1).c_str()));
    return true;
}

void CMBAWnd::OpenOrderWindow(int side, int32_t click) {
    // The contract of the request whose book is shown (kept when it was sent), whatever the
    // entries hold now.
    ORDER_ACTION_REQUEST r{};
    r.nSide = static_cast<int16_t>(side);
    r.nAction = kActionNewOrder;
    r.nRequester = kRequesterAggregate;
    DepthPut(r.cInstrument, m_Key[0]);
    DepthPut(r.cSymbol, m_Key[1]);
    DepthPut(r.cExpiryDate, m_Key[2]);
    DepthPut(r.cStrikePrice, m_Key[3]);
    DepthPut(r.cOptionType, m_Key[4]);
    std::string price, quantity;
    const bool fromBuy = side == 2;
    RowOrderTexts(fromBuy, (fromBuy ? m_pBuy : m_pSell)->GetSelectedRow(), price, quantity);
    // A blank row has no price or a quantity of "0", and no order window is opened for it.
    if (price.empty() || quantity == "0") return;
    DepthPut(r.cPrice, price);
    DepthPut(r.cQuantity, quantity);
    r.lLegsOrFocus = click;
    if (COTInitiator* initiator = GetOTInitiator()) initiator->InitiateOrderWindow(r);
}

// Fills a request that another part has begun. Its nSide must be set beforehand, since it decides
// which ladder the price and quantity come from. A null request gives 0.
BOOL CMBAWnd::FillOrderRequest(ORDER_ACTION_REQUEST* request) {
    if (request == nullptr) return 0;
    DepthPut(request->cInstrument, m_Key[0]);
    DepthPut(request->cSymbol, m_Key[1]);
    request->nRequester = kRequesterAggregateKeys;
    ldb_instrument_info info{};
    // Expiry, strike and option type are written only if the lookup by the instrument's first six
    // characters succeeds and its number is above 200: 201 writes them, 200 does not. Otherwise
    // those fields keep what the caller put there.
    const bool dated = SessionExists() && gApp.m_pDB != nullptr &&
                       gApp.m_pDB->GetInstrumentInfo(m_Key[0].substr(0, 6).c_str(), &info) == 0 &&
                       info.iInstrumentNumber > 200;
    if (dated) {
        DepthPut(request->cExpiryDate, m_Key[2]);
        DepthPut(request->cStrikePrice, m_Key[3]);
        DepthPut(request->cOptionType, m_Key[4]);
    }
    const bool fromBuy = request->nSide == 2;
    std::string price, quantity;
    RowOrderTexts(fromBuy, (fromBuy ? m_pBuy : m_pSell)->GetSelectedRow(), price, quantity);
    if (price.empty() && quantity.empty()) return 0;
    DepthPut(request->cPrice, price);
    DepthPut(request->cQuantity, quantity);
    return 1;
}

// ---- Escape ----

void CMBAWnd::HideView() {
    // An order window gets the Escape first; if it takes it, the focus goes to the frame and the
    // view is not hidden.
    if (PassEscapeToOrderWindow(*this, WM_AGGREGATE_ESCAPE)) {
        if (CMDIChild* frame = GetFrame()) frame->SetFocus();
        return;
    }
    m_pBuy->SetDefaultText(" ", 0, 3);
    m_pSell->SetDefaultText(" ", 0, 3);
    CMDIChildView::HideView();
    Publish();
}

// ---- menu ----

void CMBAWnd::ShowContextMenu() {
    CMenu menu;
    menu.CreatePopupMenu();
    AppendLadderMenuHead(menu, *this, true, m_bHighlight, m_bGridLines, m_pBuy->IsHeaderVisible() || m_pSell->IsHeaderVisible(),
                         kMbaCmdHeader);
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, kLadderCmdExport, "&Export");
    menu.AppendMenu(MF_STRING, kLadderCmdCopy, "&Copy");
    // The menu opens at the pointer's screen position, so callers need not pass a point, whether
    // the click came from a ladder or from the view.
    const QPoint at = QCursor::pos();
    menu.TrackPopupMenu(0, at.x(), at.y(), this);
    menu.DestroyMenu();
}

void CMBAWnd::SetGridLines(int on) {
    // The flag is kept next to the grids' own setting because the menu, the toggle and
    // GetStateBlock read it.
    m_bGridLines = on;
    SetLadderGridLines(*m_pBuy, *m_pSell, on);
}

void CMBAWnd::ToggleHeaders() {
    // Headers count as shown only if both are; with just one visible, the command shows both.
    const bool shown = m_pBuy->IsHeaderVisible() && m_pSell->IsHeaderVisible();
    for (CGridCtrl* g : {m_pBuy.get(), m_pSell.get()}) {
        // Works from the rectangles kept in the window, not from the grid's present place, so
        // repeated toggling does not creep downwards.
        RECT r = g == m_pBuy.get() ? m_rcBuy : m_rcSell;
        g->ShowHeader(shown ? 0 : 1);
        // A ladder from 100 to 300 becomes 115 to 300, its height going from 200 to 185.
        if (shown) r.top += kHeaderDrop;
        g->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
}

void CMBAWnd::OnMenuCommand(UINT id) {
    switch (id) {
    case kLadderCmdConfig: ShowSystemConfigurationFor(GetWindowType(), this); break;
    case kLadderCmdGridLines: SetGridLines(m_bGridLines == 1 ? 0 : 1); break;
    case kLadderCmdExport:
        // Both ladders are selected whole, rows and columns 0 to 4, before the export starts.
        m_pBuy->SelectBlock(0, 0, 4, 4);
        m_pSell->SelectBlock(0, 0, 4, 4);
        ExportToFile();
        break;
    case kLadderCmdCopy: CopyToClipboard(); break;
    case kLadderCmdCaption: ToggleFrameCaption(0); break;
    case kLadderCmdHighlight:
        m_bHighlight = m_bHighlight == 1 ? 0 : 1;
        ApplyColours();
        break;
    case kMbaCmdHeader: ToggleHeaders(); break;
    default: break;
    }
}

// ---- reports ----

std::vector<std::string> CMBAWnd::ReportLines(const std::string& cell, const std::string& sides, bool exporting) const {
    // Builds the text for both export and copy. The cell argument parts the columns within a
    // ladder, and the sides argument stands between the buy and the sell half of a row. The
    // exporting flag changes only the blanks in the heading and closing line.
    std::vector<std::string> out;
    out.push_back(Blanks47() + (exporting ? "MARKET  BY  AGGREGATE  REPORT" : "MARKET  BY  AGGREGATE REPORT"));
    // Contract fields are cut to 19 characters.
    auto field = [this](int edit) { return EntryText(edit).substr(0, 19); };
    out.push_back("");
    out.push_back("Instrument: " + field(kMbaInstrument) + "\t" + "Symbol: " + field(kMbaSymbol) + "\t" + "Expiry: " +
                  field(kMbaExpiry) + "\t" + "Strike: " + field(kMbaStrike) + "\t" + "Opt. Type: " + field(kMbaOptionType) +
                  "\t");
    out.push_back("");
    CGEdit* views = Entry(kMbaView);
    // Without a view entry the number is 0, and none of the extra fields below is added.
    const int view = views != nullptr ? views->GetSelectedItemData() : 0;
    std::string line = "MBA View: " + EntryText(kMbaView) + "\t";
    // Views 4 to 6 add the type and one limit each; view 5, for example, adds "Type: " and "Cum
    // Qty: ".
    if (view >= 4 && view <= 6) line += "Type: " + EntryText(kMbaSide) + "\t";
    if (view == 4) line += "Cum Value: " + EntryText(kMbaCumValue) + "\t";
    if (view == 5) line += "Cum Qty: " + EntryText(kMbaCumQty) + "\t";
    if (view == 6) line += "WAP: " + EntryText(kMbaWap) + "\t";
    out.push_back(line);
    const std::string mid = LabelText(kMbaMidLabel);
    if (!mid.empty()) {
        out.push_back("");
        out.push_back("Mid Price: " + mid);
    }
    std::vector<std::string> buy, sell;
    m_pBuy->GetBlockText(&buy, 0, 0, 4, 4, 1, 0, cell);
    m_pSell->GetBlockText(&sell, 0, 0, 4, 4, 1, 0, cell);
    // The ladders are joined row by row; stopping at the shorter list keeps both indexes in range.
    for (size_t i = 0; i < std::min(buy.size(), sell.size()); ++i) {
        out.push_back("");
        out.push_back(buy[i] + " " + sides + sell[i]);
    }
    out.push_back("");
    out.push_back(Blanks47() + (exporting ? "End of MARKET  BY  AGGREGATE REPORT" : "End of MARKET  BY  AGGREGATE  REPORT"));
    return out;
}

void CMBAWnd::ExportToFile() {
    // The lines are built inside the callback because the separators depend on the layout that
    // report::Export hands over.
    report::Export(this, "MBADataExport", [this](ReportLayout layout) {
        const ReportSeparators sep = ReportSeparatorsOf(layout);
        return ReportLines(sep.cell, sep.group, true);
    });
}

// The copy's cells and sides are both parted by a tab and a blank.
void CMBAWnd::CopyToClipboard() { report::Copy(this, ReportLines("\t ", "\t ", false)); }

// ---- frame, state and id ----

void CMBAWnd::SetFrameState() {
    CMDIChild* frame = GetFrame();
    if (frame == nullptr) return;
    const int w = GetSystemMetrics(SM_CXSCREEN);
    // The top follows the session's vertical factor while the height stays 255: a factor of 1.5
    // gives 187 after truncation, and a bottom of 442.
    const int top = static_cast<int>(125 * (SessionExists() ? gApp.m_fYFactor : 1.0f));
    SetDepthFrameDefaults(*frame, RECT{0, top, w, top + 255}, "Market By Aggregate");
    m_State = MBA_VIEW_STATE{};
}

uint16_t CMBAWnd::GetStateBlock(std::vector<uint8_t>* block) {
    // The window's present settings are gathered into m_State first, so a call with a null block
    // still refreshes it and then gives 0.
    m_State.nGridLines = m_bGridLines;
    m_State.nBuyHeader = m_pBuy->IsHeaderVisible() ? 1 : 0;
    m_State.nSellHeader = m_pSell->IsHeaderVisible() ? 1 : 0;
    m_State.nHighlight = m_bHighlight;
    m_State.strTitle = GetTitle();
    if (block == nullptr) return 0;
    block->clear();
    // The byte order here is a contract with ApplyThemeState, which reads the three four-byte
    // numbers at offsets 0, 4 and 8.
    for (int32_t v : {m_State.nBuyHeader, m_State.nSellHeader, m_State.nGridLines}) {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        block->insert(block->end(), p, p + sizeof v);
    }
    // Each text ends in a zero byte, even an empty one, so the reader can find the second. Texts
    // of 3 and 0 characters make a block of 12 + 4 + 1 = 17 bytes.
    for (const std::string* t : {&m_State.strText1, &m_State.strText2}) {
        block->insert(block->end(), t->begin(), t->end());
        block->push_back(0);
    }
    return static_cast<uint16_t>(block->size());
}

void CMBAWnd::ApplyThemeState(const uint8_t* data, size_t size) {
    // A missing block, or one shorter than the three numbers, is not read; the settings already in
    // m_State are then applied.
    if (data != nullptr && size >= 12) {
        std::memcpy(&m_State.nBuyHeader, data, 4);
        std::memcpy(&m_State.nSellHeader, data + 4, 4);
        std::memcpy(&m_State.nGridLines, data + 8, 4);
        const char* text = reinterpret_cast<const char*>(data + 12);
        const size_t rest = size - 12;
        // The search is bounded by the bytes left, so a text without its zero ends at the block's
        // end.
        const size_t first = strnlen(text, rest);
        m_State.strText1.assign(text, first);
        // Finding the zero before the end means that a second text may follow. With "ab", zero,
        // "c", zero, the first length is 2 and the second text starts at offset 3 with 2 bytes
        // left.
        if (first < rest) m_State.strText2.assign(text + first + 1, strnlen(text + first + 1, rest - first - 1));
    }
    if (!m_State.strTitle.empty()) SetTitle(m_State.strTitle);
    SetGridLines(m_State.nGridLines);
    m_bHighlight = m_State.nHighlight;
    ApplyColours();
    CMDIChildView::ApplyThemeState(data, size);
}

// The base number is raised by the count of open windows of this type: two give 73002, and without
// a session it is 73000.
int CMBAWnd::GetNumericId() { return 73000 + (SessionExists() ? gApp.GetWindowCount(WT_MBA) : 0); }
