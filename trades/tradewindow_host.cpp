// The trade window's dialogue about one trade: the fetch, the host's answers, the checks of a
// modification or cancellation, the Confirm key and the account handling, with the field
// notifications and the view's own keys that drive them.
//
// The fields post their notifications; a box (the client-master question) runs the loop inside a
// validation, where queued keys arrive: the states Validating and Sending take none of them, and
// the Confirm key leaves AwaitingConfirm before anything is sent.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/gedit.h"
#include "core/utility.h"
#include "ldb/records.h"
#include "net/fomessage_fields.h"
#include "orderentry/clientdialogs.h"
#include "orderentry/orderwindow.h"
#include "orders/ordertext.h"
#include "platform/keys.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "trades/tradefo.h"
#include "trades/tradewindow.h"

namespace {

constexpr UINT kTradeKeypadEnterFlags = 0x11C;
constexpr UINT kTradeLabelClick = 513;
constexpr int kTradeIdsAccountMissing = 65189;
constexpr int kTradeIdsOwnAccount = 10046;
constexpr int kTradeIdsAccountEmpty = 10045;
constexpr int kTradeIdsCommsFailed = 61722;
constexpr int kTradeIdsRetrieving = 61686;

// Text of width characters, blank-filled, NUL after (the field holds width + 1).
template <size_t N>
void TradePutBlankFilled(char (&field)[N], const std::string& text, size_t width) {
    // Zeroing all N bytes and copying at most N - 1 keeps a NUL at the end whatever the text. With
    // width 5, "AB" becomes "AB" and three blanks, and "ABCDEFG" is cut to "ABCDE".
    std::memset(field, 0, N);
    std::string t = text.substr(0, width);
    t.resize(width, ' ');
    std::memcpy(field, t.data(), std::min(width, N - 1));
}

std::string TradeWindowTrimmed(std::string text) {
    CUtility::TrimRightString(text);
    return text;
}

// The record's one-character flags take the field's first character; an empty field gives a blank,
// not a NUL.
char TradeFlagOf(const std::string& text) { return text.empty() ? ' ' : text[0]; }

// The host's answers to a trade cancellation or modification this form sent.
bool IsTradeRequestAnswer(int transaction) {
    // OnHostData uses this list for acceptances and refusals alike, so a number left out here
    // would neither update the status nor bring the form back from Complete.
    return transaction == 5439 || transaction == 5441 || transaction == 5446 || transaction == 5561 ||
           transaction == 5566 || transaction == 5570;
}

// The dealer's own member id, taken from market session 1. It serves as the participant when a
// client record names none, and as the account text that needs no client record. Without a session
// it is empty.
std::string TradeCoMember() {
    return SessionExists() ? gApp.m_MarketSession[1].GetShared().strBrokerId : std::string();
}

}  // namespace

// ---- the Enter action and the fetch ----

void CTradeWindow::OnDefaultAction() {
    // Enter acts only in these three states, so a form that is being validated, awaits Confirm or
    // has been sent cannot be validated a second time.
    if (m_pRequest == nullptr || (m_nState != Ready && m_nState != Editing && m_nState != Error)) return;
    const int action = GetAction();
    if (action == kActionTradeModify) {
        // The same key has two meanings: while m_bFetched is 0 it fetches the trade named in the
        // form, afterwards it validates what the form shows.
        if (!m_bFetched) FetchForModification();
        else ValidateModification();
    } else if (action == kActionTradeCancel) {
        if (!m_bFetched) FetchForCancellation();
        else ValidateCancellation();
    }
}

void CTradeWindow::FetchForCancellation() { Fetch(kActionTradeCancel); }
void CTradeWindow::FetchForModification() { Fetch(kActionTradeModify); }

void CTradeWindow::Fetch(int mode) {
    // Each fetch starts with a new CTradeFO, so a pointer obtained from GetFetchedTrade must not
    // be kept across a fetch.
    m_pTrade = std::make_unique<CTradeFO>();
    // atol yields 0 for an empty or non-numeric field, and 0 is also the value of m_nAwaitedTrade
    // that means no inquiry is awaited.
    const int32_t number = static_cast<int32_t>(std::atol(FieldText(FLD_TRADENO).c_str()));
    ORDER_INFO& buffer = mode == kActionTradeModify ? m_ModifyBuffer : m_CancelBuffer;
    buffer = ORDER_INFO{};
    buffer.nAction = static_cast<int16_t>(mode);
    m_nAwaitedTrade = 0;
    // A result of 1 means the trade is at hand, and the window posts WM_OPEN_WINDOW to itself with
    // the filled buffer. Any other result lands below, including the case where the host has only
    // just been asked.
    if (m_pTrade->FetchTrade(number, &buffer) == 1) {
        if (gApp.m_Utility.PostToWindow(this, WM_OPEN_WINDOW, static_cast<WORD>(mode), &buffer, sizeof buffer)) return;
        if (mode == kActionTradeCancel) m_nState = Error;
        ShowMessage(::LoadString(kTradeIdsCommsFailed), -1);
        return;
    }
    // A cancellation goes to Error even when the trade is merely being retrieved; Enter still
    // works from there. A modification keeps its state.
    if (mode == kActionTradeCancel) m_nState = Error;
    std::string text;
    int field = -1;
    const int id = m_pTrade->GetLastError(text, &field);
    // This id marks an inquiry under way, not a failure. Remembering the number is what lets
    // OnHostData accept the 1701 that answers it.
    if (id == kTradeIdsRetrieving) m_nAwaitedTrade = number;
    ShowMessage(text, field);
}

// ---- the host's answers ----

const ORDER_INFO* CTradeWindow::GetFetchedTrade() const { return m_pTrade ? &m_pTrade->FetchedTrade() : nullptr; }

LRESULT CTradeWindow::OnHostData(WPARAM wParam, LPARAM lParam) {
    if (lParam == 0 || !SessionExists()) return 0;
    const void* data = nullptr;
    // The high word of wParam carries the message length. At least 12 bytes are required below
    // because the 16-bit code at offset 10 occupies bytes 10 and 11.
    const size_t length = HIWORD(wParam);
    const bool locked = gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr;
    const auto* msg = static_cast<const uint8_t*>(data);
    // A reply to a hidden window, or while the request names no market, is released unread.
    if (!locked || length < 12 || !IsWindowVisible() || m_pRequest == nullptr ||
        (m_pRequest->nMarket != 0 && m_pRequest->nMarket != 1)) {
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 1;
    }
    const int16_t code = HostI16(msg, 10);
    // Every answer is classified apart first, so that none fills a record of this form unasked.
    CTradeFO spare;
    ORDER_INFO record{};
    uint8_t row[312] = {};
    int transaction = 0;
    std::string text;
    const int result = spare.ProcessHostReply(msg, length, &record, row, &transaction, &text);
    // Nothing may read msg after this release; the code, record, transaction and text used below
    // are already held in locals.
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    // A 1701 is this form's only while it waits for the trade it names; a late answer for a trade
    // asked earlier leaves the fetched trade (the quantity ceiling, the unchanged check) alone.
    const bool waiting = !m_bFetched && m_nAwaitedTrade != 0 && m_pTrade != nullptr &&
                         m_nAwaitedTrade == static_cast<int32_t>(std::atol(FieldText(FLD_TRADENO).c_str()));
    // If 5012 is awaited, a 1701 for 5013 is dropped, and so is one for 5012 once the number field
    // reads 5013. A failed 1701 passes while the form is waiting, so that its text can reach the
    // dealer.
    if (code == 1701 && (!waiting || (result == 1 && record.lTradeNumber != m_nAwaitedTrade))) return 1;
    if (result == 1) {
        if (transaction == 1701) {
            // The waiting test above looked at the code alone, so a reply whose code and
            // transaction disagree has not been matched to the awaited trade and is dropped.
            if (code != 1701) return 1;
            // The comparison copy is set before the form is told to open. m_pTrade cannot be null
            // here, since the waiting test has already required it.
            m_pTrade->TakeFetched(record);
            if (!gApp.m_Utility.PostToWindow(this, WM_OPEN_WINDOW, static_cast<WORD>(GetAction()), &record, sizeof record))
                ShowMessage(::LoadString(kTradeIdsCommsFailed), -1);
        } else if (IsTradeRequestAnswer(transaction)) {
            // An accepted request leaves m_nState as it is; only the reply text changes.
            m_strMessage = text;
            UpdateStatus();
        }
    } else if (IsTradeRequestAnswer(transaction) && m_nState == Complete) {
        // The host refused what was confirmed: the form goes back to its error state, where the
        // dealer may correct and confirm again.
        if (GetAction() == kActionTradeModify)
            for (int f = FLD_BUYMARK; f < kFieldCount; ++f) RestoreFieldEnable(f);
        m_nState = Error;
        ShowMessage(text.empty() ? ::LoadString(kTradeIdsCommsFailed) : text, -1);
    } else if (!text.empty()) {
        // A refusal that arrives outside Complete also ends here and changes no state. Field code
        // 0, unlike -1, asks ShowMessage to focus a field.
        ShowMessage(text, 0);
    }
    return 1;
}

// ---- the checks ----

void CTradeWindow::ValidateModification() {
    // Locks the form, copies its texts into the record, has the trade object check them, then
    // settles the PAN of each side concerned. Success ends in AwaitingConfirm with the fields
    // still disabled; a failed check goes through fail, which unlocks them.
    if (m_pTradeRecord == nullptr || m_pTrade == nullptr) return;
    m_nState = Validating;
    UpdateStatus();
    for (int f = FLD_BUYMARK; f < kFieldCount; ++f) {
        // The state must be saved before disabling, or the later restore would bring back disabled
        // fields. Market and trade number lie before FLD_BUYMARK and are not touched.
        SaveFieldEnable(f);
        EnableField(f, false);
    }
    // The view takes the focus because its fields are now disabled, so the Confirm key arrives in
    // OnKeyDown.
    SetFocus();
    // An account may have been typed without the focus ever reaching its participant field.
    // Looking both up now fills the participants before they are read into the record.
    LookupParticipant(FLD_BUYACCOUNT);
    LookupParticipant(FLD_SELLACCOUNT);
    ORDER_INFO& r = *m_pTradeRecord;
    TradePutBlankFilled(r.cTradeText1, FieldText(FLD_BUYMEMBER), 5);
    r.cOpenClose = TradeFlagOf(FieldText(FLD_BUYOPENCLOSE));
    r.cCoverUncover = TradeFlagOf(FieldText(FLD_BUYCOVER));
    TradePutBlankFilled(r.cAccountNumber, FieldText(FLD_BUYACCOUNT), 10);
    TradePutBlankFilled(r.cTradeParticipant1, FieldText(FLD_BUYPARTICIPANT), 12);
    std::memset(r.cQuantity, 0, sizeof r.cQuantity);
    ordertext::Put(r.cQuantity, FieldText(FLD_QUANTITY).substr(0, 9));
    TradePutBlankFilled(r.cTradeText2, FieldText(FLD_SELLMEMBER), 5);
    // The sell side's flags are cTradeChar1 and cTradeChar2, while the buy side's are cOpenClose
    // and cCoverUncover. Elsewhere in this record the suffixes 1 and 2 mean buy and sell, so the
    // two are easily swapped.
    r.cTradeChar1 = TradeFlagOf(FieldText(FLD_SELLOPENCLOSE));
    r.cTradeChar2 = TradeFlagOf(FieldText(FLD_SELLCOVER));
    TradePutBlankFilled(r.cOpAccountNumber, FieldText(FLD_SELLACCOUNT), 10);
    TradePutBlankFilled(r.cTradeParticipant2, FieldText(FLD_SELLPARTICIPANT), 12);
    // With 1, CheckAccount asks whether to open the client master for an unknown account; with any
    // other value it only shows the message.
    const int offer = SessionExists() ? gApp.m_nOrderEntryDefault2[1] : 0;
    // The fields are restored before ShowMessage, because it may focus the field in error and a
    // disabled control cannot take the focus.
    const auto fail = [this] {
        m_nState = Error;
        for (int f = FLD_BUYMARK; f < kFieldCount; ++f) RestoreFieldEnable(f);
        std::string text;
        int field = -1;
        m_pTrade->GetLastError(text, &field);
        ShowMessage(text, field);
    };
    r.nAction = kActionTradeModify;
    if (m_pTrade->ValidateTradeRequest(r) == 0) return fail();
    const std::string member = TradeCoMember();
    // A box inside the account check runs the loop: the dealer may have left the form meanwhile.
    const auto stillHere = [this] { return m_nState == Validating && IsWindowVisible() && m_pTradeRecord != nullptr; };
    // iTradeSide 1 checks the buy side, 2 the sell side and 3 both. For 2, the first pass is
    // skipped and only the sell account is examined.
    for (int side : {1, 2}) {
        if (r.iTradeSide != side && r.iTradeSide != 3) continue;
        const bool buy = side == 1;
        const int accountField = buy ? FLD_BUYACCOUNT : FLD_SELLACCOUNT;
        CheckAccount(accountField, offer);
        if (!stillHere()) return;
        const std::string participant = FieldText(accountField + 1);
        // The record holds the account blank-filled to 10 characters, so it is trimmed before
        // being compared with the member id or passed to the change checks.
        const std::string account = TradeWindowTrimmed(ordertext::Text(buy ? r.cAccountNumber : r.cOpAccountNumber));
        char(&pan)[11] = buy ? r.cTradePan1 : r.cTradePan2;
        const bool accountChanged = buy ? m_pTrade->IsBuyAccountChanged(account.c_str()) != 0
                                        : m_pTrade->IsSellAccountChanged(account.c_str()) != 0;
        const bool participantChanged = buy ? m_pTrade->IsBuyParticipantChanged(participant.c_str()) != 0
                                            : m_pTrade->IsSellParticipantChanged(participant.c_str()) != 0;
        // A side on the member's own account needs no PAN check, nor does one whose account, PAN
        // and participant are all unchanged.
        if (account == member ||
            !(accountChanged || m_pTrade->IsPanChanged(pan, static_cast<int16_t>(side)) != 0 || participantChanged))
            continue;
        if (accountChanged) {
            // A changed account makes the record's old PAN useless: the result 1 refuses the
            // request, otherwise the PAN belonging to the new account and participant replaces it.
            if (m_pTrade->CheckAccountPan(static_cast<int16_t>(side), account.c_str(), participant.c_str()) == 1)
                return fail();
            ordertext::Put(pan, m_pTrade->GetAccountPan(account.c_str(), participant.c_str()));
        } else if (participant == member && (pan[0] == ' ' || pan[0] == '\0')) {
            // The account is the old one here, so the PAN in the record has to serve. It is
            // refused only when it is blank and the participant is the member itself.
            m_pTrade->SetPanError(static_cast<int16_t>(side));
            return fail();
        }
    }
    // The loop may have put PANs into r after ValidateTradeRequest saw it, and ConfirmTrade passes
    // no record when it sends, so this must precede AwaitingConfirm.
    m_pTrade->CopyPans(r);
    m_nState = AwaitingConfirm;
    UpdateStatus();
}

// A cancellation reads nothing from the fields and saves no enable states, which is why the
// restore loops in ConfirmTrade and OnHostData run for modifications only.
void CTradeWindow::ValidateCancellation() {
    if (m_pTradeRecord == nullptr || m_pTrade == nullptr) return;
    m_nState = AwaitingConfirm;
    UpdateStatus();
    m_pTradeRecord->nAction = kActionTradeCancel;
    m_pTrade->ValidateTradeRequest(*m_pTradeRecord);
}

// ---- the Confirm key ----

void CTradeWindow::ConfirmTrade() {
    if (m_nState != AwaitingConfirm || m_pTrade == nullptr || m_pTradeRecord == nullptr) return;
    // Out of AwaitingConfirm before anything goes: a second Confirm finds nothing to send.
    m_nState = Sending;
    UpdateStatus();
    // The instrument number picks the kind of request: 101 and above go through SendTradeRequest,
    // 100 and below through SendTradeRequestNoExpiry.
    const int number = CUtility::GetInstrumentNumber(m_pTradeRecord->cInstrumentName);
    const int sent = number >= 101 ? m_pTrade->SendTradeRequest() : m_pTrade->SendTradeRequestNoExpiry();
    if (sent == 1) {
        // Complete means sent, not accepted: a refusal from the host still turns it into Error in
        // OnHostData.
        m_nState = Complete;
        UpdateStatus();
        return;
    }
    std::string text;
    int field = -1;
    m_pTrade->GetLastError(text, &field);
    if (text.empty()) text = ::LoadString(kTradeIdsCommsFailed);
    if (GetAction() == kActionTradeModify)
        for (int f = FLD_BUYMARK; f < kFieldCount; ++f) RestoreFieldEnable(f);
    m_nState = Error;
    ShowMessage(text, -1);
}

void CTradeWindow::BackToEditing() {
    // Enabling comes before focusing, since a disabled quantity field could not take the focus.
    // The fetched trade is kept, so the next Enter validates again without a new fetch.
    for (int f = FLD_BUYMARK; f < kFieldCount; ++f) RestoreFieldEnable(f);
    FocusAndSelect(FLD_QUANTITY);
    m_nState = Editing;
    UpdateStatus();
}

void CTradeWindow::HideView() {
    // A late answer to this form's inquiry opens nothing once the dealer has left it.
    m_nAwaitedTrade = 0;
    CMDIChildView::HideView();
}

// ---- accounts ----

bool CTradeWindow::FindClient(const std::string& account, ldb_client_info* out) const {
    return FindClientOfAccount(account.substr(0, 16), out);
}

// Fills the participant from the client record when the account text has changed since it was last
// looked up. It relies on each participant field following its account field: 15 and 16, 21 and
// 22. Returns 1 only for a changed account that was found.
int CTradeWindow::LookupParticipant(int field) {
    std::string& stored = field == FLD_BUYACCOUNT ? m_strBuyAccount : m_strSellAccount;
    const std::string text = FieldText(field);
    if (text == stored) return 0;
    ldb_client_info client{};
    const bool found = FindClient(text, &client);
    if (found) {
        const std::string participant = ordertext::Text(client.cParticipant);
        SetFieldText(field + 1, participant.empty() ? TradeCoMember() : participant);
    }
    // Unknown accounts are remembered too, so a participant typed by hand is not overwritten when
    // the focus returns with the same account.
    stored = text;
    return found ? 1 : 0;
}

void CTradeWindow::CheckAccount(int field, int offerFlag) {
    if ((field == FLD_BUYACCOUNT && m_bBuyAccountLocked) || (field == FLD_SELLACCOUNT && m_bSellAccountLocked)) return;
    std::string& stored = field == FLD_BUYACCOUNT ? m_strBuyAccount : m_strSellAccount;
    const std::string account = FieldText(field);
    if (account == TradeCoMember()) {
        ShowMessage(::LoadString(kTradeIdsOwnAccount), -1);
        stored = account;
        return;
    }
    CWidgetWnd* focused = CWidgetWnd::GetFocus();
    ldb_client_info client{};
    if (FindClient(TradeWindowTrimmed(account), &client)) {
        // Only a changed account refills the participant; otherwise the dealer's own entry stays.
        if (account != stored) {
            const std::string participant = ordertext::Text(client.cParticipant);
            SetFieldText(field + 1, participant.empty() ? TradeCoMember() : participant);
            if (CWidgetWnd* c = GetControl(field + 1)) c->SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(-1));
        }
    } else {
        const std::string question = ::LoadString(kTradeIdsAccountMissing);
        // Without the offer no box appears and the answer counts as No. With it, the box runs the
        // message loop, so the caller must check afterwards that the form is still its own.
        const int answer = offerFlag == 1 ? AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) : IDNO;
        if (answer == IDYES) {
            // The client is searched again after the dialog, as the account may exist only now. If
            // it is still missing, the record's PAN stays as it was.
            if (IClientDialogs* dialogs = GetClientDialogs()) dialogs->ShowClientMaster(1, account);
            if (CWidgetWnd* c = GetControl(field)) c->SetFocus();
            // The PAN goes to the record and from there to the host only.
            if (FindClient(TradeWindowTrimmed(account), &client) && m_pTradeRecord != nullptr)
                ordertext::Put(field == FLD_BUYACCOUNT ? m_pTradeRecord->cTradePan1 : m_pTradeRecord->cTradePan2,
                               ordertext::Text(client.cPAN));
        } else {
            ShowMessage(question, -1);
            if (focused != nullptr) focused->SetFocus();
        }
    }
    // Remembered whatever the outcome. LookupParticipant then skips this text, whereas
    // CheckAccount still searches for it on every call.
    stored = account;
}

// ---- field notifications ----

bool CTradeWindow::TabFromField(int field, bool backwards) {
    const auto enabled = [this](int f) {
        CWidgetWnd* c = GetControl(f);
        return c != nullptr && c->IsWindowEnabled() && c->IsWindowVisible();
    };
    // A target of -1 leaves the move to the base class. Going back from quantity, for instance,
    // with cover disabled and open/close enabled, lands on open/close.
    int target = -1;
    if (backwards && field == FLD_QUANTITY) target = enabled(FLD_BUYCOVER) ? FLD_BUYCOVER : enabled(FLD_BUYOPENCLOSE) ? FLD_BUYOPENCLOSE : FLD_SELLPARTICIPANT;
    else if (backwards && field == FLD_BUYPARTICIPANT) target = enabled(FLD_BUYACCOUNT) ? FLD_BUYACCOUNT : FLD_QUANTITY;
    else if (!backwards && field == FLD_SELLPARTICIPANT) target = enabled(FLD_BUYOPENCLOSE) ? FLD_BUYOPENCLOSE : enabled(FLD_BUYCOVER) ? FLD_BUYCOVER : FLD_QUANTITY;
    else if (!backwards && field == FLD_BUYPARTICIPANT) {
        target = FLD_SELLPARTICIPANT;
        // The first enabled sell field in this order wins; the sell participant is the target when
        // none is.
        for (int f : {FLD_SELLOPENCLOSE, FLD_SELLCOVER, FLD_SELLACCOUNT})
            if (enabled(f)) {
                target = f;
                break;
            }
    }
    if (target < 0) return false;
    FocusAndSelect(target);
    return true;
}

BOOL CTradeWindow::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr == nullptr || (hdr->code > 0xFF && hdr->code != kTradeLabelClick && hdr->code != GEN_DBLCLK))
        return CMDIChildView::OnNotify(wParam, lParam, result);
    // Enter translation works on this copy, so the code is read only afterwards, and base()
    // forwards the translated copy instead of the original.
    CTRLNOTIFY note = *reinterpret_cast<const CTRLNOTIFY*>(lParam);
    const int field = static_cast<int>(wParam);
    const auto base = [&] { return CMDIChildView::OnNotify(wParam, reinterpret_cast<LPARAM>(&note), result); };

    // Handled before the state switch, so a mere focus change does not turn Error into Editing.
    if (note.hdr.code == GEN_SETFOCUS) {
        if (field == FLD_SELLPARTICIPANT) LookupParticipant(FLD_SELLACCOUNT);
        else if (field == FLD_BUYPARTICIPANT) LookupParticipant(FLD_BUYACCOUNT);
        return 0;
    }
    if (!LabelText(LBL_MESSAGE).empty()) UpdateStatus();
    COrderWindow::TranslateEnterKeys(note);
    const UINT code = note.hdr.code;

    switch (m_nState) {
    case Validating:
    case Sending: return 0;
    case AwaitingConfirm:
        // Both Ctrl keys arrive as VK_CONTROL; only the state of VK_RCONTROL tells the right one,
        // the Confirm key, from the left.
        if (code == VK_CONTROL && GetKeyState(VK_RCONTROL) < 0) ConfirmTrade();
        else if (code == VK_ESCAPE) OnEscape();
        else if (code == VK_TAB && GetAction() == kActionTradeModify) BackToEditing();
        return 0;
    case Error:
        // The notification that ends Error is not used up: it goes on below as in Editing.
        m_nState = Editing;
        UpdateStatus();
        break;
    case Complete:
        if (code != VK_ESCAPE) return 0;
        // Escape first resets the state and is then passed on, so the base class sees it with the
        // form Ready.
        m_nState = Ready;
        UpdateStatus();
        return base();
    default: break;
    }
    if (field >= kFieldCount) return base();
    if (CWidgetWnd* focus = CWidgetWnd::GetFocus()) {
        for (int l = 0; l < kLabelCount; ++l)
            if (focus == GetLabel(l)) return 0;
    }
    const bool account = field == FLD_BUYACCOUNT || field == FLD_SELLACCOUNT;
    CWidgetWnd* control = GetControl(field);
    const bool enabled = control != nullptr && control->IsWindowEnabled();
    switch (code) {
    case VK_DOWN:
        if (account && enabled) {
            m_nCurrentField = field;
            if (IClientDialogs* dialogs = GetClientDialogs()) dialogs->ShowClientDetails(WT_TRADE_WINDOW, 1, GetSafeHwnd());
            if (CWidgetWnd* c = GetControl(field)) c->SetFocus();
            return 0;
        }
        break;
    case VK_UP:
        if (account && enabled) {
            control->SetFocus();
            return 0;
        }
        break;
    case kTradeLabelClick:
        if (CWidgetWnd* focus = CWidgetWnd::GetFocus()) {
            focus->SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(-1));
            focus->SetFocus();
        }
        return 0;
    case VK_BACK:
        if (FieldText(field).empty()) ResetFieldText(field);
        break;
    case VK_TAB: {
        // The reset comes first, so the comparison with "ACCOUNT" below sees the text it leaves.
        if (FieldText(field).empty()) ResetFieldText(field);
        if (!m_bFetched) break;
        const bool backwards = GetKeyState(VK_SHIFT) < 0;
        if (account) {
            if (FieldText(field) == "ACCOUNT") ShowMessage(::LoadString(kTradeIdsAccountEmpty), -1);
            else CheckAccount(field, 0);
            // After the account check, Tab goes on only if the form is still visible and editable.
            // The base class then makes the move, as TabFromField has no rule for account fields.
            if (!IsWindowVisible() || (m_nState != Ready && m_nState != Editing)) return 0;
            break;
        }
        if (TabFromField(field, backwards)) {
            // The focus has already moved, so the base class must not see this Tab and move it
            // again.
            if (result) *result = 1;
            return 1;
        }
        break;
    }
    default: break;
    }
    return base();
}

// ---- keys that reach the view itself ----

void CTradeWindow::OnKeyDown(UINT nChar, UINT repeat, UINT flags) {
    // The mask keeps the scan code and the extended-key bit. Keypad Enter gives 0x100 + 0x1C =
    // 0x11C; the main Enter gives 0x01C and does not match.
    const bool keypadEnter = nChar == VK_RETURN && (flags & 0x1FF) == kTradeKeypadEnterFlags;
    switch (m_nState) {
    case AwaitingConfirm: {
        // The main Enter counts as Tab here and returns a modification to editing. Keypad Enter
        // stays VK_RETURN and does nothing, so repeating the validating key cannot confirm or
        // undo.
        const UINT k = nChar == VK_RETURN && !keypadEnter ? static_cast<UINT>(VK_TAB) : nChar;
        if (k == VK_CONTROL && GetKeyState(VK_RCONTROL) < 0) ConfirmTrade();
        else if (k == VK_ESCAPE) OnEscape();
        else if (k == VK_TAB && GetAction() == kActionTradeModify) BackToEditing();
        return;
    }
    case Validating:
    case Sending: return;
    case Complete:
        if (nChar != VK_ESCAPE) return;
        m_nState = Ready;
        break;
    default:
        if (keypadEnter) {
            OnDefaultAction();
            return;
        }
        break;
    }
    CMDIChildView::OnKeyDown(nChar, repeat, flags);
}
