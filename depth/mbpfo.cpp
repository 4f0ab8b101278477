/*
 * Answers a market-by-price inquiry for one contract and hands the result to a depth window.
 * StartInquiry keeps the contract, its key and its underlying, then lets TryLocal look in the
 * store; without a stored book it posts a request to the host. ShowResult works only while
 * m_bAnswerReady is set: it picks a window, gives it the contract details first and the answer
 * bytes last, then clears the flag. The choice of a busy window to reuse is shared by all helpers
 * through one atomic toggle.
 */
#include "depth/mbpfo.h"

#include <atomic>
#include <cstring>

#include "core/utility.h"
#include "core/wire.h"
#include "depth/depthrequests.h"
#include "inquiry/cominquirywnd.h"
#include "ldb/razevurodb.h"
#include "platform/msgbox.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/mdichild.h"

namespace {

constexpr int kMbpfoMarketCO = 1;

// Which of the two busy market-by-price windows the next inquiry reuses, session-wide.
std::atomic<int> gMbpfoReuseToggle{0};

// Copies rather than casts, because offsets such as 58 and 62 are not aligned for a four-byte
// read.
template <typename T>
T MbpfoGet(const uint8_t* p, size_t at) {
    T v;
    std::memcpy(&v, p + at, sizeof v);
    return v;
}

}  // namespace

void CMBPFO::Register() {
    for (int kind : {1, 11}) CComInquiryWnd::RegisterHelper(kind, [] { return std::make_unique<CMBPFO>(); });
}

// The store's answer has its trade fields, totals and prices in host order and the levels as the
// broadcast sent them; rebuilt here into the host's form.
bool CMBPFO::ReadLocalAnswer(const DEPTH_REQUEST_KEY& key, uint8_t* out) {
    if (!SessionExists() || gApp.m_pDB == nullptr) return false;
    uint8_t stored[sizeof(MBP_ANSWER)] = {};
    // Book type in the low half, auction number in the high half: type 1 with auction 2 gives
    // 0x20001. The unsigned cast keeps a negative book type from spilling its sign into the
    // auction half.
    const int32_t bookKey = static_cast<uint16_t>(key.nBookType) | (static_cast<int32_t>(key.nAuctionNumber) << 16);
    if (gApp.m_pDB->GetMBPInfoFO(key.lToken, bookKey, stored) != 0) return false;
    depth::MbpBook book;
    book.Header.nTransactionCode = TC_MBP_RESP;
    book.Header.nErrorCode = 0;
    book.Header.nMessageLength = sizeof(MBP_ANSWER);
    depth::TradeInfo& t = book.Trade;
    t.lToken = key.lToken;
    t.nBookType = MbpfoGet<int16_t>(stored, 44);
    t.nStatus = MbpfoGet<int16_t>(stored, 46);
    t.lVolumeTradedToday = MbpfoGet<int32_t>(stored, 48);
    t.lLastTradedPrice = MbpfoGet<int32_t>(stored, 52);
    t.cNetChangeIndicator = static_cast<char>(stored[56]);
    t.lChangeValue = MbpfoGet<int32_t>(stored, 58);
    t.lTradeField1 = MbpfoGet<int32_t>(stored, 62);
    t.lTradeField2 = MbpfoGet<int32_t>(stored, 66);
    t.lAverageTradePrice = MbpfoGet<int32_t>(stored, 70);
    for (int i = 0; i < 10; ++i) {
        // Ten levels of 12 bytes run from 74 to 193, so the last one ends just before the buy
        // total at 194.
        const uint8_t* level = stored + 74 + 12 * i;
        book.Levels[i].lQuantity = static_cast<int32_t>(ReadBE32(level));
        book.Levels[i].lPrice = static_cast<int32_t>(ReadBE32(level + 4));
        book.Levels[i].nOrders = static_cast<int16_t>(ReadBE16(level + 8));
        std::memcpy(book.Levels[i].Unused, level + 10, 2);
    }
    book.dTotalBuyQuantity = MbpfoGet<double>(stored, 194);
    book.dTotalSellQuantity = MbpfoGet<double>(stored, 202);
    book.lHighestPrice = MbpfoGet<int32_t>(stored, 212);
    book.lLowestPrice = MbpfoGet<int32_t>(stored, 216);
    EncodeMbpAnswer(book, out);
    return true;
}

int CMBPFO::StartInquiry(INQUIRY_CONTRACT contract, int32_t* answeredLocally) {
    // 1.
    m_Contract = contract;
    FillRequestKey(m_Contract, m_Key);
    // 2. The underlying: its id from the security record, its value from the asset or market record.
    m_Underlying = MBP_UNDERLYING{};
    ldb_security_info sec{};
    // Without a security record the underlying stays at its defaults; if only the asset or market
    // lookup fails, the id is kept and the value stays at its default.
    if (SessionExists() && gApp.m_pDB != nullptr && gApp.m_pDB->GetSecurityByToken(m_Key.lToken, &sec) == 0) {
        m_Underlying.lAssetId = sec.lAssetToken;
        m_Underlying.nBookType = 1;
        m_Underlying.nField = 0;
        if (sec.lAssetToken < 1001) {
            ldb_asset_info asset{};
            if (gApp.m_pDB->ReadAssetInfo(sec.lAssetToken, &asset) == 0) m_Underlying.lValue = asset.lDealPrice;
        } else {
            ldb_market_info market{};
            if (gApp.m_pDB->GetMarketInfo(sec.lAssetToken, &market) == 0) m_Underlying.lValue = market.LastTradedPrice;
        }
    }
    // 3.
    if (answeredLocally != nullptr) *answeredLocally = 1;
    // Returns 1 once the store had the book; whether ShowResult found a window for it does not
    // change this result.
    if (TryLocal()) return 1;
    // 4. Requests go only while the CO session is active.
    if (answeredLocally != nullptr) *answeredLocally = 0;
    if (!DepthRequestsAllowed()) return 0;
    uint8_t request[sizeof(DEPTH_REQUEST)];
    BuildDepthRequest(TC_MBP_REQ, m_Contract, m_Key, request);
    if (!PostDepthRequest(request, sizeof request)) return 0;
    m_bAnswerReady = 1;
    return 1;
}

bool CMBPFO::TryLocal() {
    if (!ReadLocalAnswer(m_Key, m_Answer)) return false;
    m_bAnswerReady = 1;
    ShowResult();
    return true;
}

int CMBPFO::ShowResult() {
    // 1.
    if (m_bAnswerReady == 0 || !SessionExists()) return 0;
    // 2. A free window, else one of the busy ones in turn.
    const bool tbill = GetKind() == 11;
    const int type = tbill ? WT_TBILL_MBP : WT_MBP;
    CWnd* wnd = gApp.TakeFreeWindow(type, tbill ? 1 : 2);
    bool reused = false;
    if (wnd == nullptr) {
        // fetch_xor returns the value before the flip, so successive inquiries reuse slots 0, 1,
        // 0, 1. The toggle moves only when no window was free, and the treasury-bill kind stays on
        // slot 0.
        const int slot = tbill ? 0 : (gMbpfoReuseToggle.fetch_xor(1) & 1);
        wnd = gApp.GetWindow(type, slot);
        reused = wnd != nullptr;
    }
    // The cast gives null for a missing window and for one of another class, so both end in the
    // message below.
    auto* view = dynamic_cast<CMBP*>(wnd);
    // 3.
    if (view == nullptr) {
        AfxMessageBox("Can not display more tasks", MB_OK);
        return 0;
    }
    // A reused window still shows the previous contract, so it is emptied before the new one is
    // set.
    if (reused) {
        view->ClearView();
        view->Invalidate();
    }
    // 4.
    if (CMDIChild* frame = view->GetFrame()) frame->ShowChild(SW_SHOW);
    // The view learns its token, book and contract before the answer is posted below, so they are
    // in place when the message is handled.
    view->SetToken(m_Key.lToken);
    view->SetBookType(m_Key.nBookType);
    view->SetUnderlying(m_Underlying);
    view->SetContract(m_Contract, GetAnswerInWireOrder());
    view->SetPrecision(gApp.m_Utility.GetTokenPrecision(m_Key.lToken));
    // 5. The inquiry window is free again.
    if (CWnd* inquiry = gApp.GetWindow(WT_COMMON_INQUIRY, 0)) {
        gApp.SetWindowFree(WT_COMMON_INQUIRY, 0, TRUE);
        if (auto* v = dynamic_cast<CMDIChildView*>(inquiry); v != nullptr && v->GetFrame() != nullptr)
            v->GetFrame()->ShowChild(SW_HIDE);
    }
    // A second call returns 0 until the flag is set again; m_Answer itself is left as it is for
    // the post below.
    m_bAnswerReady = 0;
    // 6.
    return gApp.m_Utility.PostToWindow(view, WM_HOST_DATA, kMbpfoMarketCO, m_Answer, sizeof m_Answer) ? 1 : 0;
}
