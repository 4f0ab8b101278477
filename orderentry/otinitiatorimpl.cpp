/*
 * Turns a request for an order, trade, multi-leg or status window into a posted WM_OPEN_WINDOW
 * message. InitiateOrderWindow takes the contract from a visible security list or keeps the
 * requester's, looks the instrument up, and lets ApplyOrderDefaults or SetPlaceholderContract fill
 * the rest. It then posts to a kept dialog, or finds a window through the free marks in gApp. The
 * helpers change the one request through a pointer, so their order matters: the book is mapped
 * after the list step, and the last defaults follow the lookup. A request can end early without a
 * message, for instance when another entry window is in use.
 */
#include "orderentry/otinitiatorimpl.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "orders/ordertext.h"
#include "platform/controls.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/widgetwnd.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/appfactory.h"

namespace {

using ordertext::Put;
using ordertext::PutWhole;
using ordertext::Text;

// Kept-dialog slots the initiator posts to or closes.
constexpr int kSecurityListSlot = 0;
constexpr int kOfflineOrderSlot = 8;
constexpr int kCloseoutOrderSlot = 30;
constexpr int kPriceYieldCalculatorSlot = 34;
constexpr int kCloseoutOfflineSlot = 35;
constexpr int kSecurityListControl = 1057;

const CMarketSession& Session(int market) { return gApp.m_MarketSession[static_cast<size_t>(market)]; }
bool LoggedOn(int market) { return Session(market).m_bActive.Load() == 1; }

// A text reads as the number 0 (an empty text does too).
bool ReadsAsZero(const char* text, size_t width) { return std::atof(std::string(text, strnlen(text, width)).c_str()) == 0.0; }

// Uses market 1's session whatever the request's market, as ApplyOrderDefaults does too.
std::string Fallback() { return std::to_string(Session(1).FallbackOrderQuantity()); }

// Works on one snapshot, so the kept flag and the handle come from the same reading. Null means no
// kept dialog, which Post and CloseIdleSheet both accept.
HWND DialogHandle(int slot) {
    const DIALOG_SNAPSHOT d = gApp.SnapshotDialog(slot);
    return d.bKept ? d.hDialog : nullptr;
}

bool Post(HWND target, const ORDER_ACTION_REQUEST& request) {
    return target != nullptr &&
           gApp.m_Utility.PostToWindow(target, WM_OPEN_WINDOW, 0, &request, static_cast<WORD>(sizeof request)) != 0;
}

// Gives -1 for actions 10, 15, 16 and 27. InitiateOrderWindow posts those straight to their dialog
// or window when a market watch asks.
int WindowTypeOf(int16_t action) {
    switch (action) {
    case kActionTradeModify:
    case kActionTradeCancel: return WT_TRADE_WINDOW;
    case kActionOrderModify:
    case kActionOrderCancel:
    case kActionNewOrder:
    case kActionQuickCancel: return WT_ORDER_WINDOW;
    case kActionSpreadOrder:
    case kActionMultiLegModify:
    case kActionMultiLegCancel: return WT_MULTI_LEG_ORDER;
    case kActionOrderStatus: return WT_ORDER_STATUS;
    case kActionSpreadOrderStatus: return WT_SPREAD_ORDER_STATUS;
    default: return -1;  // the dialog actions have no window of their own here
    }
}

// Closes an offline sheet unless it is sending; false when it is.
bool CloseIdleSheet(int slot, int32_t busy) {
    HWND sheet = DialogHandle(slot);
    if (sheet == nullptr) return true;
    if (busy) return false;
    ::SendMessage(sheet, WM_CLOSE, 0, 0);
    // SendMessage returns after the sheet has handled WM_CLOSE, so the caller goes on with the
    // close already processed.
    return true;
}

// The quantity of a contract by the lot rule: the security's regular lot (its second lot
// quantity when that is 0), the fallback quantity when the contract is not known.
std::string LotQuantity(const std::string& instrument, const std::string& symbol, const std::string& series,
                        const std::string& expiry, const std::string& strike, const std::string& optionType) {
    // Parts left empty still get a value for the lookup: series and option type become "XX";
    // expiry, strike and level become -1.
    ldb_contract_key key{};
    Put(key.cInstrumentName, instrument);
    Put(key.cSymbol, symbol);
    Put(key.cSeries, series.empty() ? "XX" : series);
    key.lExpiryDate = -1;
    if (!expiry.empty()) {
        int16_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
        key.lExpiryDate =
            CUtility::AddExpiryTimeOfDay(CUtility::DateTimeTextToSeconds(&y, &mo, &d, expiry.c_str(), &h, &mi, &s, nullptr));
    }
    key.lStrikePrice = -1;
    // A future may carry the strike text "-1"; it skips the digit conversion and keeps the -1 set
    // above.
    const bool futures = instrument.compare(0, 3, "FUT") == 0;
    if (!strike.empty() && !(futures && strike == "-1")) {
        std::string digits = strike;
        CUtility::PriceTextToDigits(digits);
        key.lStrikePrice = static_cast<int32_t>(std::strtol(digits.c_str(), nullptr, 10));
    }
    Put(key.cOptionType, optionType.empty() ? "XX" : optionType);
    key.iCALevel = -1;
    ldb_security_info security{};
    // A missing database and a failed lookup both end in the fallback quantity. Otherwise a
    // regular lot of 50 gives "50", and a regular lot of 0 with a second value of 25 gives "25".
    if (gApp.m_pDB == nullptr || gApp.m_pDB->GetSecurityByContract(key, &security, -1) != 0) return Fallback();
    return std::to_string(security.lRegularLot != 0 ? security.lRegularLot : security.lMasterFileNumberC);
}

}  // namespace

// A lambda without captures converts to the plain function pointer the slot holds. The object
// itself is made at the first GetOTInitiator call.
void COTInitiatorImpl::Install() {
    InstallOTInitiatorMaker([]() -> COTInitiator* { return new COTInitiatorImpl(); });
}

// The two tables pair by index, so a new book needs an entry at the same place in both. The whole
// text is compared: "o" gives "OL", but an already mapped "OL" matches no letter and comes back as
// "RL".
std::string COTInitiatorImpl::MapBookLetter(const std::string& book) {
    std::string b = book;
    for (char& c : b) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const UINT letters[4] = {61543, 61544, 61545, 61546};
    const UINT books[4] = {61554, 61556, 61557, 61558};
    for (int i = 0; i < 4; ++i)
        if (b == ::LoadString(letters[i])) return ::LoadString(books[i]);
    return ::LoadString(61554);
}

int COTInitiatorImpl::LookUpInstrumentNumber(const std::string& instrument) {
    if (gApp.m_pDB == nullptr) return -1;
    ldb_instrument_info record{};
    char key[8] = {};
    Put(key, instrument);
    return gApp.m_pDB->GetInstrumentInfo(key, &record) == 0 ? record.iInstrumentNumber : -1;
}

// Follows the application's current market, not the request's; with a market other than 0 or 1 the
// request stays as it came. Because the symbol becomes the placeholder text, the
// ApplyOrderDefaults call at the end finds no contract and skips the lot lookup.
void COTInitiatorImpl::SetPlaceholderContract(ORDER_ACTION_REQUEST* r) {
    const int market = gApp.m_nMarket.load();
    if (market != 0 && market != 1) return;
    const bool quick = r->nAction == kActionQuickCancel;
    r->nMarket = static_cast<int16_t>(market);
    Put(r->cInstrument, quick ? ::LoadString(61752) : market == 1 ? "FUTBLN" : "EQUITY");
    Put(r->cSymbol, ::LoadString(61646));
    Put(r->cSeries, market == 1 ? std::string() : ::LoadString(61648));
    Put(r->cExpiryDate, market == 1 ? ::LoadString(61647) : std::string());
    if (market == 1 && r->nAction == kActionOfflineOrder) Put(r->cLeg2ExpiryDate, ::LoadString(61647));
    Put(r->cStrikePrice, "");
    Put(r->cOptionType, "");
    Put(r->cPrice, ::LoadString(61651));
    Put(r->cQuantity, ::LoadString(61650));
    ApplyOrderDefaults(r);
}

// A visible security list replaces the requester's contract, first by placeholders and then by the
// selected row. With no row selected the placeholders stay; a hidden or absent list leaves the
// request untouched.
void COTInitiatorImpl::TakeContractFromSecurityList(ORDER_ACTION_REQUEST* r) {
    HWND sheet = DialogHandle(kSecurityListSlot);
    if (sheet == nullptr || !::IsWindowVisible(sheet)) return;
    SetPlaceholderContract(r);
    CWidgetWnd* wnd = CWidgetWnd::FromHandle(sheet);
    auto* list = wnd ? dynamic_cast<CListCtrl*>(wnd->GetDlgItem(kSecurityListControl)) : nullptr;
    if (list == nullptr) return;
    const int row = list->GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return;
    Put(r->cBook, list->GetItemText(row, 0));
    Put(r->cInstrument, list->GetItemText(row, 1));
    Put(r->cSymbol, list->GetItemText(row, 2));
    Put(r->cSeries, list->GetItemText(row, 3));
    Put(r->cExpiryDate, list->GetItemText(row, 4));
    Put(r->cStrikePrice, list->GetItemText(row, 5));
    Put(r->cOptionType, list->GetItemText(row, 6));
    Put(r->cPrice, ::LoadString(61651));
    // The row's data points to a 32-bit number: 1 or more picks market 1's fallback quantity,
    // anything lower or a null pointer picks market 0's.
    const auto* data = reinterpret_cast<const int32_t*>(list->GetItemData(row));
    const int market = data != nullptr && *data >= 1 ? 1 : 0;
    Put(r->cQuantity, std::to_string(Session(market).FallbackOrderQuantity()));
}

void COTInitiatorImpl::ApplyOrderDefaults(ORDER_ACTION_REQUEST* r) {
    const ldb_orderdefaults_info& d = gApp.m_OrderDefaults[1];
    const int16_t quantityMode = d.iValues[0];
    const int16_t marketType = d.iValues[1];
    const int16_t accountDefault = d.iValues[2];
    if (r->nAction != kActionSpreadOrder && ReadsAsZero(r->cPrice, sizeof r->cPrice))
        Put(r->cPrice, ::LoadString(61651) + "." + ::LoadString(65287));
    // InitiateOrderWindow maps the book before its own call, so the comparison meets the
    // two-letter code. Market type 1 turns all books but "AU" into "RL".
    if (marketType == 1 && Text(r->cBook) != ::LoadString(61558)) Put(r->cBook, ::LoadString(61554));
    Put(r->cRemarks, Text(d.cText2));
    // The client detail kept for market 1 goes before the configured default. If neither applies,
    // the requester's account stays.
    const CLIENT_DETAIL& last = gApp.m_ClientDetail[1];
    if (last.b) {
        r->nAccountKind = last.c;
        PutWhole(r->cAccount, Text(last.t1));
    } else if (accountDefault == 1) {
        r->nAccountKind = 1;
        PutWhole(r->cAccount, Session(1).GetShared().strBrokerId);
    } else if (accountDefault == 2) {
        r->nAccountKind = 2;
        PutWhole(r->cAccount, Text(d.cText3));
    }
    if (CUtility::GetMarketWatchSelection() != 7) {
        const int16_t k = r->nRequester;
        // Requests from these windows keep the quantity they bring in modes 0 and 1.
        const bool lotDefault = k != kRequesterDepth && k != kRequesterTested && k != kRequesterAggregate &&
                                k != kRequesterTBillDepth;
        if (Text(r->cSymbol) != ::LoadString(61646)) {
            // Mode 0 replaces any quantity by the lot, mode 1 just one that reads as zero. With a
            // lot of 50, a request for "200" becomes "50" in mode 0 and stays "200" in mode 1.
            if (lotDefault && (quantityMode == 0 || (quantityMode == 1 && ReadsAsZero(r->cQuantity, sizeof r->cQuantity))))
                Put(r->cQuantity, LotQuantity(Text(r->cInstrument), Text(r->cSymbol), Text(r->cSeries),
                                              Text(r->cExpiryDate), Text(r->cStrikePrice), Text(r->cOptionType)));
            if (lotDefault && (quantityMode == 0 || (quantityMode == 1 && ReadsAsZero(r->cLeg2Quantity, sizeof r->cLeg2Quantity))) &&
                r->cLeg2Symbol[0] != '\0')
                Put(r->cLeg2Quantity, LotQuantity(Text(r->cLeg2Instrument), Text(r->cLeg2Symbol), Text(r->cLeg2Series),
                                                  Text(r->cLeg2ExpiryDate), Text(r->cLeg2StrikePrice),
                                                  Text(r->cLeg2OptionType)));
        } else if (ReadsAsZero(r->cQuantity, sizeof r->cQuantity)) {
            Put(r->cQuantity, ::LoadString(61650));
            Put(r->cLeg2Quantity, ::LoadString(61650));
        }
        // Runs last, so it overrides what was set above, placeholder included. A fixed text that
        // reads as 0 gives way to the fallback quantity. Requesters 4 and 24 are not exempt here,
        // unlike in modes 0 and 1.
        if (quantityMode == 2 && k != kRequesterTested && k != kRequesterAggregate) {
            const std::string fixed(d.cText1, strnlen(d.cText1, sizeof d.cText1));
            const std::string q = std::atof(fixed.c_str()) != 0.0 ? fixed : Fallback();
            Put(r->cQuantity, q);
            Put(r->cLeg2Quantity, q);
        }
    }
    r->lColFlag = gApp.m_nColDefault;
}

bool COTInitiatorImpl::IsEntryWindowFree(int type) {
    return gApp.GetWindow(type, 0) == nullptr || gApp.IsWindowFree(type, 0) != 0;
}

void COTInitiatorImpl::InitiateOrderWindow(ORDER_ACTION_REQUEST r) {
    if (!SessionExists()) return;
    const int16_t kind = r.nRequester;
    // These requesters keep the contract they name, even while the security list is visible.
    if (kind != kRequesterDepth && kind != kRequesterAggregate && kind != kRequesterTBillDepth)
        TakeContractFromSecurityList(&r);
    // Has to follow the list step, which can write a new book text from its row.
    Put(r.cBook, MapBookLetter(Text(r.cBook)));
    int number = -1;
    bool lookedUp = false;
    if (kind == kRequesterOutstanding || kind == kRequesterSpreadOutstanding || kind == kRequesterPreviousTrades) {
        // These requesters skip both lookup and defaults. Setting the mark on order window 0 lets
        // it be taken again below.
        gApp.SetWindowFree(WT_ORDER_WINDOW, 0, 1);
    } else {
        lookedUp = true;
        number = LookUpInstrumentNumber(Text(r.cInstrument));
        // An unknown instrument leads to placeholders just when no order or trade is named. A
        // request with an order or trade number keeps its market and goes on to the defaults.
        if (number == -1 && r.dOrderNumber == 0 && r.lTradeNumber == 0) {
            SetPlaceholderContract(&r);
        } else {
            if (r.dOrderNumber == 0 && r.lTradeNumber == 0) r.nMarket = 1;
            ApplyOrderDefaults(&r);
        }
    }
    // Instruments numbered 201 and up need the market 1 logon. Without it the request still goes
    // on, but with the placeholder contract.
    if (lookedUp && number >= 201 && !LoggedOn(1)) SetPlaceholderContract(&r);
    if ((r.nAction == kActionMultiLegModify || r.nAction == kActionMultiLegCancel ||
         r.nAction == kActionSpreadOrderStatus) &&
        r.dOrderNumber == 0) {
        if (!LoggedOn(1)) return;
        r.nMarket = 1;
    }
    // Routes to dialogs: the record goes to whatever the slot or window holds.
    if (kind == kRequesterMarketWatch) {
        // None of these targets is made here: if it is not open, Post gets a null handle and the
        // request is dropped.
        switch (r.nAction) {
        case kActionOfflineOrder: Post(DialogHandle(kOfflineOrderSlot), r); return;
        case kActionCloseoutOrder: Post(DialogHandle(kCloseoutOrderSlot), r); return;
        case kActionCloseoutOffline: Post(DialogHandle(kCloseoutOfflineSlot), r); return;
        case kActionMultipleTradeCancel: Post(gApp.GetWindowHandle(WT_MULTIPLE_TRADE_CANCEL, 0), r); return;
        default: break;
        }
    }
    if (kind == kRequesterCalculator) {
        Post(DialogHandle(kPriceYieldCalculatorSlot), r);
        return;
    }
    const int type = WindowTypeOf(r.nAction);
    if (type < 0) return;
    // Comes before TakeFreeWindow, so a sheet that is still sending stops the request before a
    // window is taken.
    if (!CloseIdleSheet(kOfflineOrderSlot, gApp.m_bOfflineEdit)) return;
    if (!CloseIdleSheet(kCloseoutOfflineSlot, gApp.m_bCloseoutEdit)) return;
    const bool closeoutOpen = DialogHandle(kCloseoutOrderSlot) != nullptr;
    // Order, multi-leg and trade windows exclude one another, and an open closeout dialog blocks
    // all three. The type's own window is left to TakeFreeWindow below; the status windows are not
    // restricted.
    if (type == WT_ORDER_WINDOW &&
        (!IsEntryWindowFree(WT_TRADE_WINDOW) || !IsEntryWindowFree(WT_MULTI_LEG_ORDER) || closeoutOpen))
        return;
    if (type == WT_MULTI_LEG_ORDER &&
        (!IsEntryWindowFree(WT_TRADE_WINDOW) || !IsEntryWindowFree(WT_ORDER_WINDOW) || closeoutOpen))
        return;
    if (type == WT_TRADE_WINDOW &&
        (!IsEntryWindowFree(WT_ORDER_WINDOW) || !IsEntryWindowFree(WT_MULTI_LEG_ORDER) || closeoutOpen))
        return;
    CWnd* target = gApp.TakeFreeWindow(type, 1);
    // Status windows can be shared: when none is free, an existing instance 0 gets the new
    // request, and one is made just when there is no instance 0.
    if (target == nullptr && (type == WT_ORDER_STATUS || type == WT_SPREAD_ORDER_STATUS)) {
        target = gApp.GetWindow(type, 0);
        if (target == nullptr) {
            if (!CAppFactory::IsAvailable(type) || gApp.GetWindowCount(type) >= gApp.GetSlotCount(type)) return;
            // The mark is set before the factory runs. With a count of 0 it falls on slot 0, the
            // instance read back below.
            gApp.SetWindowFree(type, gApp.GetWindowCount(type), 1);
            CAppFactory factory;
            CMDIChild* made = type == WT_ORDER_STATUS ? factory.CreateOrderStatusWin(1) : factory.CreateSpdOrderStatusWin(1);
            if (made == nullptr) return;
            target = gApp.GetWindow(type, 0);
        }
    } else if (target == nullptr) {
        // Entry windows are not made here. A visible instance 0 counts as in use and brings the
        // message; a hidden one that could not be taken is marked free and taken again.
        CWnd* first = gApp.GetWindow(type, 0);
        if (first == nullptr) return;
        if (CUtility::IsVisibleWindow(first)) {
            AfxMessageBox("Can not open more windows of this type", MB_OK);
            return;
        }
        gApp.SetWindowFree(type, 0, 1);
        target = gApp.TakeFreeWindow(type, 1);
    }
    if (target == nullptr) return;
    Post(target->GetSafeHwnd(), r);
}
