// How the order entry window opens: every WM_OPEN_WINDOW carries a pooled node that the window owns
// from the moment it arrives and releases exactly once, whatever path the handler takes. A request
// (open kind 0) opens a new order, the order-number form of a modification or cancellation, or the
// quick cancellation; the window's own lookups come back as open kinds 1 and 2 (a fetched order)
// and 4 (auction details). Every opening rebuilds the form: an entry in progress is not kept.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/gedit.h"
#include "core/utility.h"
#include "ldb/lookupkeys.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "orderentry/orderwindow.h"
#include "orders/ordertext.h"
#include "platform/resource.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/mdichild.h"

namespace {

using ordertext::Put;
using ordertext::PutWhole;
using ordertext::Text;

// Index into gApp.m_pFont of the font that OnOpenWindow gives the two decimal fields. The entry
// may be null, and the fields then keep the font they have.
constexpr int kPriceFontEntry = 16;
// MARKET has six letters, the same limit that OnToggleMarketPrice sets on the decimal part before
// it writes the word there.
constexpr int kMarketPriceWidth = 6;
// A CGEdit accepts two decimals unless told otherwise; nothing sets the view's price precision for
// the order window.
constexpr int kCashPriceDecimals = 2;

void Show(CWidgetWnd* c, bool shown) {
    if (c) c->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}
bool Visible(CWidgetWnd* c) { return c != nullptr && c->IsWindowVisible(); }

// The frame of a view found by window type takes the focus, as a window that keeps it after the
// order window opened.
void FocusFrameOf(CWnd* view) {
    // The cast gives null for a null view as well as for a window of another class, so callers may
    // pass whatever the window search returned.
    auto* v = dynamic_cast<CMDIChildView*>(view);
    CMDIChild* frame = v != nullptr ? v->GetFrame() : nullptr;
    if (frame == nullptr) return;
    frame->SetFocusOnShow(2);
    frame->SetFocus();
}

// Tells a complete order number from a partly typed or empty one: exactly 16 characters, each a
// digit, so a sign, blank or point fails.
bool SixteenDigits(const std::string& text) {
    if (text.size() != 16) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

// ---- the message ----

LRESULT COrderWindow::OnOpenWindow(WPARAM wParam, LPARAM lParam) {
    // Without a node there is nothing to release, so this return comes before the release helper
    // is set up.
    if (lParam == 0) return 0;
    // One release on every path below.
    const auto release = [lParam] { gApp.m_Utility.ReleaseMessage(lParam, 1); };
    // The slices of an order are being sent: that order and its form stay as they are.
    if (gApp.m_Utility.m_bOrderWindowWait.load() == 1) {
        release();
        return 0;
    }
    // ApplyBandPrice switches this field to free input for a moment to write MARKET. An opening
    // starts again from the checked mode, so letters are not left acceptable in the integer part.
    if (CGEdit* price = Field(FLD_PRICE)) price->SetInputMode(GEM_CHECKED_NUMBER);
    if (gApp.m_Utility.IsFunctionAllowed(WT_ORDER_WINDOW) == 0) {
        // A window the user may not open gives its slot back before the node is released. The
        // fields filled by an earlier opening are not rebuilt on this path.
        gApp.SetWindowFree(WT_ORDER_WINDOW, 0, 1);
        release();
        return 0;
    }
    m_strKeyText.clear();
    m_cKeyFlag1 = m_cKeyFlag2 = 1;
    if (CWidgetWnd* price = GetControl(FLD_PRICE)) {
        // Without a session there is no screen factor, and the field is placed at scale 1.
        const RECT place = FieldRect(FLD_PRICE, SessionExists() ? gApp.m_fXFactor : 1.0f);
        price->MoveWindow(&place, TRUE);
        price->ModifyStyle(0, WS_BORDER);
    }

    const void* data = nullptr;
    // wParam packs two numbers: the kind in the low word and the record length in the high word.
    // For example 0x00780001 is kind 1 with a record of 120 bytes.
    const int kind = LOWORD(wParam);
    const size_t length = HIWORD(wParam);
    // Kinds 1, 2 and 4 carry an ORDER_INFO, and every other kind is read as an
    // ORDER_ACTION_REQUEST. The memcpy calls below take the full size of the struct, so this
    // minimum keeps them from reading past the record.
    const size_t needed = kind == 1 || kind == 2 || kind == 4 ? sizeof(ORDER_INFO) : sizeof(ORDER_ACTION_REQUEST);
    // A record shorter than its kind's opens nothing.
    if (!gApp.m_Utility.LockMessage(lParam, &data, 1) || data == nullptr || length < needed) {
        // The node is released here even when locking it failed, because the window owns it either
        // way.
        release();
        return 0;
    }
    // Cleared after the length check, so a rejected message leaves the remembered account and
    // participant alone.
    m_strLastAccount.clear();
    m_strLastParticipant.clear();
    m_bPriceHidden = 0;
    m_nOpeningKind = kind;

    if (kind == 1 || kind == 2) {
        ORDER_INFO order{};
        // The record is copied to the stack first, since data must not be read once the node is
        // released.
        std::memcpy(&order, data, sizeof order);
        release();
        // Phase 1 marks a form built from a fetched order. The new order, modification and
        // cancellation requests below set 0, while auction details and the quick cancellation
        // leave the phase as it was.
        m_nPhase = 1;
        StoreOrderRecord(order);
        if (kind == 1) {
            ShowFetchedModification(m_pFetchedOrder.get());
            // Remembered after the form is filled, because the texts are read back from the fields
            // and not from the record.
            SetLastAccount(FieldText(FLD_ACCOUNT), FieldText(FLD_PARTICIPANT));
            if (CWidgetWnd* book = GetControl(FLD_BOOKTYPE)) book->SetFocus();
        } else {
            ShowFetchedCancellation(m_pFetchedOrder.get());
            SetFocus();
        }
        return 0;
    }
    // Auction details do not return early: they go on to the font step at the end, and the node is
    // released there.
    if (kind == 4) {
        ORDER_INFO order{};
        std::memcpy(&order, data, sizeof order);
        StoreOrderRecord(order);
        ShowAuctionDetails();
    } else {
        ORDER_ACTION_REQUEST request{};
        std::memcpy(&request, data, sizeof request);
        // A request is stored as kind -1, not as the kind it came with. OnNotify compares this
        // member with 4, so a request form goes through its entry-state gate.
        m_nOpeningKind = -1;
        // Picking an order in the outstanding orders while a modification (cancellation) is on
        // screen continues that modification (cancellation) with the picked order.
        CMDIChild* frame = GetFrame();
        // m_pRequest still holds the previous request here, so this test has to run before the
        // reset below. If a modification is on screen and the picked order arrives with another
        // action, the action becomes kActionOrderModify.
        if (m_pRequest != nullptr && frame != nullptr && frame->IsWindowVisible() &&
            request.nRequester == kRequesterOutstanding &&
            (m_pRequest->nAction == kActionOrderModify || m_pRequest->nAction == kActionOrderCancel))
            request.nAction = m_pRequest->nAction;
        // CopyRequest leaves the auction number and the second leg untouched in some cases.
        // Starting from a fresh, zeroed request keeps those of the previous order from showing up
        // in this one.
        m_pRequest.reset();
        CopyRequest(request);
        // An answer to an inquiry of an earlier form is no longer awaited.
        m_dAskedOrderNumber = 0;
        // The cases work from the copy in m_pRequest, so each can release the node before it
        // builds its form.
        switch (m_pRequest->nAction) {
        case kActionNewOrder:
            release();
            m_nPhase = 0;
            m_bAuctionRequest = 0;
            m_bPriceHidden = 0;
            // The result is not looked at: the steps below also run after an opening that escaped.
            // ApplyDecimalLimits forms its contract key from the field texts and therefore has to
            // follow the filling.
            OpenNewOrder(*m_pRequest);
            SetLastAccount(FieldText(FLD_ACCOUNT), FieldText(FLD_PARTICIPANT));
            ApplyDecimalLimits();
            m_strSavedPrice = FieldText(FLD_PRICE);
            return 0;
        case kActionOrderModify:
            release();
            m_nPhase = 0;
            OpenModification(*m_pRequest);
            return 0;
        case kActionOrderCancel:
            release();
            m_nPhase = 0;
            OpenCancellation(*m_pRequest);
            return 0;
        case kActionQuickCancel:
            release();
            OpenQuickCancel();
            return 0;
        // An action without a case builds no form here. Its request stays in m_pRequest, and the
        // handler ends with the font step and the release.
        default: break;
        }
    }
    for (int field : {FLD_PRICEDEC, FLD_TRIGGERDEC}) {
        CWidgetWnd* c = GetControl(field);
        if (c != nullptr && SessionExists() && gApp.m_pFont[kPriceFontEntry] != nullptr)
            c->SetFont(*gApp.m_pFont[kPriceFontEntry], TRUE);
    }
    release();
    return 0;
}

// Copies field by field into m_pRequest, creating it if needed. The auction number and the second
// leg's contract are copied under conditions and otherwise keep what m_pRequest held, so a caller
// that wants no leftovers resets it first, as OnOpenWindow does.
void COrderWindow::CopyRequest(const ORDER_ACTION_REQUEST& from) {
    if (m_pRequest == nullptr) m_pRequest = std::make_unique<ORDER_ACTION_REQUEST>();
    ORDER_ACTION_REQUEST& to = *m_pRequest;
    to.nSide = from.nSide;
    to.nAction = from.nAction;
    to.dOrderNumber = from.dOrderNumber;
    to.nRequester = from.nRequester;
    to.nMarket = from.nMarket;
    Put(to.cBook, Text(from.cBook));
    Put(to.cInstrument, Text(from.cInstrument));
    Put(to.cSymbol, Text(from.cSymbol));
    Put(to.cSeries, Text(from.cSeries));
    Put(to.cExpiryDate, Text(from.cExpiryDate));
    Put(to.cStrikePrice, Text(from.cStrikePrice));
    Put(to.cOptionType, Text(from.cOptionType));
    Put(to.cQuantity, Text(from.cQuantity));
    Put(to.cPrice, Text(from.cPrice));
    to.nAccountKind = from.nAccountKind;
    PutWhole(to.cAccount, Text(from.cAccount));
    Put(to.cRemarks, Text(from.cRemarks));
    to.lFetchAtOnce = from.lFetchAtOnce;
    // Other requesters do not hand over an auction number; after the reset in OnOpenWindow it is
    // then 0.
    if (from.nRequester == kRequesterAuction) to.nAuctionNumber = from.nAuctionNumber;
    to.lLegsOrFocus = from.lLegsOrFocus;
    const bool multiLeg = from.nAction == kActionSpreadOrder || from.nAction == kActionMultiLegModify ||
                          from.nAction == kActionMultiLegCancel;
    // The second leg's contract needs three things: a multi-leg action, an active session 1 and a
    // non-empty instrument. Its price and quantity further down are copied without these
    // conditions.
    if (multiLeg && SessionExists() && gApp.m_MarketSession[1].m_bActive.Load() == 1 && !Text(from.cLeg2Instrument).empty()) {
        Put(to.cLeg2Instrument, Text(from.cLeg2Instrument));
        Put(to.cLeg2Symbol, Text(from.cLeg2Symbol));
        Put(to.cLeg2Series, Text(from.cLeg2Series));
        Put(to.cLeg2ExpiryDate, Text(from.cLeg2ExpiryDate));
        Put(to.cLeg2StrikePrice, Text(from.cLeg2StrikePrice));
        Put(to.cLeg2OptionType, Text(from.cLeg2OptionType));
    }
    to.lCombinationRow = from.lCombinationRow;
    Put(to.cLeg2Price, Text(from.cLeg2Price));
    Put(to.cLeg2Quantity, Text(from.cLeg2Quantity));
    to.lColFlag = from.lColFlag;
}

// The new copy destroys the earlier one, so a pointer taken with m_pFetchedOrder.get() must not be
// used after another call.
void COrderWindow::StoreOrderRecord(const ORDER_INFO& order) { m_pFetchedOrder = std::make_unique<ORDER_INFO>(order); }

// ---- the openings of a request ----

void COrderWindow::ApplyPriceFieldSizes(const std::string& instrument, bool fetched) {
    // The number decides how the fields are limited: from 201 up by text length, below that by
    // digit counts. An instrument whose number comes back under 201 takes the second way.
    const int number = CUtility::GetInstrumentNumber(instrument.c_str());
    auto limit = [this](int field, int n) {
        if (CGEdit* e = Field(field)) e->ResetTextLimit();
        LimitControlText(field, n);
    };
    // Eight characters hold the integer part of the largest band price, 21474836. The trigger and
    // strike limits also depend on whether the order was fetched: 8 and 10 then, 7 and 12 for a
    // new order.
    if (number >= 201) {
        limit(FLD_PRICE, 8);
        limit(FLD_TRIGGER, fetched ? 8 : 7);
        // A market order's decimals show MARKET, which two characters would cut.
        limit(FLD_PRICEDEC, m_bMarketPrice ? kMarketPriceWidth : 2);
        limit(FLD_TRIGGERDEC, 2);
        limit(FLD_STRIKE, fetched ? 10 : 12);
        return;
    }
    for (int field : {FLD_PRICE, FLD_TRIGGER})
        if (CGEdit* e = Field(field)) e->SetDecimalDigits(fetched ? 6 : 7, kCashPriceDecimals);
}

// Resets the form, restores the layout and sets the limits before the request's values go in.
// Returns 0 when the form could not be filled, otherwise 1.
int COrderWindow::OpenNewOrder(const ORDER_ACTION_REQUEST& request) {
    ResetForm();
    RestoreStandardLayout();
    ApplyPriceFieldSizes(Text(request.cInstrument), false);
    SetFieldText(FLD_REMARKS, std::string());
    ShowField(FLD_REMARKS, false);
    // OnEscape leaves the half-built form, and the steps that show the frame and set the focus are
    // skipped.
    if (FillFormFromRequest() == 0) {
        OnEscape();
        return 0;
    }
    // The list is emptied before it is filled, so entries of an earlier opening do not remain in
    // it.
    ClearEditItems(FLD_OPENCLOSE);
    FillOpenCloseList(FLD_OPENCLOSE);
    if (CMDIChild* frame = GetFrame()) {
        frame->ShowChild(SW_SHOW);
        frame->SetFocus();
    }

    // The focus goes to the first thing the dealer still has to enter. The tests run in order: a
    // symbol that equals string 61646 wins over an AU book, and that wins over a fixed default
    // quantity, which lets the dealer start at the price.
    int first = FLD_QUANTITY;
    if (Text(request.cSymbol) == ::LoadString(61646))
        first = FLD_BOOKTYPE;
    else if (Text(request.cBook) == "AU")
        first = FLD_AUCTIONNO;
    else if (HasFixedDefaultQuantity())
        first = gApp.m_bOrderPriceFocus == 1 ? FLD_PRICEDEC : FLD_PRICE;
    if (CWidgetWnd* c = GetControl(first)) {
        c->SetFocus();
        // From 0 to -1 selects the whole text, so the first key typed replaces the default.
        c->SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(-1));
    }

    if (request.nRequester == kRequesterAuction) {
        EnterUnderlyingAuction();
        OnDefaultAction();
    }
    // This and the depth window below take the focus away from the field chosen above. If both are
    // found, the depth window gets it, being last.
    if (CWnd* auction = CUtility::GetTopWindowOfKind(WT_AUCTION_INQUIRY)) FocusFrameOf(auction);
    if (request.lLegsOrFocus == 1) {
        int16_t depth = WT_MBP;
        // The requester picks the kind of depth window that gets the focus back; WT_MBP stands for
        // every requester not named here.
        if (request.nRequester == 21 || request.nRequester == kRequesterAggregate)
            depth = WT_MBA;
        else if (request.nRequester == 23 || request.nRequester == kRequesterTBillDepth)
            depth = WT_TBILL_MBP;
        if (CWnd* window = CUtility::GetTopWindowOfKind(depth)) FocusFrameOf(window);
    }
    // Set after the steps above, whatever state they left. In state 0 the gate of OnNotify lets
    // keys through.
    m_nState = 0;
    UpdateStatusLine();
    OpenField(FLD_INSTRUMENT, true);
    Invalidate();
    return 1;
}

// Shared by modification and cancellation. The flag matters only at the end, where it chooses
// which of the two lookups starts.
int COrderWindow::OpenByOrderNumber(const ORDER_ACTION_REQUEST& request, bool modification) {
    PrepareOrderNumberForm();
    RestoreStandardLayout();
    // A whole number of at most 16 digits; nothing for 0, so the dealer types into an empty field.
    std::string number;
    if (request.dOrderNumber != 0) {
        char text[64];
        // "%.0f" writes the double without point or exponent, so 1100000000012345 stays those 16
        // digits. A double holds whole numbers exactly up to 9007199254740992.
        std::snprintf(text, sizeof text, "%.0f", request.dOrderNumber);
        number = std::string(text).substr(0, 16);
    }
    SetFieldText(FLD_ORDERNO, number);
    CMDIChild* frame = GetFrame();
    if (frame != nullptr) frame->ShowChild(SW_SHOW);

    // The list windows keep the focus so that the dealer goes on picking orders there.
    CWnd* keeper = CUtility::GetTopWindowOfKind(WT_OUTSTANDING_ORDERS_INQUIRY);
    // The windows are tried in order. The outstanding orders list comes last and counts only if it
    // is visible and the number field holds a full 16 digits; with a partial or empty number the
    // dealer has to type here.
    if (keeper == nullptr) keeper = CUtility::GetTopWindowOfKind(WT_SPREAD_OUTSTANDING_DETAILS);
    if (keeper == nullptr) {
        CWnd* list = gApp.GetWindow(WT_OUTSTANDING_ORDERS_LIST, 0);
        if (list != nullptr && CUtility::IsVisibleWindow(list) && SixteenDigits(FieldText(FLD_ORDERNO))) keeper = list;
    }
    // The cast is null when no keeper was found, and the focus then goes to the frame and on to
    // the order number.
    if (auto* view = dynamic_cast<CWidgetWnd*>(keeper)) {
        view->SetFocus();
    } else {
        if (frame != nullptr) frame->SetFocus();
        if (CWidgetWnd* c = GetControl(FLD_ORDERNO)) c->SetFocus();
    }
    // Reset before the lookup starts, so a state set by StartModification or StartCancellation is
    // not overwritten.
    m_nState = 0;
    UpdateStatusLine();
    Invalidate();
    if (request.lFetchAtOnce != 0) {
        if (modification)
            StartModification();
        else
            StartCancellation();
    }
    return 1;
}

int COrderWindow::OpenModification(const ORDER_ACTION_REQUEST& request) { return OpenByOrderNumber(request, true); }

int COrderWindow::OpenCancellation(const ORDER_ACTION_REQUEST& request) { return OpenByOrderNumber(request, false); }

int COrderWindow::OpenQuickCancel() {
    // Its result is not needed: a form it could not fill has escaped already.
    PrepareQuickCancelForm();
    LayoutQuickCancelRow();
    if (CMDIChild* frame = GetFrame()) {
        frame->ShowChild(SW_SHOW);
        frame->SetFocus();
    }
    // A market text that names no session reads no session: the dealer's focus.
    const int market = CAppSession::GetMarketIndex(FieldText(FLD_MARKET));
    // An index other than 0 or 1 must not reach m_MarketSession. The -1 used instead matches no
    // user type, and the focus goes to FLD_PROCLI.
    const int userType = (market == 0 || market == 1) && SessionExists()
                             ? gApp.m_MarketSession[static_cast<size_t>(market)].m_nUserType
                             : -1;
    // User type 4 starts at the branch and type 5 at the user, in line with OnNotify, which
    // enables both fields for type 4 but only the user for type 5.
    const int first = userType == 4 ? FLD_BRANCH : userType == 5 ? FLD_USER : FLD_PROCLI;
    if (CWidgetWnd* c = GetControl(first)) c->SetFocus();
    m_nState = 0;
    UpdateStatusLine();
    OpenField(FLD_MARKET, false);
    // Written after the focus was chosen, so that choice used the market text left by the form's
    // preparation.
    SetFieldText(FLD_MARKET, CAppSession::GetMarketName(1));
    Invalidate();
    return 1;
}

// ---- fetched orders ----

int COrderWindow::ShowFetchedModification(ORDER_INFO* order) { return ShowFetchedOrder(order, true); }

int COrderWindow::ShowFetchedCancellation(ORDER_INFO* order) { return ShowFetchedOrder(order, false); }

// Turns the record into a request, fills the form the way a new order is filled, lays the order's
// own details over it and then closes the fields that may not change. Returns 1 in every case,
// also for a null order.
int COrderWindow::ShowFetchedOrder(ORDER_INFO* order, bool modification) {
    if (order == nullptr) return 1;
    // The whole order as fetched is kept for a cancellation, apart from the texts the form shows.
    if (!modification) m_CancellationRecord = *order;
    for (int field : {FLD_MARKET, FLD_ORDERNO}) ShowField(field, false);
    for (int label : {LBL_TITLE, LBL_MARKET, LBL_ORDERNO}) Show(GetLabel(label), false);
    // FillFormFromRequest is the filling that OpenNewOrder uses too, so the order must first be in
    // the form of a request.
    FillRequestFromOrder(order);
    ResetForm();
    FillFormFromRequest();
    RestoreStandardLayout();
    // Runs after the filling because the width of the decimals depends on m_bMarketPrice. A
    // cancellation needs no limits, as its visible fields are closed further down.
    if (modification) ApplyPriceFieldSizes(Text(order->cInstrumentName), true);

    SetFieldText(FLD_ACCOUNT, Text(order->cAccountNumber));
    SetFieldText(FLD_REMARKS, std::string());
    ShowField(FLD_REMARKS, false);
    SetFieldText(FLD_PARTICIPANT, Text(order->cParticipant));
    SelectEditItem(FLD_OPENCLOSE, std::string(1, order->cOpenClose), 1, 0);
    // One number carries two marks: 1 and 3 show COL in the order type, 2 and 3 show BOC as the
    // validity. An order with flags 3 and validity 1 thus shows both COL and BOC.
    const int flags = order->iOrderTypeFlags;
    SelectEditItem(FLD_ORDERTYPE, flags == 1 || flags == 3 ? "COL" : "OTYPE", 1, 0);
    // Selecting an item only shows the text; the Apply call after it brings the rest of the form
    // in line. A value other than 1 or 2 leaves the field as the filling left it.
    if (order->iTermsFlag == 1) {
        SelectEditItem(FLD_MFAON, "AON", 1, 0);
        ApplyAllOrNone(FLD_MFAON);
    } else if (order->iTermsFlag == 2) {
        SelectEditItem(FLD_MFAON, "MF", 1, 0);
        ApplyMinimumFill(FLD_MFAON);
    }
    if (order->iProClient == 1) {
        SelectEditItem(FLD_PROCLI, ::LoadString(61480), 1, 0);
        ApplyProAccountType(FLD_PROCLI);
    } else if (order->iProClient == 2) {
        SelectEditItem(FLD_PROCLI, ::LoadString(61481), 1, 0);
        ApplyClientAccountType(FLD_PROCLI);
    }
    // The client of an order cannot be changed by a modification.
    if (modification && m_pRequest != nullptr && (m_pRequest->nMarket == 0 || m_pRequest->nMarket == 1))
        for (int field : {FLD_PROCLI, FLD_PARTICIPANT, FLD_ACCOUNT}) OpenField(field, false);
    // Written again because the account type steps above may have changed both fields. An empty
    // text in the record does not wipe what the form shows.
    if (!Text(order->cParticipant).empty()) SetFieldText(FLD_PARTICIPANT, Text(order->cParticipant));
    if (!Text(order->cAccountNumber).empty()) SetFieldText(FLD_ACCOUNT, Text(order->cAccountNumber));

    // GTDT and GTD are easily confused: 4 selects GTDT and applies a date, 5 selects GTD and
    // applies a number of days. An unlisted value keeps the validity already shown.
    switch (order->iValidity) {
    case 1:
        SelectEditItem(FLD_VALIDITY, flags == 2 || flags == 3 ? "BOC" : "DAY", 1, 0);
        ApplyValidity(FLD_VALIDITY);
        break;
    case 2:
    case 3:
        SelectEditItem(FLD_VALIDITY, order->iValidity == 2 ? "IOC" : "GTC", 1, 0);
        ApplyValidity(FLD_VALIDITY);
        break;
    case 4:
        SelectEditItem(FLD_VALIDITY, "GTDT", 1, 0);
        ApplyGoodTillDate(FLD_VALIDITY);
        break;
    case 5:
        SelectEditItem(FLD_VALIDITY, "GTD", 1, 0);
        ApplyGoodForDays(FLD_VALIDITY);
        break;
    default: break;
    }

    // The details, each only where the steps above left its field shown.
    auto detail = [this](int field, const std::string& text) {
        if (Visible(GetControl(field))) SetFieldText(field, text);
    };
    detail(FLD_CPID, Text(order->cOpBrokerId));
    const int16_t book = order->iBookType;
    // By the numbers of GetBookNumber these are SL, NT, RD, AU and MT. Hiding the field first
    // makes the detail call below skip it, so no disclosed volume is written for these books.
    if (book == 3 || book == 4 || book == 6 || book == 7 || book == 10) ShowField(FLD_DISCLOSED, false);
    if (!Text(order->cDisclosedVol).empty()) detail(FLD_DISCLOSED, Text(order->cDisclosedVol));
    detail(FLD_MFQTY, Text(order->cMinFillQty));
    // The visibility of the integer part stands for both parts. A trigger of "985.50" is written
    // as "985" and "50".
    if (Visible(GetControl(FLD_TRIGGER))) {
        std::string integerPart, decimals;
        CUtility::SplitAtPoint(integerPart, decimals, Text(order->cTriggerPrice));
        SetFieldText(FLD_TRIGGER, integerPart);
        SetFieldText(FLD_TRIGGERDEC, decimals);
    }
    detail(FLD_GTDAYS, Text(order->cGoodTillDays));
    detail(FLD_GTDATE, Text(order->cGoodTillDate));
    detail(FLD_AUCTIONNO, Text(order->cAuctionNumber));
    detail(FLD_SETTLEMENT, std::to_string(order->iAuctionField));
    detail(FLD_TIME1, Text(order->cAuctionStartTime));
    detail(FLD_TIME2, Text(order->cAuctionEndTime));

    if (modification) {
        // Relies on the order of the field ids: whatever lies between FLD_ORDERTYPE and
        // FLD_OPTTYPE is closed. A new id placed inside this range is closed for modifications as
        // well.
        for (int field = FLD_ORDERTYPE; field <= FLD_OPTTYPE; ++field)
            if (Visible(GetControl(field))) OpenField(field, false);
    } else {
        for (int field = 0; field <= FLD_REMARKS; ++field)
            if (Visible(GetControl(field))) OpenField(field, false);
        // An auction order is shown by its underlying, with the series GS in place of an expiry.
        if (IsAuctionBook()) {
            ShowField(FLD_EXPIRY, false);
            SetFieldText(FLD_INSTRUMENT, "UNDIRD");
            OpenField(FLD_INSTRUMENT, false);
            SetFieldText(FLD_SERIES, "GS");
            ShowField(FLD_SERIES, true);
        }
    }
    m_nState = 0;
    UpdateStatusLine();
    Invalidate();
    return 1;
}

// Fills the form from the record that OnOpenWindow has just stored and leaves quantity, price and
// account type open for the dealer. Without a stored record it does nothing.
void COrderWindow::ShowAuctionDetails() {
    ORDER_INFO* order = m_pFetchedOrder.get();
    if (order == nullptr) return;
    // UNDIRD is the fallback: it stays in the record and on screen unless the lookup below finds
    // the security and puts its instrument name in both places.
    Put(order->cInstrumentName, "UNDIRD");
    SetFieldText(FLD_INSTRUMENT, "UNDIRD");
    SetFieldText(FLD_SYMBOL, Text(order->cSymbol));
    SetFieldText(FLD_SERIES, Text(order->cSeries));
    SetFieldText(FLD_REMARKS, "REMARKS");
    for (int field : {FLD_BOOKTYPE, FLD_INSTRUMENT, FLD_SYMBOL, FLD_SERIES, FLD_AUCTIONNO, FLD_SETTLEMENT, FLD_TIME1,
                      FLD_TIME2})
        OpenField(field, false);
    SetFieldText(FLD_AUCTIONNO, Text(order->cAuctionNumber));
    SetFieldText(FLD_SETTLEMENT, std::to_string(order->iAuctionField));
    SetFieldText(FLD_TIME1, Text(order->cAuctionStartTime));
    SetFieldText(FLD_TIME2, Text(order->cAuctionEndTime));

    // The cash security of the underlying names the instrument when the database holds it.
    ldb_security_info security{};
    if (SessionExists() && gApp.m_pDB != nullptr) {
        ldb_symbol_series_key key{};
        Put(key.cSymbol, Text(order->cSymbol));
        Put(key.cSeries, "GS");
        if (gApp.m_pDB->GetCMSecurityInfo(key, &security) == 0) {
            Put(order->cInstrumentName, Text(security.cInstrumentName));
            SetFieldText(FLD_INSTRUMENT, Text(order->cInstrumentName));
        }
    }
    // Replaces the series taken from the order above, so the form shows the same series the lookup
    // used.
    SetFieldText(FLD_SERIES, "GS");
    ShowField(FLD_SERIES, true);
    SetFieldText(FLD_QUANTITY, ::LoadString(61650));
    OpenField(FLD_QUANTITY, true);
    for (int field : {FLD_PRICE, FLD_PRICEDEC}) {
        OpenField(field, true);
        ShowField(field, true);
        SetFieldText(field, std::string());
    }
    Show(GetLabel(LBL_PRICEPOINT), true);
    SetFieldText(FLD_PRICE, "0000000");
    SetFieldText(FLD_PRICEDEC, "00");
    // Has to follow the instrument, symbol and series, from which it forms its key, and the "00",
    // which it may shorten.
    ApplyCashPriceDecimals();
    m_bPriceHidden = 0;
    OpenField(FLD_PROCLI, true);
    // Account and participant can be typed only for a client order; string 61481 is the text that
    // ShowFetchedOrder selects for account type 2.
    const bool client = FieldText(FLD_PROCLI) == ::LoadString(61481);
    OpenField(FLD_ACCOUNT, client);
    OpenField(FLD_PARTICIPANT, client);
    // State 3 is the one OnNotify moves to from state 2. An auction form starts there directly,
    // since opening kind 4 passes by that part of the gate.
    m_nState = 3;
    UpdateStatusLine();
    if (CWidgetWnd* c = GetControl(FLD_QUANTITY)) c->SetFocus();
}

// Fits the decimals field to the precision of the security named by the form. Returns 0 and leaves
// the limit alone when there is no session, no database or no such security.
int COrderWindow::ApplyCashPriceDecimals() {
    if (!SessionExists() || gApp.m_pDB == nullptr) return 0;
    ldb_contract_key key{};
    Put(key.cInstrumentName, FieldText(FLD_INSTRUMENT).substr(0, 7));
    Put(key.cSymbol, FieldText(FLD_SYMBOL).substr(0, 11));
    Put(key.cSeries, FieldText(FLD_SERIES).substr(0, 3));
    // An expiry and strike of -1 with option type XX form the key of a security without these, as
    // LookupStepContract does for instrument numbers 1 to 200.
    key.lExpiryDate = -1;
    key.lStrikePrice = -1;
    Put(key.cOptionType, "XX");
    key.iCALevel = 0;
    ldb_security_info security{};
    if (gApp.m_pDB->GetSecurityByContract(key, &security, 0) != 0) return 0;
    const int decimals = security.iPricePrecision;
    if (CGEdit* e = Field(FLD_PRICEDEC)) e->ResetTextLimit();
    LimitControlText(FLD_PRICEDEC, decimals);
    // With a precision of 1 the text "00" becomes "0", with 4 it stays "00". A negative precision
    // counts as 0, because converted to size_t it would be huge and cut nothing.
    SetFieldText(FLD_PRICEDEC, FieldText(FLD_PRICEDEC).substr(0, static_cast<size_t>(decimals < 0 ? 0 : decimals)));
    return 1;
}

// Puts the listed fields back to their standard places, so that a form does not inherit positions
// from the one shown before it.
void COrderWindow::RestoreStandardLayout() {
    const float u = SessionExists() ? gApp.m_fXFactor : 1.0f;
    for (int field : {FLD_PROCLI, FLD_ACCOUNT, FLD_MARKET, FLD_BOOKTYPE, FLD_INSTRUMENT, FLD_SYMBOL, FLD_SERIES,
                      FLD_EXPIRY, FLD_STRIKE, FLD_OPTTYPE, FLD_BUYSELL, FLD_OPENCLOSE, FLD_ORDERTYPE}) {
        RECT place = FieldRect(field, u);
        // The strike field has its own place instead of the one from FieldRect. Only the
        // horizontal edges are scaled: at a factor of 1.5 it reaches from 585 to 675, while top
        // and bottom stay at 5 and 18.
        if (field == FLD_STRIKE)
            place = RECT{static_cast<int>(390.0f * u), 5, static_cast<int>(450.0f * u), 18};
        if (CWidgetWnd* c = GetControl(field)) c->MoveWindow(&place, TRUE);
    }
}

