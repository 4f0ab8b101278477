// The order entry window's working end: the default action, the new order's checks, the
// confirmation (Confirm key, at once, or in slices above the freeze quantity) and the keys of a
// waiting order.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/utility.h"
#include "orderentry/orderwindow.h"
#include "orders/ordertext.h"
#include "orders/othosthelperfo.h"
#include "platform/keys.h"
#include "platform/resource.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/mdichild.h"

namespace {

using ordertext::Text;

constexpr int kEntryFieldCount = 32;  // fields 0 to 31; market, order number, branch and user stay
constexpr UINT kKeyFlagsKeypadEnter = 0x11C;
constexpr int kErrorFieldAccount = 12;
constexpr int kErrorFieldProClient = 11;
constexpr UINT kIdsNoPan = 65422;
constexpr const char* kSlicesNotSentFormat = "Order entry not complete: %d of %d slices not sent.";
constexpr UINT kIdsCommunicationsFailed = 61722;
constexpr const char* kQuickCancelCountEnded = "Nothing cancelled: the count shown is no longer current.";
constexpr UINT kIdsMarket = 61667;
constexpr UINT kIdsDisclosed = 61656;
constexpr UINT kIdsPro = 61480;
constexpr UINT kIdsCli = 61481;

}  // namespace

// ---- the default action ----

bool COrderWindow::IsEditing() const { return m_nState == 0 || m_nState == 2 || m_nState == 3; }

bool COrderWindow::StillValidating(int state) const {
    const CMDIChild* frame = GetFrame();
    return m_nState == state && frame != nullptr && frame->IsWindowVisible();
}

void COrderWindow::OnDefaultAction() {
    if (m_pRequest == nullptr) return;
    // Only the form being edited is validated: an order under validation, waiting for Confirm,
    // going to the host or complete is not (a queued second Enter, or one inside a box's loop,
    // would save the locked fields as the ones to restore, or replace the order object under the
    // validation that still runs).
    if (m_nValidating != 0 || !IsEditing()) return;
    const ValidationScope scope(m_nValidating);
    switch (m_pRequest->nAction) {
    case kActionNewOrder: ValidateNewOrder(); break;
    case kActionOrderModify:
        if (m_nPhase == 0) StartModification();
        else ValidateModification();
        break;
    case kActionOrderCancel:
        if (m_nPhase == 0) StartCancellation();
        else ValidateCancellation();
        break;
    case kActionQuickCancel: ValidateQuickCancel(); break;
    default: break;
    }
}

// ---- the new order ----

void COrderWindow::ShowOrderError() {
    m_nState = 2;
    std::string text;
    int field = -1;
    if (m_pOrder) m_pOrder->GetErrorText(text, &field);
    ShowMessage(text, field);
}

int COrderWindow::ValidateNewOrder() {
    m_bAuctionRequest = 0;
    m_nState = 1;
    UpdateStatusLine();
    if (SessionExists()) gApp.m_Utility.m_bOrderWindowWait = 0;
    RefreshParticipant();
    ORDER_INFO order{};
    BuildOrderInfo(&order);
    m_pOrder = std::make_unique<COrderFO>();

    // An auction order asks the host for its auction's details first; the answer (1741) reopens
    // the form with them.
    if (IsAuctionBook() && m_nOpeningKind != 4) {
        const std::string number = FieldText(FLD_AUCTIONNO);
        if (!m_pOrder->ValidateAuctionNumber(number.c_str())) {
            ShowOrderError();
            return 1;
        }
        const int side = FieldText(FLD_BUYSELL) == "BUY" ? 1 : 2;
        const auto auction = static_cast<int16_t>(std::atoi(number.c_str()));
        if (!m_pOrder->SendRequest1740(FieldText(FLD_SYMBOL).c_str(), auction, side)) {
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
    // A PAN longer than the request's field is refused: a cut PAN would name another person.
    auto refusePan = [&](const std::string& text, int field) {
        m_nState = 2;
        ShowMessage(text, field);
        return 1;
    };
    std::string pan;
    if (order.iProClient != orderrec::kOwnAccount) {
        CheckAccount(SessionExists() ? gApp.m_nOrderEntryDefault2[1] : 0, 1);
        if (!StillValidating(1)) return 1;
        const std::string participant = FieldText(FLD_PARTICIPANT);
        if (participant != Text(order.cParticipant)) {
            ordertext::Put(order.cParticipant, participant);
            m_pOrder->CopyParticipant(&order);
            if (!m_pOrder->ValidateParticipant(1)) {
                ShowOrderError();
                return 1;
            }
        }
        if (IsAccountPanMissing()) return refusePan(::LoadString(kIdsNoPan), kErrorFieldAccount);
        pan = GetAccountPan();
        if (const std::string refusal = LongPanRefusal(pan, false); !refusal.empty())
            return refusePan(refusal, kErrorFieldAccount);
    } else {
        pan = SessionExists() ? gApp.m_strProPan : std::string();
        if (pan.empty()) return refusePan(::LoadString(kIdsNoPan), kErrorFieldProClient);
        if (const std::string refusal = LongPanRefusal(pan, true); !refusal.empty())
            return refusePan(refusal, kErrorFieldProClient);
    }
    ordertext::Put(order.cPan, pan);
    m_pOrder->CopyPan(&order);

    m_nState = 4;
    DisableEntryFields();
    DecideConfirmation(true);
    return 1;
}

void COrderWindow::DisableEntryFields() {
    for (int i = 0; i < kEntryFieldCount; ++i) {
        SaveFieldEnabled(i);
        if (CWidgetWnd* c = GetControl(i)) c->EnableWindow(FALSE);
    }
}

void COrderWindow::EnableEntryFields() {
    for (int i = 0; i < kEntryFieldCount; ++i) {
        SaveFieldEnabled(i);
        if (CWidgetWnd* c = GetControl(i)) c->EnableWindow(TRUE);
    }
}

// ---- the confirmation ----

void COrderWindow::DecideConfirmation(bool allowSlicing) {
    if (!m_pOrder) return;
    if (SessionExists() && gApp.m_bOrderConfirmation == 0) {
        // The dealer asked for no confirmation: the window confirms itself, through the Confirm key.
        SetFocus();
        m_nState = 4;
        ConfirmItself();
        m_pOrder.reset();
        return;
    }
    std::string prompt;
    const int p = m_pOrder->GetConfirmPrompt(prompt);
    if (p == 0) {
        SetFocus();
        if (SendValidatedOrder()) {
            m_nState = 6;
            UpdateStatusLine();
        }
        m_pOrder.reset();
        return;
    }
    if (allowSlicing && SlicingApplies(p)) {
        SendInSlices();
        return;
    }
    SetFocus();
    UpdateStatusLine();
    m_bAuctionRequest = 0;
}

bool COrderWindow::SlicingApplies(int prompt) const {
    if (prompt != 2 || !m_pOrder || !SessionExists() || gApp.m_ClientDetail[1].m_bOrderSlicing != 1) return false;
    const ORDER_INFO& r = m_pOrder->Record();
    // A market order above the freeze quantity waits for Confirm with the freeze prompt.
    if (m_bMarketPrice || Text(r.cPrice) == ::LoadString(kIdsMarket)) return false;
    if (r.iBookType == kBookStopLoss) return true;
    const std::string disclosed = Text(r.cDisclosedVol);
    return r.iBookType == kBookRegularLot && (disclosed.empty() || disclosed == ::LoadString(kIdsDisclosed));
}

std::string COrderWindow::LongPanRefusal(const std::string& pan, bool pro) {
    constexpr size_t kPanWidth = 10;
    if (pan.size() <= kPanWidth) return std::string();
    return pro ? "PRO PAN Value is longer than 10 characters." : "PAN of the account is longer than 10 characters.";
}

void COrderWindow::SendInSlices() {
    const bool agreed = m_pOrder->ConfirmFreezeQtySlicing() != 0;
    // The question's loop may have let a queued Escape or Tab take the form elsewhere.
    if (!StillValidating(4)) return;
    if (!agreed) {
        EnableEntryFields();
        ShowOrderError();
        return;
    }
    const int count = m_pOrder->GetSliceCount();
    if (count == 0) {
        EnableEntryFields();
        ShowOrderError();
        return;
    }
    gApp.m_Utility.m_bOrderWindowWait = 1;
    m_nState = 7;
    UpdateStatusLine();
    const int sent = m_pOrder->SendSlices(count);
    SetFocus();
    m_pOrder = std::make_unique<COrderFO>();
    if (sent < count) {
        // What went stays queued for the next credit; the dealer learns the order is not whole.
        gApp.m_Utility.m_bOrderWindowWait = 0;
        char text[160];
        std::snprintf(text, sizeof text, kSlicesNotSentFormat, count - sent, count);
        m_nState = 2;
        ShowMessage(text, -1);
        return;
    }
    // Slices that went straight to the connection leave nothing queued: the drain then ends the
    // entry at once; queued ones end it when the last of them goes.
    if (COTHostHelperFO* helper = COTHostHelperFO::Get()) helper->DrainPendingQueue();
}

bool COrderWindow::SendValidatedOrder() {
    if (!m_pOrder) return false;
    if (m_pOrder->SendOrder() != 0) return true;
    // Nothing went: the dealer is told so, with the form as it was before the validation.
    std::string text;
    int field = -1;
    m_pOrder->GetErrorText(text, &field);
    if (text.empty()) text = ::LoadString(kIdsCommunicationsFailed);
    for (int i = 0; i < kEntryFieldCount; ++i) RestoreFieldEnabled(i);
    m_nState = 2;
    ShowMessage(text, -1);
    return false;
}

void COrderWindow::ConfirmOrder() {
    // A Confirm inside a validation's box (the slicing question) confirms nothing: the order is
    // still being asked about. Only the validation's own confirmation goes from inside it.
    if (m_pRequest == nullptr || m_nState != 4 || (m_nValidating != 0 && !m_bConfirmingItself)) return;
    if (m_pRequest->nAction == kActionQuickCancel) {
        ConfirmQuickCancel();
        return;
    }
    m_nState = 5;
    UpdateStatusLine();
    // What the model's contract check read, kept before the send clears the model's record.
    const std::string checkedName = m_pOrder ? ordertext::Text(m_pOrder->Record().cInstrumentName) : std::string();
    const int checkedNumber = m_pOrder ? m_pOrder->CheckedInstrumentNumber() : -1;
    const bool sent = SendValidatedOrder();
    if (sent) {
        m_nState = 6;
        UpdateStatusLine();
        KeepClientValues(checkedName, checkedNumber);
    }
    m_pOrder.reset();
}

void COrderWindow::ConfirmQuickCancel() {
    // The cancellation (2060) goes only as the Confirm of the preview this window shows: its
    // answer left the preview outstanding, and nothing else has ended it since.
    const bool previewShown = m_pOrder != nullptr && SessionExists() && gApp.m_nQuickCxlPreview.load() != 0;
    int sent = 0;
    std::string text;
    int field = -1;
    if (previewShown) {
        m_nState = 5;
        UpdateStatusLine();
        // The criteria whose count the dealer confirms, as they were asked.
        const ORDER_INFO criteria = m_QuickCancelAsked;
        // A fresh order object: the preview's "Sending Message To Host" is no refusal of this.
        m_pOrder = std::make_unique<COrderFO>();
        sent = m_pOrder->QuickCancelAll(criteria, WT_ORDER_WINDOW);
        if (sent == 0) m_pOrder->GetErrorText(text, &field);
        if (sent == 0 && text.empty()) text = ::LoadString(kIdsCommunicationsFailed);
    } else {
        text = kQuickCancelCountEnded;
    }
    if (sent == 0) {
        // Nothing went: the dealer is told so, back on the form as it was before the preview.
        if (SessionExists()) gApp.m_nQuickCxlPreview = 0;
        m_nQuickCancelAwaits = 0;
        for (int i = 0; i < kOrderFieldCount; ++i) RestoreFieldEnabled(i);
        m_nState = 2;
        ShowMessage(text, field);
        return;
    }
    m_nQuickCancelAwaits = 2061;
    m_nState = 6;
    UpdateStatusLine();
}

void COrderWindow::ConfirmItself() {
    m_bConfirmingItself = true;
    SendMessage(WM_KEYDOWN, VK_CONTROL, 0);
    m_bConfirmingItself = false;
}

void COrderWindow::KeepClientValues(const std::string& checkedName, int checkedNumber) {
    if (!SessionExists()) return;
    // The fields are locked from the validation to the send: the number the check read for the
    // same text stands, without a second read of the database on the dealer's key.
    const std::string instrument = FieldText(FLD_INSTRUMENT);
    const int number = checkedNumber >= 0 && instrument == checkedName ? checkedNumber : InstrumentNumber(instrument);
    const int market = number >= 201 ? 1 : 0;
    CLIENT_DETAIL& kept = gApp.m_ClientDetail[static_cast<size_t>(market)];
    ordertext::Put(kept.t2, FieldText(FLD_PARTICIPANT));
    ordertext::Put(kept.t1, FieldText(FLD_ACCOUNT));
    const std::string kind = FieldText(FLD_PROCLI);
    if (kind == ::LoadString(kIdsCli)) kept.c = 2;
    else if (kind == ::LoadString(kIdsPro)) kept.c = 1;
}

// ---- the keys of the window itself ----

void COrderWindow::OnKeyDown(UINT nChar, UINT repeat, UINT flags) {
    if (nChar == VK_ESCAPE) {
        OnEscape();
        return;
    }
    if (m_pRequest == nullptr || !m_pOrder) return;
    if (m_nState == 4) {
        UINT k = nChar;
        if (k == VK_RETURN && (flags & 0x1FF) != kKeyFlagsKeypadEnter) k = VK_TAB;
        const bool confirmKey = GetKeyState(VK_RCONTROL) < 0 || (SessionExists() && gApp.m_bOrderConfirmation == 0);
        if (k == VK_CONTROL && confirmKey) {
            ConfirmOrder();
        } else if (k == VK_TAB && m_pRequest->nAction != kActionOrderCancel) {
            // Back to editing: the fields as they were before the validation.
            for (int i = 0; i < kEntryFieldCount; ++i) RestoreFieldEnabled(i);
            if (CWidgetWnd* c = GetControl(IsAuctionBook() ? FLD_QUANTITY : FLD_BOOKTYPE)) c->SetFocus();
            m_nState = 3;
            UpdateStatusLine();
            if (SessionExists()) gApp.m_nQuickCxlPreview = 0;
        } else {
            return;
        }
    }
    if (m_nState == 1 || m_nState == 5) return;
    if (m_pRequest->nAction == kActionOrderCancel && m_nPhase == 1 && IsEditing() && m_nValidating == 0 &&
        nChar == VK_RETURN && (flags & 0x1FF) == kKeyFlagsKeypadEnter) {
        const ValidationScope scope(m_nValidating);
        ValidateCancellation();
    }
    CMDIChildView::OnKeyDown(nChar, repeat, flags);
}
