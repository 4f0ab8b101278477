/*
 * Drives one logon attempt from the form's Confirm to its end. Confirm sends the request and sets
 * m_bAwaiting; the answers then go through OnHostData to the market's helper, whose non-zero
 * result lets the sequence go on and whose 0 leads to RefusedOrAskDealer. Completion, a shown
 * refusal, a time-out or Abandon clears m_bAwaiting, and sequence answers arriving after that are
 * dropped. m_nMarket, set when an attempt starts or a report answer comes, tells the later steps
 * which session to change.
 */
#include "logon/logoncontroller.h"

#include <cstring>
#include <vector>

#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "logon/ldbdownload.h"
#include "logon/logonhelper.h"
#include "net/netmessages.h"
#include "platform/messages.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "wire/logoncipher.h"

namespace {

// Reads without a byte swap, because the outer header is already in host order; numbers in the
// body go through ReadBE16 instead. The copy avoids an unaligned read.
int16_t HeaderField16(const uint8_t* msg, int offset) {
    int16_t v;
    std::memcpy(&v, msg + offset, 2);
    return v;
}

bool Filled(const char* buffer) { return buffer != nullptr && buffer[0] != '\0'; }

// The answers that move a logon on: taken only while an attempt awaits them.
bool IsSequenceAnswer(int16_t code) {
    return code == 2301 || code == 2311 || code == 1601 || code == 7321 || code == 1111 ||
           ldbdownload::IsDownloadCode(code);
}

}  // namespace

CLogonController::CLogonController(ILogonView* view) : m_pView(view) {
    // The other slot stays null, and that null from GetHelper is what turns a market away in
    // Confirm and OnHostData.
    m_pHelper[kLogonMarketFO] = std::make_unique<CLogonHelperFO>();
}

CLogonController::~CLogonController() { WipeSecret(&m_PendingCheck, sizeof m_PendingCheck); }

CLogonHelper* CLogonController::GetHelper(int market) const {
    return market == 0 || market == 1 ? m_pHelper[market].get() : nullptr;
}

bool CLogonController::Confirm(int market, const char* userId, const char* memberId, char* password,
                               char* newPassword, const char* dealerId) {
    CLogonHelper* helper = GetHelper(market);
    if (helper == nullptr) {
        // Only the "CO" market has a logon; nothing else may reach a sequence.
        if (password) WipeSecret(password, kLogonPasswordBuffer);
        if (newPassword) WipeSecret(newPassword, kLogonPasswordBuffer);
        return false;
    }
    m_nMarket = market;
    CMarketSession& session = gApp.m_MarketSession[static_cast<size_t>(market)];
    m_pView->ShowStatusText(kTextSendingLogon);
    int sent = 0;
    if (IsControlUserType(session.m_nUserType)) {
        // The CONTROL user signed on already: this names the dealer; the check value of the
        // CONTROL user's password stays the one the logon completes with.
        if (password) WipeSecret(password, kLogonPasswordBuffer);
        if (newPassword) WipeSecret(newPassword, kLogonPasswordBuffer);
        sent = helper->SendSignOnAlternate(m_bReportLogon ? 1 : 0, dealerId);
    } else {
        // A new password, when given, is the one the check value is made from. This has to come
        // before SendSignOn, because the buffers are wiped by the time Confirm returns.
        const char* kept = Filled(newPassword) ? newPassword : password;
        m_bPendingCheck = Filled(kept);
        if (m_bPendingCheck) m_PendingCheck = MakePasswordCheck(kept, kLogonPasswordBuffer - 1);
        m_strUserId = userId ? userId : "";
        m_strMemberId = memberId ? memberId : "";
        sent = helper->SendSignOn(userId, memberId, password, newPassword);
    }
    if (!sent) {
        m_pView->ShowStatusText(kTextFatalError);
        return false;
    }
    gApp.m_bLogonBusy = 1;
    m_bAwaiting = true;
    return true;
}

int CLogonController::OnHostData(int market, const uint8_t* msg, size_t length) {
    CLogonHelper* helper = GetHelper(market);
    // The code field at offset 10 is read unchecked below, so a message shorter than a header must
    // stop here.
    if (helper == nullptr || msg == nullptr || length < static_cast<size_t>(kHostHeaderLength)) return 0;
    // The helper converts and clears fields in place; the node may be shared with other windows.
    std::vector<uint8_t> copy(msg, msg + length);
    const int16_t code = HeaderField16(copy.data(), 10);
    // Only codes of the sequence are dropped here; another code still reaches the helper when no
    // attempt is waiting.
    if (!m_bAwaiting && IsSequenceAnswer(code)) {
        WipeSecret(copy.data(), copy.size());
        return 0;
    }
    // The trailer comes bare or inside a 7304. The inner header is still big-endian and follows
    // the outer one, so its code is at 40 + 10 = 50, and two whole headers must be present before
    // it is read. This is worked out before the helper changes the copy.
    const bool endsDownload =
        code == 7308 || (code == 7304 && length >= 2u * kHostHeaderLength && ReadBE16(copy.data() + 50) == 7308);
    const int result = helper->OnHostResponse(copy.data(), copy.size());
    WipeSecret(copy.data(), copy.size());
    CMarketSession& session = gApp.m_MarketSession[static_cast<size_t>(market)];
    if (result != 0) {
        if (session.m_nUserType == kUserTypeAdmin) {
            m_pView->ShowStatusText(kTextAdminNotSupported);
            // SendMessage returns only after the channel window has handled the reset, so the
            // sign-off comes before EndAttempt clears the user type.
            if (HWND channel = gApp.GetChannelWindowHandle(market)) ::SendMessage(channel, WM_SIGN_OFF_RESET, 0, 0);
            // The form is given back: the market is not logged on and another user may sign on.
            EndAttempt(0);
            return result;
        }
        if (const char* text = helper->GetStatusText()) m_pView->ShowStatusText(text);
        // The symbol lists come from the contracts the download just brought.
        if (endsDownload && !m_bLogonReached && gApp.CountActiveMarkets() == 0) {
            // The flag is set only when the build succeeds, so after a failed build a further
            // trailer tries again. The cost table is updated either way.
            if (gApp.BuildSecurityLists()) m_bLogonReached = true;
            if (gApp.m_pDB) gApp.m_pDB->UpdateTransactionCostTableForNewInstruments(kLogonMarketFO);
        }
        return result;
    }
    RefusedOrAskDealer(helper, session);
    return result;
}

int CLogonController::OnReportAnswer(int market, const uint8_t* msg, size_t length) {
    if (msg == nullptr || length < static_cast<size_t>(kHostHeaderLength)) return 0;
    if (market == 0) return OnCapitalMarketReportAnswer(msg, length);
    CLogonHelper* helper = GetHelper(market);
    if (helper == nullptr) return 0;
    // Set here as well as in Confirm, because EndAttempt picks the session by it.
    m_nMarket = market;
    std::vector<uint8_t> copy(msg, msg + length);
    const int result = helper->OnReportLogonAnswer(copy.data(), copy.size());
    WipeSecret(copy.data(), copy.size());
    CMarketSession& session = gApp.m_MarketSession[static_cast<size_t>(market)];
    if (result != 0) {
        // A good report answer ends the waiting at once; OnLogonComplete is not needed for it and
        // would return early.
        m_bAwaiting = false;
        gApp.m_bLogonBusy = 0;
        return result;
    }
    // Must be set before the dealer id is asked for: the next Confirm passes it to
    // SendSignOnAlternate.
    if (IsControlUserType(session.m_nUserType) && !session.m_bActive.Load()) m_bReportLogon = true;
    RefusedOrAskDealer(helper, session);
    return result;
}

int CLogonController::OnCapitalMarketReportAnswer(const uint8_t* msg, size_t length) {
    // The capital market has no logon sequence: its report answer is read here alone.
    m_nMarket = 0;
    const int16_t error = HeaderField16(msg, 12);
    if (error != 0) {
        ShowError(error, CLogonHelper::HostErrorText(msg, length).c_str());
        return 0;
    }
    // The user type is the two bytes at 174, so 176 is the shortest length that holds it. A
    // shorter answer changes neither the session's user type nor the waiting state.
    if (length < 176) return 0;
    gApp.m_MarketSession[0].m_nUserType = static_cast<int16_t>(ReadBE16(msg + 174));
    m_bAwaiting = false;
    gApp.m_bLogonBusy = 0;
    return 1;
}

void CLogonController::RefusedOrAskDealer(CLogonHelper* helper, CMarketSession& session) {
    // Both a CONTROL user's first sign-on and a refused dealer id arrive here; HasError decides
    // which text is shown. EndAttempt is not called, since it would set the user type to -1 and
    // the next Confirm would then send a sign-on instead of the dealer id.
    if (IsControlUserType(session.m_nUserType) && !session.m_bActive.Load()) {
        std::string text = kTextEnterDealerId;
        if (helper->HasError()) text = CLogonHelper::FirstSentence(helper->GetStatusText());
        // The text was copied above, so the helper's own can be cleared before the view is called.
        helper->ClearStatusText();
        session.m_bSignOnPending = 0;
        m_bAwaiting = false;
        gApp.m_bLogonBusy = 0;
        m_pView->AskForDealerId(text);
        return;
    }
    ShowError(helper->GetErrorCode(), helper->GetStatusText());
    helper->ClearStatusText();
}

void CLogonController::ShowError(int16_t code, const char* text) {
    // No text means there is no refusal to show: the attempt is left waiting.
    if (text == nullptr) return;
    if (code == 16100) m_bLogonReached = true;
    m_pView->ShowStatusText(CLogonHelper::FirstSentence(text));
    EndAttempt(code);
}

void CLogonController::EndAttempt(int16_t code) {
    m_bAwaiting = false;
    gApp.m_bLogonBusy = 0;
    CMarketSession& session = gApp.m_MarketSession[static_cast<size_t>(m_nMarket)];
    // A market that is already active keeps its user type and flags; only a logon that did not
    // complete is undone.
    if (!session.m_bActive.Load()) {
        // The form starts over: the next Confirm is a sign-on again.
        session.m_bSignOnPending = 0;
        session.m_nUserType = -1;
        // ShowError has just set the flag for 16100, so that code must not clear it again.
        if (code != 16100) m_bLogonReached = false;
        m_bReportLogon = false;
    }
    m_pView->EndAttempt(code);
}

void CLogonController::OnLogonComplete() {
    // A completion that arrives after a time-out or Abandon must not make the market active.
    if (!m_bAwaiting) return;
    CLogonHelper* helper = GetHelper(m_nMarket);
    CMarketSession& session = gApp.m_MarketSession[static_cast<size_t>(m_nMarket)];
    if (helper) helper->Send5133Request();
    // After a dealer step this is still the value made at the CONTROL user's own Confirm, as the
    // dealer branch does not touch it.
    if (m_bPendingCheck) session.SetPasswordCheckValue(m_PendingCheck);
    WipeSecret(&m_PendingCheck, sizeof m_PendingCheck);
    m_bPendingCheck = false;
    // Stored after the check value, so that code which finds the market active finds the value in
    // place.
    session.m_bActive.Store(1);
    gApp.NoteSignOn(m_nMarket);
    session.m_bSignOnPending = 0;
    gApp.m_bLogonBusy = 0;
    m_bAwaiting = false;
    CAppRegistry registry;
    // Written only now, so a refused id does not replace the remembered one.
    registry.WriteUserId(m_nMarket, m_strUserId);
    registry.WriteMemberId(m_nMarket, m_strMemberId);
    m_pView->LogonCompleted(m_nMarket);
}

void CLogonController::Abandon() {
    Reset();
    gApp.m_bLogonBusy = 0;
}

// Leaves the session and the busy flag alone; Abandon clears the latter itself.
void CLogonController::Reset() {
    m_bAwaiting = false;
    m_bLogonReached = false;
    m_bReportLogon = false;
    WipeSecret(&m_PendingCheck, sizeof m_PendingCheck);
    m_bPendingCheck = false;
}

void CLogonController::OnAnswerTimeout() {
    if (!m_bAwaiting) return;
    m_pView->ShowStatusText(kTextNoConnection);
    // As Escape does: the market is signed off, which closes its connection; a late answer then
    // has nothing to arrive on, and the next attempt starts on a new connection.
    m_bAwaiting = false;
    // The frame's handler runs inside this call. With m_bAwaiting already false, a completion or
    // sequence answer delivered meanwhile is ignored.
    if (HWND frame = gApp.GetWindowHandle(WT_MAIN_FRAME, 0))
        ::SendMessage(frame, WM_SIGN_OFF_RESET, static_cast<WPARAM>(m_nMarket), 0);
    gApp.m_MarketSession[static_cast<size_t>(m_nMarket)].Reset();
    EndAttempt(0);
}
