// Modifying and cancelling an order by its number, the quick cancellation by criteria, and the
// host's direct answers to the window's own inquiries.
//
// An order the local book holds comes back to the window as its own WM_OPEN_WINDOW (kinds 1 and
// 2); a spread or combination order goes to the multi-leg order window; an order held nowhere
// locally is asked of the host, whose answer (1711, 1721) reopens the form. Such an answer, and
// the auction details 1741, reopen the form only when they answer an inquiry the terminal has
// outstanding and this window still waits for that very answer: a late, stray or replayed answer
// must not put an order on a form the dealer is using for something else.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "net/fomessage_fields.h"
#include "orderentry/orderwindow.h"
#include "orders/ordertext.h"
#include "net/othosthelper.h"
#include "orders/othosthelperfo.h"
#include "platform/keys.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/mdichild.h"

namespace {

constexpr unsigned kIdsMarketCO = 61759;
constexpr const char* kInvalidMarketType = "Invalid mkt-type ! ";
constexpr unsigned kIdsCommunicationsFailed = 61722;

// What the order model's lookup answers.
constexpr int kFoundLocally = 0;
constexpr int kSpreadOrder = 70;

// The multi-leg window's order modes and open kinds of a fetched spread or combination order.
constexpr int32_t kMultiLegModeModify = 8;
constexpr int32_t kMultiLegModeCancel = 9;
constexpr WORD kMultiLegOpenModify = 3;
constexpr WORD kMultiLegOpenCancel = 4;

// The error field code of an auction answer (the auction number field).
constexpr int kAuctionErrorField = 25;

bool IsLookupError(int result, bool modification) {
    switch (result) {
    case 68:
    case 71:
    case 102:
    case 103:
    case 61706:
    case 61707:
    case 61709: return true;
    case 61710: return modification;
    default: return false;
    }
}

// The book number of a book text, in the order the answers' records are read.
int16_t BookOfText(const std::string& book) {
    static const std::array<std::pair<const char*, int16_t>, 8> kBooks = {
        {{"RL", 1}, {"ST", 2}, {"OL", 5}, {"RD", 6}, {"AU", 7}, {"SL", 3}, {"NT", 4}, {"MT", 10}}};
    for (const auto& [text, number] : kBooks)
        if (book == text) return number;
    return 0;
}

void EnableControl(CWidgetWnd* c, bool enabled) {
    if (c != nullptr) c->EnableWindow(enabled ? TRUE : FALSE);
}

}  // namespace

// ---- looking an order up by its number ----

int COrderWindow::StartModification() {
    m_nState = 1;
    UpdateStatusLine();
    m_pOrder.reset();
    // Only the derivatives market has an order model: "CM" is refused as any other text.
    const std::string market = FieldText(FLD_MARKET);
    if (market != ::LoadString(kIdsMarketCO)) {
        if (CWidgetWnd* left = GetLabel(LBL_STATUS_LEFT)) left->SetWindowText(std::string());
        AfxMessageBox(kInvalidMarketType, MB_OK);
        // Back to the order number, so that the dealer can correct the market.
        m_nState = 0;
        UpdateStatusLine();
        return 0;
    }
    m_pOrder = std::make_unique<COrderFO>();
    m_MultiLegRecord = MULTILEG_ORDER_REC{};
    m_ModificationRecord = ORDER_INFO{};
    m_ModificationRecord.nAction = kActionModify;
    const std::string number = FieldText(FLD_ORDERNO);
    const int result = m_pOrder->FetchOrderForAction(number.c_str(), &m_ModificationRecord, &m_MultiLegRecord);
    return AfterLookup(result, true, m_ModificationRecord);
}

int COrderWindow::StartCancellation() {
    m_nState = 1;
    UpdateStatusLine();
    m_pOrder = std::make_unique<COrderFO>();
    m_CancellationRecord = ORDER_INFO{};
    m_CancellationRecord.nAction = kActionCancel;
    const std::string number = FieldText(FLD_ORDERNO);
    const int result = m_pOrder->FetchOrderForAction(number.c_str(), &m_CancellationRecord, &m_MultiLegRecord);
    AfterLookup(result, false, m_CancellationRecord);
    return 1;
}

int COrderWindow::AfterLookup(int result, bool modification, const ORDER_INFO& found) {
    m_dAskedOrderNumber = 0;
    if (result == kFoundLocally) {
        m_nState = 4;
        UpdateStatusLine();
        EnableControl(GetControl(FLD_MARKET), false);
        EnableControl(GetControl(FLD_ORDERNO), false);
        // The fetched order comes back as the window's own opening, which shows it (phase 1).
        gApp.m_Utility.PostToWindow(GetSafeHwnd(), WM_OPEN_WINDOW, static_cast<WORD>(modification ? 1 : 2), &found,
                                    static_cast<WORD>(sizeof found));
        return 1;
    }
    if (result == kSpreadOrder) {
        HandToMultiLegWindow(modification);
        return 1;
    }
    if (IsLookupError(result, modification)) {
        // 71: the host was asked; its answer is awaited for this order only.
        if (result == kInquiryPosted) {
            m_dAskedOrderNumber = found.dOrderNumber;
            m_nAskedAction = modification ? kActionModify : kActionCancel;
        }
        ShowOrderError();
        return 1;
    }
    // A lookup that answers nothing known leaves the window usable.
    m_nState = 0;
    UpdateStatusLine();
    return 1;
}

void COrderWindow::HandToMultiLegWindow(bool modification) {
    gApp.m_bCombinationRow = 0;
    m_nState = 4;
    UpdateStatusLine();
    EnableControl(GetControl(FLD_MARKET), false);
    EnableControl(GetControl(FLD_ORDERNO), false);
    OnEscape();
    m_MultiLegRecord.lAction = modification ? kMultiLegModeModify : kMultiLegModeCancel;
    // The first multi-leg order window of the window table takes the order; without one the
    // dealer is told rather than left waiting.
    const HWND target = gApp.GetWindowHandle(WT_MULTI_LEG_ORDER, 0);
    const BOOL posted = target != nullptr &&
                        gApp.m_Utility.PostToWindow(target, WM_OPEN_WINDOW,
                                                    modification ? kMultiLegOpenModify : kMultiLegOpenCancel,
                                                    &m_MultiLegRecord, static_cast<WORD>(sizeof m_MultiLegRecord));
    if (!posted) {
        CUtility::LogApplicationError("Order window: the spread or combination order found could not be handed to "
                                      "the multi-leg order window");
        AfxMessageBox(::LoadString(kIdsCommunicationsFailed), MB_OK);
    }
}

// ---- validation of a fetched order ----

int COrderWindow::ValidateModification() {
    m_bAuctionRequest = 0;
    m_nState = 1;
    UpdateStatusLine();
    RefreshParticipant();
    ORDER_INFO order{};
    BuildOrderInfo(&order);
    order.nAction = kActionModify;
    // The order object of the lookup holds the order as fetched, which the modification is
    // compared with.
    if (m_pOrder == nullptr) {
        m_nState = 0;
        UpdateStatusLine();
        return 1;
    }
    if (IsAuctionBook()) {
        if (m_pOrder->ValidateAuctionNumber(FieldText(FLD_AUCTIONNO).c_str()) == 0) {
            ShowOrderError();
            return 1;
        }
        const int side = FieldText(FLD_BUYSELL) == "BUY" ? 1 : 2;
        const int16_t number = static_cast<int16_t>(std::atoi(FieldText(FLD_AUCTIONNO).c_str()));
        if (m_pOrder->SendRequest1740(FieldText(FLD_SYMBOL).c_str(), number, side) == 0) {
            m_nState = 2;
            ShowMessage(::LoadString(kIdsCommunicationsFailed), -1);
            return 1;
        }
        m_bAuctionRequest = 1;
        return 1;
    }
    const bool passed = m_pOrder->ValidateOrder(order) != 0;
    // The reference-price question's loop may have let a queued Escape hide the form.
    if (!StillValidating(1)) return 1;
    if (!passed) {
        ShowOrderError();
        return 1;
    }

    if (order.iProClient != orderrec::kOwnAccount) {
        // The market of the instrument: derivatives from instrument number 201.
        const int market = InstrumentNumber(ordertext::Text(order.cInstrumentName)) >= 201 ? 1 : 0;
        const size_t m = static_cast<size_t>(market);
        CheckAccount(gApp.m_nOrderEntryDefault2[m], 0);
        // So may the add-account question's.
        if (!StillValidating(1)) return 1;
        const std::string participant = FieldText(FLD_PARTICIPANT);
        if (participant != ordertext::Text(order.cParticipant)) {
            ordertext::Put(order.cParticipant, participant);
            m_pOrder->CopyParticipant(&order);
            if (m_pOrder->ValidateParticipant(market) == 0) {
                ShowOrderError();
                return 1;
            }
        }
    }
    // The PAN of a modification is the order's own, for client and PRO orders alike.
    if (const ORDER_INFO* fetched = GetFetchedOrder()) {
        std::memcpy(order.cPan, fetched->cPan, sizeof order.cPan);
        order.cPan[sizeof order.cPan - 1] = '\0';
        m_pOrder->CopyPan(&order);
    }

    m_nState = 4;
    DisableEntryFields();
    DecideConfirmation(false);
    return 1;
}

int COrderWindow::ValidateCancellation() {
    m_bAuctionRequest = 0;
    m_CancellationRecord.nAction = kActionCancel;
    // The order object of the lookup holds the order as fetched; without it nothing is sent.
    if (m_pOrder == nullptr) {
        m_nState = 0;
        UpdateStatusLine();
        return 1;
    }
    // A cancellation is confirmed as fetched: the order model only keeps the record.
    m_pOrder->ValidateOrder(m_CancellationRecord);
    m_nState = 4;
    SetFocus();
    UpdateStatusLine();
    if (SessionExists() && gApp.m_bOrderConfirmation == 0) ConfirmItself();
    return 1;
}

int COrderWindow::ValidateQuickCancel() {
    m_bAuctionRequest = 0;
    m_nState = 1;
    UpdateStatusLine();
    ORDER_INFO criteria{};
    BuildQuickCancelCriteria(&criteria);
    // Every field of the criteria, the branch and the user too, is locked while the count is awaited.
    for (int field = 0; field < kOrderFieldCount; ++field) SaveFieldEnabled(field);
    m_pOrder.reset();
    // Only the derivatives market has an order model.
    if (m_pRequest == nullptr || m_pRequest->nMarket != 1) {
        AfxMessageBox(kInvalidMarketType, MB_OK);
        m_nState = 0;
        UpdateStatusLine();
        return 1;
    }
    m_pOrder = std::make_unique<COrderFO>();
    // Enter always asks for a fresh count (1730) of one contract: the cancellation itself (2060)
    // goes only from the Confirm of the count this window then shows, never from a preview
    // left outstanding by an earlier form.
    gApp.m_nQuickCxlPreview = 0;
    m_nQuickCancelAwaits = 0;
    if (m_pOrder->QuickCancelAll(criteria, WT_ORDER_WINDOW) != 0) {
        // A preview outstanding now is this window's; without one, all instruments went at once.
        m_nQuickCancelAwaits = gApp.m_nQuickCxlPreview.load() != 0 ? 1731 : 2061;
        m_QuickCancelAsked = criteria;
        m_nQuickCancelToken = m_pOrder->Record().lToken;
        // What was asked cannot change under its count.
        for (int field = 0; field < kOrderFieldCount; ++field) EnableControl(GetControl(field), false);
        SetFocus();
        return 1;
    }
    ShowOrderError();
    for (int field = 0; field < kOrderFieldCount; ++field) RestoreFieldEnabled(field);
    return 1;
}

// ---- the host's direct answers ----

bool COrderWindow::WaitsForAnswer(int code, const uint8_t* msg, size_t length) const {
    if (m_pRequest == nullptr) return false;
    const bool error = length >= 14 && HostI16(msg, 12) != 0;
    switch (code) {
    case 1711:
    case 1721: {
        const int16_t action = code == 1711 ? kActionModify : kActionCancel;
        if (m_pRequest->nAction != action || m_nPhase != 0 || m_nAskedAction != action || m_dAskedOrderNumber == 0)
            return false;
        // An error answer carries no order; any other must carry the order asked for.
        return error || (length >= 106 && WireDouble(msg, 98) == m_dAskedOrderNumber);
    }
    case 1741: return m_bAuctionRequest == 1;
    // Only the quick cancellation of this form, while it waits for that very answer: a refusal, or
    // the count of the token it asked (at 42).
    case 1731:
        return m_pRequest->nAction == kActionQuickCancel && m_nQuickCancelAwaits == 1731 && m_nState == 1 &&
               (error || (length >= 46 && WireI32(msg, 42) == m_nQuickCancelToken));
    case 2061: return m_pRequest->nAction == kActionQuickCancel && m_nQuickCancelAwaits == 2061;
    default: return true;
    }
}

LRESULT COrderWindow::OnHostData(WPARAM wParam, LPARAM lParam) {
    if (lParam == 0) return 0;
    // One release on every path below.
    const auto release = [lParam] { gApp.m_Utility.ReleaseMessage(lParam, 1); };
    if (m_pRequest == nullptr) {
        release();
        return 0;
    }
    const int market = static_cast<int>(wParam & 0xFF);
    const void* data = nullptr;
    if (!gApp.m_Utility.LockMessage(lParam, &data, 1) || data == nullptr) {
        release();
        return 0;
    }
    CMDIChild* frame = GetFrame();
    if (frame == nullptr || !frame->IsWindowVisible()) {
        release();
        return 0;
    }
    // The answer in a buffer of the size the classification may read, zero beyond what came.
    std::array<uint8_t, kHostMessageBuffer> msg{};
    const size_t length = std::min<size_t>(HIWORD(wParam), msg.size());
    std::memcpy(msg.data(), data, length);
    release();
    const int code = length >= 12 ? HostI16(msg.data(), 10) : 0;

    if (market != 0 && market != 1) {
        CUtility::LogApplicationError("Order window: answer " + std::to_string(code) + " of market " +
                                      std::to_string(market) + " ignored");
        return 0;
    }
    // Without an order object nothing was asked by this window.
    if (m_pOrder == nullptr) {
        CUtility::LogApplicationError("Order window: answer " + std::to_string(code) +
                                      " ignored, no order is under way");
        return 0;
    }
    if (!WaitsForAnswer(code, msg.data(), length)) {
        // Taken from the outstanding inquiries all the same, so that a replay cannot match later.
        // A quick cancellation's answers are kept in no list of inquiries: one not awaited ends
        // nothing.
        COTHostHelperFO* helper = code == 1731 || code == 2061 ? nullptr : COTHostHelperFO::Get();
        if (helper != nullptr) {
            ORDER_INFO scratch{};
            MULTILEG_ORDER_REC scratchRow{};
            int scratchCode = 0;
            std::string scratchText;
            helper->ClassifyHostReply(msg.data(), &scratch, &scratchRow, &scratchCode, scratchText, length);
        }
        CUtility::LogApplicationError("Order window: answer " + std::to_string(code) +
                                      " not awaited by the form; nothing changed");
        return 1;
    }

    m_pRequest->nMarket = static_cast<int16_t>(market);
    ORDER_INFO reply{};
    reply.iBuySell = m_pRequest->nSide;
    const int16_t action = m_pRequest->nAction;
    const std::string book = action == kActionNew || (action == kActionQuickCancel && IsAuctionBook())
                                 ? FieldText(FLD_BOOKTYPE)
                                 : ordertext::Text(m_pRequest->cBook);
    reply.iBookType = BookOfText(book);
    reply.nAction = action;

    int replyCode = 0;
    std::string text;
    int accepted = 0;
    if (market == 1) {
        accepted = m_pOrder->HandleHostReply(msg.data(), &reply, &m_MultiLegRecord, &replyCode, text);
    } else {
        accepted = m_pOrder->OnHostReply(msg.data(), &reply, &replyCode, text);
        if (accepted == 1 && replyCode == 1741 &&
            !(FieldText(FLD_SYMBOL) == "SYMBOL" && FieldText(FLD_SERIES) == "SE") &&
            (ordertext::Text(reply.cSymbol) != FieldText(FLD_SYMBOL) ||
             ordertext::Text(reply.cSeries) != FieldText(FLD_SERIES))) {
            accepted = 0;
            replyCode = 1741;
            text = "Mismatch in auction number and security code- Please enter the correct auction number";
        }
    }

    if (accepted == 1) {
        if (!text.empty() && action == kActionQuickCancel) {
            m_nState = 4;
            UpdateStatusLine();
            if (CWidgetWnd* right = GetLabel(LBL_STATUS_RIGHT)) {
                right->SetWindowText(text);
                right->ShowWindow(SW_SHOW);
            }
            for (int field = 0; field < kOrderFieldCount; ++field) EnableControl(GetControl(field), false);
            // The frame takes the focus and hands it to the view, whose keys hold the Confirm.
            frame->SetFocus();
            SetFocus();
            if (replyCode == 2061) m_nState = 5;
        }
        const WORD kind = replyCode == 1711 ? 1 : replyCode == 1721 ? 2 : replyCode == 1741 ? 4 : 0;
        if (kind != 0)
            gApp.m_Utility.PostToWindow(GetSafeHwnd(), WM_OPEN_WINDOW, kind, &reply, static_cast<WORD>(sizeof reply));
    } else {
        // A quick cancellation refused, or with nothing to cancel: its fields open again.
        if (action == kActionQuickCancel && (code == 1731 || code == 2061))
            for (int field = 0; field < kOrderFieldCount; ++field) RestoreFieldEnabled(field);
        ShowMessage(text, replyCode == 1741 ? kAuctionErrorField : -1);
        m_nState = 0;
    }
    if (replyCode == 1711 || replyCode == 1721) m_dAskedOrderNumber = 0;
    if (code == 1731 || code == 2061) m_nQuickCancelAwaits = 0;
    m_bAuctionRequest = 0;
    return 1;
}
