// The dealer's actions on the listed orders: the order keys, a click or double click on an order,
// the order request of the application's keys, Delete (cancel the selected order), Ctrl+Delete
// (cancel every matching order in one quick-cancel request) and the "CXL" mark of a cancellation.
// The window builds no order request itself: the order window or the order model checks and sends.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "controls/gridctrl.h"
#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "orderentry/otinitiator.h"
#include "orders/order.h"
#include "outstanding/outstandingordersinq.h"
#include "platform/resource.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

namespace {

constexpr UINT kOsqStrAuctionBook = 61558;  // "AU"
constexpr WORD kOsqCancelRejected = 2072;

// Reads at most the field's own size, so a field filled to its last byte with no terminating null
// is still read within its bounds.
std::string OsqActText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Zeroes the whole field first, so no bytes of an earlier, longer value stay behind the new one.
// The copy is cut without notice to the smallest of the text's length, the field's size less one
// and the caller's limit, which leaves the last byte null. With a limit of 2, "ABC" is stored as
// "AB".
template <size_t N>
void OsqActPut(char (&to)[N], const std::string& text, size_t most = N - 1) {
    std::memset(to, 0, N);
    std::memcpy(to, text.data(), std::min({text.size(), N - 1, most}));
}

std::string OsqActTrim(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // For a text of blanks alone the loop above has emptied the string, so nothing is found here
    // and the result is the empty string.
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

// The book-type code of a quick cancellation's book name; 0 for a name not listed.
int16_t OsqBookOfName(const std::string& book) {
    struct NAME {
        const char* text;
        int16_t code;
    };
    // The comparison is exact, including case and inner blanks: "Odd Lot" is found, "ODD LOT" is
    // not.
    const NAME names[] = {{"Regular Lot", kBookRegularLot}, {"Retail Debt", kBookRetailDebt},
                          {"Special Terms", kBookSpecialTerms}, {"SL/MIT", kBookStopLoss},
                          {"Negotiated", kBookNegotiated}, {"Odd Lot", kBookOddLot},
                          {"Auction", kBookAuction}, {"MKT IF TOUCHED", kBookMarketIfTouched}};
    for (const NAME& n : names)
        if (book == n.text) return n.code;
    // The name for all books comes from the string resources, so it cannot stand in the table and
    // is compared at run time.
    if (book == ::LoadString(61753)) return kBookAllBooks;
    return 0;
}

}  // namespace

// ---- the selected order ----

CGridCtrl* COutstandingOrdersInq::SelectedOrder(int* row, double* number) {
    // The buy grid has priority: the sell grid's row counts only when the buy grid has none
    // selected. With no selection on either side, row 0 of the buy grid is selected and used, so
    // callers get a row that is never negative. The order number may still be 0, which a caller
    // must test for itself.
    CGridCtrl* buy = Grid(kOsqBuyGrid);
    CGridCtrl* sell = Grid(kOsqSellGrid);
    CGridCtrl* grid = buy;
    int r = buy->GetSelectedRow();
    if (r < 0 && sell->GetSelectedRow() >= 0) {
        grid = sell;
        r = sell->GetSelectedRow();
    }
    if (r < 0) {
        r = 0;
        buy->SelectRow(0, 1, -1, -1);
    }
    *row = r;
    *number = OrderNumberAt(grid, r);
    return grid;
}

// ---- the order keys ----

LRESULT COutstandingOrdersInq::OnOrderCommand(WPARAM action) {
    int row = 0;
    double number = 0;
    CGridCtrl* grid = SelectedOrder(&row, &number);
    ORDER_ACTION_REQUEST r{};
    r.nAction = static_cast<int16_t>(action);
    r.dOrderNumber = number;
    r.nRequester = kRequesterCommand;
    r.nMarket = static_cast<int16_t>(m_nMarketIndex);
    r.lFetchAtOnce = 1;
    if (COTInitiator* initiator = GetOTInitiator()) initiator->InitiateOrderWindow(r);
    // Focus and selection go back to the same grid and row after the request, so that the next
    // order key acts on the same order.
    grid->SetFocus();
    grid->SelectRow(row, 1, -1, -1);
    return 1;
}

void COutstandingOrdersInq::OpenOrderFromGrid(UINT, const GRIDNOTIFY* note, CGridCtrl* grid) {
    const UINT code = note->hdr.code;
    // The grid's other notifications are ignored; only a press of the left button or a double
    // click goes on to the order window.
    if (code != GN_LBUTTONDOWN && code != GN_LDBLCLK) return;
    ORDER_ACTION_REQUEST r{};
    r.nAction = kActionOrderCancel;
    r.dOrderNumber = OrderNumberAt(grid, note->row);
    r.nRequester = kRequesterOutstanding;
    r.nMarket = static_cast<int16_t>(m_nMarketIndex);
    // A double click starts the cancellation at once.
    r.lFetchAtOnce = code == GN_LDBLCLK ? 1 : 0;
    if (COTInitiator* initiator = GetOTInitiator()) initiator->InitiateOrderWindow(r);
    // After a single click the grid takes the focus back, so its keys go on working. A double
    // click leaves the focus alone, since the cancellation has been started.
    if (code == GN_LBUTTONDOWN) grid->SetFocus();
    SetFocusOnShow(2);
}

BOOL COutstandingOrdersInq::FillOrderRequest(ORDER_ACTION_REQUEST* request) {
    if (request == nullptr) return 1;
    ORDER_ACTION_REQUEST& r = *request;
    CGridCtrl* buy = Grid(kOsqBuyGrid);
    CGridCtrl* sell = Grid(kOsqSellGrid);
    // This reads the selection as SelectedOrder does, buy side first, but it never selects a row:
    // with nothing selected the order number is 0.
    r.dOrderNumber = buy->GetSelectedRow() >= 0    ? OrderNumberAt(buy, buy->GetSelectedRow())
                     : sell->GetSelectedRow() >= 0 ? OrderNumberAt(sell, sell->GetSelectedRow())
                                                   : 0;
    r.nMarket = static_cast<int16_t>(m_nMarketIndex);
    r.lFetchAtOnce = 0;
    r.nRequester = 10;
    // The contract comes from the window's filter, not from the selected order's row.
    const INQUIRY_CONTRACT& c = m_FilterContract;
    OsqActPut(r.cBook, OsqActText(c.cMarketLetter, sizeof c.cMarketLetter));
    OsqActPut(r.cInstrument, OsqActText(c.cInstrumentName, sizeof c.cInstrumentName));
    OsqActPut(r.cSymbol, OsqActText(c.cSymbol, sizeof c.cSymbol));
    ldb_instrument_info instrument{};
    // False without a session, without a database or when the lookup fails. The request then takes
    // the branch with expiry, strike and option type.
    const bool known = SessionExists() && gApp.m_pDB != nullptr &&
                       gApp.m_pDB->GetInstrumentInfo(r.cInstrument, &instrument) == 0;
    // Instrument numbers up to 200 are described by a series and go out with market 0. From 201
    // on, the contract is described by expiry, strike and option type and goes out with market 1.
    if (known && instrument.iInstrumentNumber < 201) {
        OsqActPut(r.cSeries, OsqActText(c.cSeries, sizeof c.cSeries));
        r.nMarket = 0;
    } else {
        OsqActPut(r.cExpiryDate, OsqActText(c.cExpiryDate, sizeof c.cExpiryDate));
        OsqActPut(r.cStrikePrice, OsqActText(c.cStrikePrice, sizeof c.cStrikePrice));
        OsqActPut(r.cOptionType, OsqActText(c.cOptionType, sizeof c.cOptionType));
        r.nMarket = 1;
    }
    // Only a new order needs the contract's token and the market watch. For the other actions the
    // fields filled above are enough.
    if (r.nAction == kActionNewOrder && SessionExists() && gApp.m_pDB != nullptr) {
        ldb_contract_key key{};
        OsqActPut(key.cInstrumentName, OsqActText(r.cInstrument, sizeof r.cInstrument));
        OsqActPut(key.cSymbol, OsqActText(r.cSymbol, sizeof r.cSymbol));
        if (r.nMarket == 0) {
            OsqActPut(key.cSeries, OsqActText(r.cSeries, sizeof r.cSeries));
            // A part of the key that does not apply to the contract is filled with -1 or "XX"
            // rather than left at zero. The other branch does the same with the series.
            key.lExpiryDate = -1;
            key.lStrikePrice = -1;
            OsqActPut(key.cOptionType, "XX");
        } else {
            OsqActPut(key.cSeries, "XX");
            key.lExpiryDate = COSOrders::ExpiryOf(c);
            // The strike read as an exact decimal (hundredths): no paisa lost to floating point.
            if (OsqActText(r.cStrikePrice, sizeof r.cStrikePrice) == "-1") {
                // A strike text of "-1" means a contract without a strike, so the option type
                // becomes "XX" here whatever the filter holds.
                key.lStrikePrice = -1;
                OsqActPut(key.cOptionType, "XX");
            } else {
                key.lStrikePrice = COSOrders::StrikeOf(c);
                OsqActPut(key.cOptionType, OsqActText(r.cOptionType, sizeof r.cOptionType));
            }
        }
        key.iCALevel = 0;
        int32_t token = 0;
        // The token is written only when the lookup succeeds; otherwise lReserved keeps what the
        // caller put there. The request is forwarded to the market watch in both cases.
        if (gApp.m_pDB->GetSecurityToken(key, &token) == 0) r.lReserved = token;
        gApp.ForwardToMarketWatch(&r);
    }
    return 1;
}

// ---- Delete ----

void COutstandingOrdersInq::CancelSelectedOrder() {
    int row = 0;
    double number = 0;
    CGridCtrl* grid = SelectedOrder(&row, &number);
    // SelectedOrder always yields a row, so an order number of 0 is what tells that there is
    // nothing to cancel.
    if (number == 0) return;
    // Only the derivatives market's orders are cancelled from here.
    if (m_nMarketIndex != 1) return;
    // A cancellation already sent is not sent again before its report.
    if (m_CancelsInFlight.contains(number)) return;
    COrderFO order;
    ORDER_INFO o{};
    o.nAction = kActionCancel;
    char text[32];
    // The order number is kept as a double; this prints it without decimals, padded on the left
    // with blanks to sixteen characters.
    std::snprintf(text, sizeof text, "%16.0f", number);
    // The book type in column 0 decides which of the two fetches is used. The cell is trimmed
    // because padding would make the comparison with the resource text fail.
    const bool auction = OsqActTrim(grid->GetItemText(row, 0)) == ::LoadString(kOsqStrAuctionBook);
    const int fetched = auction ? order.FetchAuctionOrder(text, &o) : order.FetchRegularOrder(text, &o);
    if (fetched != 1) {
        ShowStatus(0, "Cannot cancel order");
        return;
    }
    // The fetch was given this structure to fill, so the action is set again before the order is
    // validated.
    o.nAction = kActionCancel;
    order.ValidateOrder(o);
    if (order.SendOrder() == 0) {
        std::string why;
        int field = 0;
        order.GetErrorText(why, &field);
        ShowStatus(0, why.empty() ? "Cannot cancel order" : why.c_str());
        return;
    }
    // Recorded only after a successful send, so that a cancellation that failed above can be tried
    // again. OnOrderRowChanged takes the number out when the answer arrives.
    m_CancelsInFlight.insert(number);
    // The row stays: the host's confirmation marks it.
}

// ---- Ctrl+Delete ----

void COutstandingOrdersInq::CancelMatchingOrders() {
    ORDER_INFO o{};
    o.nAction = kActionQuickCancel;
    OsqActPut(o.cInstrumentName, EntryText(IC_INSTRUMENT), 6);
    OsqActPut(o.cSymbol, EntryText(IC_SYMBOL), 10);
    OsqActPut(o.cExpiryDate, EntryText(IC_EXPIRY), 11);
    const std::string symbol = OsqActText(o.cSymbol, sizeof o.cSymbol);
    const std::string expiry = OsqActText(o.cExpiryDate, sizeof o.cExpiryDate);
    // The prompt words stand for a field left open. If either the symbol or the expiry is empty,
    // all three contract fields are opened: symbol "ABC" with no expiry goes out as "INSTR",
    // "SYMBOL", "DDMMMYYYY". If the symbol still shows its prompt, only the instrument is opened
    // and the expiry stays as entered.
    if (symbol.empty() || expiry.empty()) {
        OsqActPut(o.cExpiryDate, "DDMMMYYYY");
        OsqActPut(o.cSymbol, "SYMBOL");
        OsqActPut(o.cInstrumentName, "INSTR");
    } else if (symbol == "SYMBOL") {
        OsqActPut(o.cInstrumentName, "INSTR");
    }
    OsqActPut(o.cStrikePrice, "STRIKE");
    OsqActPut(o.cOptionType, "OP");
    // This must follow the replacements above, since it looks up the instrument name as it will be
    // sent. Strike and option type are taken from the entry fields only for instrument numbers
    // above 1000.
    if (CUtility::GetInstrumentNumber(o.cInstrumentName) > 1000) {
        OsqActPut(o.cStrikePrice, EntryText(IC_STRIKE), 10);
        OsqActPut(o.cOptionType, EntryText(IC_OPTTYPE), 2);
    }
    OsqActPut(o.cSeries, EntryText(IC_SERIES), 2);
    o.iBookType = OsqBookOfName(EntryText(IC_BOOKTYPE));
    OsqActPut(o.cSelectionAccount, EntryText(kOsqAccountField), 10);
    o.iBuySell = 3;
    const std::string account = OsqActText(o.cSelectionAccount, sizeof o.cSelectionAccount);
    // "PRO" gives 1 and "ALL" gives 4; everything else gives 2, including "ALL CLIENT", an account
    // number and an empty field.
    o.iProClient = account == "PRO" ? 1 : account == "ALL" ? 4 : 2;
    // "ALL CLIENT" is exactly ten characters long, so a limit below 10 on the account above would
    // break this comparison.
    if (account == "ALL CLIENT") OsqActPut(o.cSelectionAccount, "ACCOUNT");
    OsqActPut(o.cBranchId, EntryText(kOsqBranchField), 4);
    OsqActPut(o.cTraderId, EntryText(kOsqDealerField), 5);
    // Only the logged-on derivatives user's own branch and user.
    const CMarketSession& co = gApp.m_MarketSession[1];
    // In an on-behalf session the dealer's number counts as the user's own number.
    const int32_t own = co.m_bOnBehalf != 0 ? co.m_nDealerId : co.m_nUserId.Load();
    // The numbers are compared as text, so an empty field or one with a leading zero does not
    // match: "07" is not "7".
    if (OsqActText(o.cBranchId, sizeof o.cBranchId) != std::to_string(co.GetShared().nBranchNumber) ||
        OsqActText(o.cTraderId, sizeof o.cTraderId) != std::to_string(own)) {
        ShowStatus(0, "Cannot cancel orders");
        return;
    }
    // Any position: the "Pos" field is not used here.
    o.cTradeChar1 = o.cOpenClose = o.cCoverUncover = o.cTradeChar2 = '0';
    if (m_nMarketIndex != 1) return;
    COrderFO order;
    // The flag makes the order model ask this window's question and send the request at once.
    gApp.m_bQuickCancel = 1;
    const int sent = order.QuickCancelAll(o, WT_OUTSTANDING_ORDERS_INQUIRY);
    // The flag belongs to the whole application, so it is cleared straight after the call, whether
    // or not the request was sent.
    gApp.m_bQuickCancel = 0;
    if (sent == 0) {
        std::string why;
        int field = 0;
        const int id = order.GetErrorText(why, &field);
        // When the dealer answered no to the question there is nothing to report, so the status
        // line is left as it is.
        if (id != kQuickCancelAnsweredNo && !why.empty()) ShowStatus(0, why.c_str());
    }
}

// ---- a cancellation confirmed ----

LRESULT COutstandingOrdersInq::OnOrderRowChanged(WPARAM wParam, LPARAM lParam) {
    double number = 0;
    const void* data = nullptr;
    // The high word of wParam is the length of the data; a message shorter than an order number is
    // not read. The number is copied out because the data must not be used after the release
    // below.
    const bool read = lParam != 0 && gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr &&
                      HIWORD(wParam) >= sizeof number;
    if (read) std::memcpy(&number, data, sizeof number);
    if (lParam != 0) gApp.m_Utility.ReleaseMessage(lParam, 1);
    if (!read || number == 0) return 1;
    // Confirmation and refusal both end the wait, so an order whose cancellation was refused can
    // be cancelled again with Delete.
    m_CancelsInFlight.erase(number);
    // A refused cancellation (2072) marks nothing.
    if (LOWORD(wParam) == kOsqCancelRejected) return 1;
    for (UINT id : {kOsqBuyGrid, kOsqSellGrid}) {
        CGridCtrl* g = Grid(id);
        // Every row is searched, not just the page's count, because FillPageRows leaves the old
        // cells of a side that has no rows.
        for (int row = 0; row < kOsRowsPerSide; ++row) {
            if (OrderNumberAt(g, row) != number) continue;
            // A cancelled order is no longer outstanding: its open quantity leaves the side's
            // total, once (a repeated confirmation finds the row marked already).
            if (g->GetItemText(row, 8) != "CXL") {
                const bool buy = id == kOsqBuyGrid;
                const RECORD_DATA& order = buy ? m_Page.Buy[row] : m_Page.Sell[row];
                double& total = buy ? m_Page.dTotalBuy : m_Page.dTotalSell;
                // The cells may be older than the page, so the total changes only if the page's
                // own row holds this order. With a total of 500 and an order of 200, the new total
                // is 300; it never falls below 0.
                if (row < (buy ? m_Page.iBuyCount : m_Page.iSellCount) && order.dOrderNumber == number) {
                    total = std::max(0.0, total - order.lQuantity);
                    FillPageTotals();
                }
            }
            g->SetItemText(row, 8, "CXL", 1);
            g->Invalidate();
            // The search ends with the first row found, so one message marks one row.
            return 1;
        }
    }
    return 1;
}
