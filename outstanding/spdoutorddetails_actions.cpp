// The spread outstanding orders window: clicks and keys in the grids, the order window and the
// order keys, cancelling one order or all listed ones, and the host's reports of them.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controls/gridctrl.h"
#include "core/utility.h"
#include "orderentry/clientdialogs.h"
#include "orderentry/orderwindow.h"
#include "orderentry/otinitiator.h"
#include "orders/order.h"
#include "outstanding/spdoutorddetails.h"
#include "platform/keys.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/app.h"
#include "winbase/mdichild.h"

namespace {

// Turns grid clicks and keys into selections, order window requests and cancellations. OnNotify
// passes the notifications of the two grids to OnGridNotify, which puts the order number of the
// row in m_dSelectedOrder before it acts on a click or key down; FillOrderRequest later hands out
// that number. At most one grid should have a selected row, because the handlers tell the active
// side by it. Both ways of cancelling go through SendCancellation, which keeps the number in
// m_CancelsInFlight until OnOrderRowChanged gets its report. A cancel-all sends one order at a
// time, and that report starts the next.
constexpr const char* kSooCannotCancel = "Cannot cancel order.";
constexpr const char* kSooFirstPage = "First Page being viewed";
constexpr const char* kSooEndOfPage = "End of Page";

std::string SooTrimRight(std::string text) {
    // For a text of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so
    // everything is erased. "AB  " gives 1 + 1 = 2 and keeps "AB".
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Looked up at each use, since the order window can open or close between two keys; callers take
// null to mean that none is open.
CWnd* SooOrderWindow() { return CUtility::GetTopWindowOfKind(WT_ORDER_WINDOW); }

}  // namespace

std::vector<int32_t> CSpdOutOrdDetails::GetLegTokens() const {
    const int32_t leg1 = m_Legs[0].lToken, leg2 = m_Legs[1].lToken;
    return {leg1, leg2};
}

double CSpdOutOrdDetails::OrderNumberAt(int id, int row) const {
    CGridCtrl* g = Grid(id);
    double number = 0;
    // Column 5 holds the order number. 0 stands for "no order": no grid, a row out of range (also
    // -1, no selection) or a cell without a number. Callers test for 0 and must not take it for a
    // real order.
    if (g == nullptr || row < 0 || row >= g->GetRowCount() || g->GetItemDouble(row, 5, &number) == 0) return 0;
    return number;
}

// ---- notifications ----

BOOL CSpdOutOrdDetails::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const int id = static_cast<int>(wParam);
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    // Both the slot and the window handle must match, so a notification that merely carries the id
    // 0 or 1 is not read as a GRIDNOTIFY.
    if (hdr != nullptr && (id == kSooBuyGrid || id == kSooSellGrid) && Grid(id) != nullptr &&
        hdr->hwndFrom == Grid(id)->GetSafeHwnd()) {
        LRESULT r = 1;
        OnGridNotify(id, reinterpret_cast<const GRIDNOTIFY*>(lParam), &r);
        if (result) *result = r;
        return TRUE;
    }
    // Escape from a field hides the window.
    if (hdr != nullptr && hdr->code == VK_ESCAPE) {
        HideView();
        if (result) *result = 1;
        return TRUE;
    }
    return CMDIChildView::OnNotify(wParam, lParam, result);
}

BOOL CSpdOutOrdDetails::OnGridNotify(int id, const GRIDNOTIFY* note, LRESULT* result) {
    *result = 1;
    const UINT code = note->hdr.code;
    CGridCtrl* self = Grid(id);
    CGridCtrl* other = Grid(id == kSooBuyGrid ? kSooSellGrid : kSooBuyGrid);
    switch (code) {
    case GN_TOOLTIP:
        // value 1: a header item. The cancel column has no tip.
        if (note->value == 1 && note->column >= 0 && note->column < kSooColumns) {
            const std::string tip = ColumnTip(note->column);
            // The extra value carries the address of the grid's string, which is written only when
            // there is an address and a tip.
            if (note->extra != 0 && !tip.empty()) *reinterpret_cast<std::string*>(note->extra) = tip;
            *result = tip.empty() ? 0 : 1;
        }
        return TRUE;
    case GN_HEADERCLICK:
    case GN_HEADERDBLCLK:
        // The grids keep their order.
        *result = 0;
        return TRUE;
    case GN_LBUTTONDOWN:
    case GN_RBUTTONDOWN:
    case GN_LDBLCLK: {
        // Shift with the right button only opens the menu: the selected order and both selections
        // stay as they were.
        if (code == GN_RBUTTONDOWN && GetKeyState(VK_SHIFT) < 0) {
            ShowContextMenu();
            return TRUE;
        }
        // Set before the order window is asked for, because FillOrderRequest reads it. A click
        // outside the rows stores 0.
        m_dSelectedOrder = OrderNumberAt(id, note->row);
        // Row -1 clears the other side's selection, which keeps a single active side for the key
        // handlers.
        other->SelectRow(-1, 1, -1, -1);
        const int16_t action = code == GN_RBUTTONDOWN ? kActionOrderModify : kActionOrderCancel;
        // A left click or double click asks for a cancel, a right click for a modify. Only the
        // double click has the order fetched at once.
        OpenOrderWindow(action, m_dSelectedOrder, code == GN_LDBLCLK ? 1 : 0);
        // After a single click the grid takes the focus back so that its keys go on working; a
        // double click leaves the focus where it is.
        if (code != GN_LDBLCLK) self->SetFocus();
        return TRUE;
    }
    case GN_KEYDOWN:
        // Cleared on key down, while the page texts are set on key up, so such a text stays until
        // the next key.
        SetStatus("");
        m_dSelectedOrder = OrderNumberAt(id, self->GetSelectedRow());
        OnGridKeyDown(id, static_cast<UINT>(note->extra), result);
        return TRUE;
    case GN_KEYUP: OnGridKeyUp(id, static_cast<UINT>(note->extra)); return TRUE;
    default: return TRUE;
    }
}

void CSpdOutOrdDetails::OnRButtonDown(UINT flags, CPoint point) {
    if (GetKeyState(VK_SHIFT) < 0) ShowContextMenu();
    CMDIChildView::OnRButtonDown(flags, point);
    // A right click outside the grids drops both selections, with or without Shift;
    // m_dSelectedOrder keeps its last number.
    Grid(kSooBuyGrid)->SelectRow(-1, 1, -1, -1);
    Grid(kSooSellGrid)->SelectRow(-1, 1, -1, -1);
}

// ---- the pick-a-client dialog ----

BOOL CSpdOutOrdDetails::PreTranslateMessage(MSG* msg) {
    // Ctrl+Down in the account field opens the client list instead of stepping through the items.
    CWidgetWnd* account = GetControl(kSooAccountField);
    if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_DOWN && GetKeyState(VK_CONTROL) < 0 &&
        account != nullptr && msg->hwnd == account->GetSafeHwnd()) {
        if (IClientDialogs* dialogs = GetClientDialogs()) dialogs->ShowClientDetails(m_nWindowType, 1, GetSafeHwnd());
        return TRUE;
    }
    return CMDIChildView::PreTranslateMessage(msg);
}

void CSpdOutOrdDetails::OnClientDetailsClosed(WPARAM wParam, LPARAM lParam) {
    CWidgetWnd* account = GetControl(kSooAccountField);
    // wParam 1 means that nothing was picked. Otherwise its high word is the length of the text in
    // the message that lParam names.
    if (wParam != 1 && lParam != 0 && SessionExists()) {
        const void* data = nullptr;
        if (gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr) {
            const size_t length = HIWORD(wParam);
            const auto* text = static_cast<const char*>(data);
            // A length of 0 is read as 10, and the read stops at a terminator. More than 10
            // characters are cut before the blanks go: 12 characters "CLIENT01" and four blanks
            // become "CLIENT01".
            const std::string picked = SooTrimRight(std::string(text, strnlen(text, length ? length : 10)).substr(0, 10));
            if (!picked.empty()) SetControlText(kSooAccountField, picked);
        }
        // Released whether or not the lock succeeded; the text was copied into a string before
        // this.
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        // Selects the whole text, so that typing replaces the picked account.
        if (account != nullptr) account->SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(-1));
    } else if (lParam != 0 && SessionExists()) {
        // A message that comes with "nothing picked" still has to be released.
        gApp.m_Utility.ReleaseMessage(lParam, 1);
    }
    if (account != nullptr) account->SetFocus();
}

void CSpdOutOrdDetails::OnGridKeyDown(int id, UINT key, LRESULT* result) {
    CGridCtrl* self = Grid(id);
    CGridCtrl* other = Grid(id == kSooBuyGrid ? kSooSellGrid : kSooBuyGrid);
    CWnd* order = SooOrderWindow();
    switch (key) {
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        // Result 0 tells the grid that the key is used up. Without an order window, or with no row
        // selected, it stays 1 and the grid moves its own selection.
        if (order != nullptr && ForwardArrowKey(id, key)) *result = 0;
        break;
    case VK_ESCAPE:
        // While an order window is open, Escape goes to it and only clears the selections here;
        // otherwise it hides this window.
        if (order != nullptr) {
            if (CMDIChild* frame = GetFrame()) frame->SetFocusOnShow(1);
            order->SendMessage(WM_SPREAD_ORDER_LIST_KEY, VK_ESCAPE, 0);
            self->SelectRow(-1, 1, -1, -1);
            other->SelectRow(-1, 1, -1, -1);
        } else {
            HideView();
        }
        *result = 0;
        break;
    case VK_TAB: {
        // The focus moves first, since the next step depends on where it landed: on a field both
        // selections go, otherwise a selection in this grid passes to row 0 of the other.
        FocusNextControl(static_cast<UINT>(id));
        CWidgetWnd* focus = CWidgetWnd::GetFocus();
        const bool toField = focus != nullptr && (focus == GetControl(kSooAccountField) || focus == GetControl(kSooUserField) ||
                                                  focus == GetControl(kSooBranchField));
        if (toField) {
            self->SelectRow(-1, 1, -1, -1);
            other->SelectRow(-1, 1, -1, -1);
        } else if (self->GetSelectedRow() >= 0) {
            self->SelectRow(-1, 1, -1, -1);
            other->SelectRow(0, 1, -1, -1);
        }
        *result = 0;
        break;
    }
    case VK_RETURN:
        if (order != nullptr) {
            if (CMDIChild* frame = GetFrame()) frame->SetFocusOnShow(1);
            order->SendMessage(WM_SPREAD_ORDER_LIST_KEY, VK_RETURN, 0);
        } else {
            // Without an order window to confirm in, Enter lists the orders again with the filter
            // as typed.
            OnDefaultAction();
        }
        *result = 0;
        break;
    case VK_DELETE:
        if (GetKeyState(VK_CONTROL) < 0) CancelAllOrders();
        else CancelSelectedOrder();
        *result = 0;
        break;
    default: break;
    }
}

void CSpdOutOrdDetails::OnGridKeyUp(int id, UINT key) {
    CGridCtrl* buy = Grid(kSooBuyGrid);
    CGridCtrl* sell = Grid(kSooSellGrid);
    if (key == VK_TAB) {
        // The key down came to the control being left, the key up comes to the grid that now has
        // the focus: its first row becomes the selection.
        Grid(id)->SelectRow(0, 1, -1, -1);
        Grid(id == kSooBuyGrid ? kSooSellGrid : kSooBuyGrid)->SelectRow(-1, 1, -1, -1);
        return;
    }
    if (key == VK_ESCAPE) {
        buy->SelectRow(-1, 1, -1, -1);
        sell->SelectRow(-1, 1, -1, -1);
        return;
    }
    // Each grid holds all its rows: the page texts only mark its ends.
    CGridCtrl* g = buy->GetSelectedRow() >= 0 ? buy : sell;
    const int row = g->GetSelectedRow();
    // An empty grid gives -1 here, and selecting row -1 selects nothing, so End and Page Down need
    // no test of their own.
    const int last = g->GetRowCount() - 1;
    switch (key) {
    case VK_HOME:
    case VK_PRIOR:
        g->SelectRow(0, 1, -1, -1);
        SetStatus(kSooFirstPage);
        if (key == VK_HOME) g->SetFocus();
        break;
    case VK_END:
    case VK_NEXT:
        g->SelectRow(last, 1, -1, -1);
        SetStatus(kSooEndOfPage);
        if (key == VK_END) g->SetFocus();
        break;
    case VK_UP:
        if (row == 0) SetStatus(kSooFirstPage);
        break;
    case VK_DOWN:
        // The test for row >= 0 matters for an empty grid: row and last are then both -1 and would
        // count as the end of the page.
        if (row >= 0 && row == last) SetStatus(kSooEndOfPage);
        break;
    default: break;
    }
}

bool CSpdOutOrdDetails::ForwardArrowKey(int id, UINT key) {
    CWnd* order = SooOrderWindow();
    if (order == nullptr) return false;
    CGridCtrl* buy = Grid(kSooBuyGrid);
    CGridCtrl* sell = Grid(kSooSellGrid);
    // The order window receives the address of m_dSelectedOrder, so the new number must be stored
    // before the message goes. SendMessage returns only when the order window has dealt with it.
    auto tell = [&](CGridCtrl* to, int row) {
        m_dSelectedOrder = OrderNumberAt(to == buy ? kSooBuyGrid : kSooSellGrid, row);
        to->SelectRow(row, 1, -1, -1);
        order->SendMessage(WM_SPREAD_ORDER_LIST_KEY, key, reinterpret_cast<LPARAM>(&m_dSelectedOrder));
    };
    if (key == VK_LEFT || key == VK_RIGHT) {
        // Across to row 0 of the other side, when it holds an order.
        CGridCtrl* to = key == VK_LEFT ? buy : sell;
        // Left only leaves the sell grid and Right only the buy grid. Any other case, or an empty
        // other side, uses up the key without moving.
        const bool from = key == VK_LEFT ? id == kSooSellGrid : id == kSooBuyGrid;
        if (from && OrderNumberAt(to == buy ? kSooBuyGrid : kSooSellGrid, 0) != 0) {
            Grid(id)->SelectRow(-1, 1, -1, -1);
            tell(to, 0);
            to->SetFocus();
        }
        return true;
    }
    CGridCtrl* g = buy->GetSelectedRow() >= 0 ? buy : sell->GetSelectedRow() >= 0 ? sell : nullptr;
    if (g == nullptr) return false;
    const int row = g->GetSelectedRow();
    // The limit is the number of rows added, not the grid's row count. With 3 orders and row 2
    // selected, 2 + 1 < 3 fails: nothing is sent, yet the key counts as used.
    const int filled = g == buy ? m_nRows[0] : m_nRows[1];
    if (key == VK_UP && row > 0) tell(g, row - 1);
    if (key == VK_DOWN && row + 1 < filled) tell(g, row + 1);
    return true;
}

// ---- the order window and the order keys ----

void CSpdOutOrdDetails::OpenOrderWindow(int16_t action, double number, int32_t fetchAtOnce) {
    // Zeroed first, so that fields not set here reach the initiator as 0.
    ORDER_ACTION_REQUEST r{};
    r.nAction = action;
    r.dOrderNumber = number;
    r.nRequester = kRequesterSpreadOutstanding;
    r.nMarket = 1;
    r.lFetchAtOnce = fetchAtOnce;
    if (COTInitiator* initiator = GetOTInitiator()) initiator->InitiateOrderWindow(r);
}

void CSpdOutOrdDetails::OnSpreadOrderCommand(int16_t action) {
    CGridCtrl* buy = Grid(kSooBuyGrid);
    CGridCtrl* sell = Grid(kSooSellGrid);
    int id = -1;
    // A selection wins, the sell side's first. Without one, row 0 of the first side that held rows
    // when the last fill ended is taken, buys before sells: counts of {0, 2} select sell row 0.
    if (sell->GetSelectedRow() >= 0) {
        buy->SelectRow(-1, 1, -1, -1);
        id = kSooSellGrid;
    } else if (buy->GetSelectedRow() >= 0) {
        id = kSooBuyGrid;
    } else if (m_nRowsPresent[0] > 0) {
        buy->SelectRow(0, 1, -1, -1);
        id = kSooBuyGrid;
    } else if (m_nRowsPresent[1] > 0) {
        sell->SelectRow(0, 1, -1, -1);
        id = kSooSellGrid;
    }
    // Nothing listed: no order window is asked for.
    if (id < 0) return;
    Grid(id)->SetFocus();
    m_dSelectedOrder = OrderNumberAt(id, Grid(id)->GetSelectedRow());
    OpenOrderWindow(action, m_dSelectedOrder, 1);
}

BOOL CSpdOutOrdDetails::FillOrderRequest(ORDER_ACTION_REQUEST* request) {
    if (request == nullptr) return 1;
    ORDER_ACTION_REQUEST& r = *request;
    const INQUIRY_CONTRACT& leg = m_Legs[0];
    // Clears the whole target, then copies at most its size less one, so the result is terminated
    // even when the source fills its array without a terminator. Six characters put into a 5-byte
    // field keep the first four.
    auto put = [](auto& to, const char* from, size_t size) {
        std::memset(to, 0, sizeof to);
        std::memcpy(to, from, std::min(strnlen(from, size), sizeof to - 1));
    };
    // The order last clicked, or reached by key; the contract fields below come from leg 1 alone.
    r.dOrderNumber = m_dSelectedOrder;
    put(r.cBook, "N", 1);
    put(r.cInstrument, leg.cInstrumentName, sizeof leg.cInstrumentName);
    put(r.cSymbol, leg.cSymbol, sizeof leg.cSymbol);
    put(r.cSeries, leg.cSeries, sizeof leg.cSeries);
    put(r.cExpiryDate, leg.cExpiryDate, sizeof leg.cExpiryDate);
    put(r.cStrikePrice, leg.cStrikePrice, sizeof leg.cStrikePrice);
    put(r.cOptionType, leg.cOptionType, sizeof leg.cOptionType);
    r.nMarket = 1;
    return 1;
}

// ---- cancelling ----

int CSpdOutOrdDetails::SendCancellation(double number, int clientMark) {
    // No session counts as "not found" (0), so a single cancel shows its status text and a
    // cancel-all passes on to the next order.
    if (!SessionExists()) return 0;
    COrderFO order;
    MULTILEG_ORDER_REC record{};
    char text[32];
    // The lookup takes text: no decimals, right-aligned in 16 places, so 1234567 comes out behind
    // nine blanks.
    std::snprintf(text, sizeof text, "%16.0f", number);
    // The spread book only, for this one fetch.
    gApp.m_bHostLookupBar = 1;
    const bool found = order.FetchOrderByNumberText(text, &record);
    // Lowered before any return; left up, it would also hold for lookups made elsewhere.
    gApp.m_bHostLookupBar = 0;
    if (!found) return 0;
    record.lAction = 1;
    // A mark of 0 or more is taken as given. -1, which a cancel-all passes, keeps the record's own
    // mark when that is 1 and makes anything else 0.
    record.lClientMark = clientMark >= 0 ? clientMark : (record.lClientMark == 1 ? 1 : 0);
    // Each check shows its own refusal.
    if (order.ValidateMultiLegAtLeg1(&record) != 0 || order.ValidateMultiLegAtLeg2(&record) != 0 ||
        order.ValidateAndSendMultiLegOrder(&record) != 0)
        return -1;
    // Noted only once all three checks have returned 0, so a refused order can be tried again
    // straight away.
    m_CancelsInFlight.insert(number);
    return 1;
}

void CSpdOutOrdDetails::CancelSelectedOrder() {
    CGridCtrl* buy = Grid(kSooBuyGrid);
    CGridCtrl* sell = Grid(kSooSellGrid);
    int id = buy->GetSelectedRow() >= 0 ? kSooBuyGrid : sell->GetSelectedRow() >= 0 ? kSooSellGrid : -1;
    if (id < 0) {
        // With no selection the first buy order is meant. If there is none, the number below is 0
        // and nothing is sent.
        buy->SelectRow(0, 1, -1, -1);
        id = kSooBuyGrid;
    }
    const int row = Grid(id)->GetSelectedRow();
    const double number = OrderNumberAt(id, row);
    if (number == 0) return;
    // A cancellation already sent, or one a cancel-all has yet to send, is not sent again.
    if (m_CancelsInFlight.contains(number)) return;
    // Only the entries from the current index on are still to be reported or sent. At index 2 of
    // 5, entries 2, 3 and 4 block a single cancel, while 0 and 1 are done with.
    if (m_bCancelAll && std::find(m_CancelOrders.begin() + static_cast<std::ptrdiff_t>(m_nCancelIndex),
                                  m_CancelOrders.end(), number) != m_CancelOrders.end())
        return;
    const CMarketSession& co = gApp.m_MarketSession[1];
    // Column 1 is compared with the logged-on member, blanks ignored: the mark is 0 for the own
    // member and 1 for another.
    const int client = SooTrimRight(Grid(id)->GetItemText(row, 1)) != SooTrimRight(co.m_strMember) ? 1 : 0;
    // Only 0 needs a text here; for -1 the check has already shown its refusal.
    if (SendCancellation(number, client) == 0) SetStatus(kSooCannotCancel);
}

void CSpdOutOrdDetails::CancelAllOrders() {
    if (!SessionExists()) return;
    // Goes ahead only when the user field holds the logged-on user's number. An empty field reads
    // as 0.
    if (std::atol(FieldText(kSooUserField).c_str()) != static_cast<long>(gApp.m_MarketSession[1].m_nUserId.Load())) {
        SetStatus(kSooCannotCancel);
        return;
    }
    if (m_bCancelAll) return;
    const int fields[4] = {kSooMemberField, kSooBranchField, kSooUserField, kSooAccountField};
    for (size_t i = 0; i < 4; ++i) {
        CWidgetWnd* c = GetControl(fields[i]);
        // Saved before the field is disabled, so that one already disabled stays so when
        // EndCancelAll puts the states back.
        m_SavedEnabled[i] = c != nullptr && c->IsWindowEnabled();
        if (c != nullptr) c->EnableWindow(FALSE);
    }
    // The numbers are collected once, buys then sells, so the run does not depend on what happens
    // to the rows afterwards.
    m_CancelOrders.clear();
    m_nCancelIndex = 0;
    for (int id : {kSooBuyGrid, kSooSellGrid})
        for (int r = 0; r < Grid(id)->GetRowCount(); ++r)
            if (const double number = OrderNumberAt(id, r); number != 0) m_CancelOrders.push_back(number);
    // Must be set before the call, whose loop tests it. With an empty list the call goes straight
    // to EndCancelAll, which enables the fields again.
    m_bCancelAll = true;
    CancelNextOrder();
}

void CSpdOutOrdDetails::CancelNextOrder() {
    // An order not found, or one the checks refuse (their message shows), is passed over: only a
    // cancellation that went waits for its report.
    while (m_bCancelAll && m_nCancelIndex < m_CancelOrders.size()) {
        // The index stays on the order just sent, because OnOrderRowChanged compares its report
        // with that entry. If the first of three orders is not found, the index goes to 1, that
        // order is sent and the loop waits.
        if (SendCancellation(m_CancelOrders[m_nCancelIndex], -1) == 1) return;
        ++m_nCancelIndex;
    }
    if (m_bCancelAll) EndCancelAll();
}

void CSpdOutOrdDetails::EndCancelAll() {
    m_bCancelAll = false;
    m_nCancelIndex = 0;
    m_CancelOrders.clear();
    // Same order as in CancelAllOrders: m_SavedEnabled is matched by position.
    const int fields[4] = {kSooMemberField, kSooBranchField, kSooUserField, kSooAccountField};
    for (size_t i = 0; i < 4; ++i)
        if (CWidgetWnd* c = GetControl(fields[i])) c->EnableWindow(m_SavedEnabled[i] ? TRUE : FALSE);
}

LRESULT CSpdOutOrdDetails::OnOrderRowChanged(WPARAM wParam, LPARAM lParam) {
    const void* data = nullptr;
    double number = 0;
    // The low word of wParam is the report's code, the high word the length of the data, which
    // must hold at least the order number at its start.
    const bool read = SessionExists() && gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr &&
                      HIWORD(wParam) >= sizeof(double);
    if (read) std::memcpy(&number, data, sizeof number);
    // The number is copied out first, since the data may not be used after the release.
    if (SessionExists()) gApp.m_Utility.ReleaseMessage(lParam, 1);
    if (!read) return 1;
    const int code = LOWORD(wParam);
    // Done for a refusal too, so that Delete can send the cancellation again.
    m_CancelsInFlight.erase(number);
    // A refused cancellation (2127) marks nothing.
    if (code != 2127) {
        for (int id : {kSooBuyGrid, kSooSellGrid}) {
            CGridCtrl* g = Grid(id);
            int found = -1;
            for (int r = 0; r < g->GetRowCount() && found < 0; ++r)
                if (OrderNumberAt(id, r) == number) found = r;
            if (found < 0) continue;
            // The row stays in the grid and is only marked in column 8; the order number remains
            // readable from it.
            g->SetItemText(found, 8, "CXL");
            g->Invalidate();
            break;
        }
    }
    // Only the report of the order in flight moves a cancel-all on.
    if (m_bCancelAll && m_nCancelIndex < m_CancelOrders.size() && m_CancelOrders[m_nCancelIndex] == number) {
        // Moves on before the next send, otherwise the same order would go again. A refusal (2127)
        // also gets here, so one refused order does not stop the run.
        ++m_nCancelIndex;
        CancelNextOrder();
    }
    return 1;
}

void CSpdOutOrdDetails::HideView() {
    // Escape ends the wait: the answer, when it comes, is the given-up request's.
    AbandonRequest();
    m_Legs = {};
    ResetGrids();
    m_nRows = {0, 0};
    m_nRowsPresent = {0, 0};
    m_bCancelAll = false;
    m_nCancelIndex = 0;
    m_CancelOrders.clear();
    // Only the notes are dropped: cancellations already sent are not called back, and their
    // reports will find no row to mark.
    m_CancelsInFlight.clear();
    CMDIChildView::HideView();
}
