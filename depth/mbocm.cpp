/*
 * Answers a market-by-order inquiry for one contract and brings the answer to a window.
 * StartInquiry turns the contract into a request key, then either has ReadLocalAnswer encode the
 * stored book into m_Answer and calls ShowResult at once, or posts a host request and returns
 * without showing anything. ShowResult finds or creates a window, gives it the key and contract,
 * and posts m_Answer to it. m_bAnswerReady links the two steps: StartInquiry sets it, and
 * ShowResult refuses to run without it and clears it once a window is found.
 */
#include "depth/mbocm.h"

#include <algorithm>
#include <cstring>

#include "core/utility.h"
#include "core/wire.h"
#include "depth/depthrequests.h"
#include "depth/depthwindows.h"
#include "inquiry/cominquirywnd.h"
#include "ldb/inqdbhandler.h"
#include "ldb/razevurodb.h"
#include "platform/msgbox.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/appfactory.h"
#include "winbase/mdichild.h"
#include "winbase/mdichildview.h"

namespace {

constexpr int16_t kMbocmAuctionBook = 7;

// The stored auction-status letter as its code.
int16_t MbocmAuctionStatusCode(char letter) {
    // The code is the letter's position plus one, so A gives 1, S gives 4 and X gives 7; a letter
    // outside the list gives 0. Reordering the string changes the codes.
    static constexpr char kLetters[] = "APCSMFX";
    // strchr also matches the terminating zero, so without this test an empty letter would come
    // out as 8 instead of 0.
    const char* at = letter != 0 ? std::strchr(kLetters, letter) : nullptr;
    return at != nullptr ? static_cast<int16_t>(at - kLetters + 1) : 0;
}

}  // namespace

void CMBOCM::Register() {
    CComInquiryWnd::RegisterHelper(0, [] { return std::make_unique<CMBOCM>(); });
}

bool CMBOCM::ReadLocalAnswer(const DEPTH_REQUEST_KEY& key, uint8_t* out) {
    if (!SessionExists() || gApp.m_pDB == nullptr) return false;
    ldb_market_info s{};
    // Book type in the low half, auction number in the high half: book 7 with auction 3 gives
    // 196615. The uint16_t cast keeps a negative book type from sign-extending over the auction
    // number.
    const int32_t bookKey = static_cast<uint16_t>(key.nBookType) | (static_cast<int32_t>(key.nAuctionNumber) << 16);
    if (gApp.m_pDB->GetMBOInfo(key.lToken, bookKey, &s) != 0) return false;
    depth::MboBook book;
    book.Header.nTransactionCode = TC_MBO_RESP;
    book.Header.nMessageLength = sizeof(MBO_ANSWER);
    depth::TradeInfo& t = book.Trade;
    t.lToken = s.lToken;
    t.nBookType = s.iMarketType;
    t.nStatus = s.iTradingStatus;
    t.lVolumeTradedToday = s.VolTradedToday;
    t.lLastTradedPrice = s.LastTradedPrice;
    t.cNetChangeIndicator = s.cNetChangeIndicator;
    t.lChangeValue = s.lNetChange;
    t.lTradeField1 = s.LastTradeQty;
    t.lTradeField2 = s.lLastTradeTime;
    t.lAverageTradePrice = s.lAverageTradePrice;
    depth::AuctionInfo& a = book.Auction;
    a.nAuctionNumber = s.iBcastAuctionNumber;
    a.nAuctionStatus = MbocmAuctionStatusCode(s.cTypeCodeLetter);
    a.nInitiatorType = s.cSideLetter == 'B' ? 1 : 2;
    a.lInitiatorPrice = s.lMarketValuesFtoI[0];
    a.lInitiatorQuantity = s.lMarketValuesFtoI[1];
    a.lAuctionPrice = s.lMarketValuesFtoI[2];
    a.lAuctionQuantity = s.lMarketValuesFtoI[3];
    // The stored entries are as the broadcast sent them.
    for (int i = 0; i < 10; ++i) {
        // An entry is read at fixed offsets: trader 0, quantity 4, price 8, terms 12, minimum fill
        // 14. The numbers are big-endian and become host order here, while the two term bytes are
        // copied unchanged.
        const uint8_t* e = s.OrderEntries[i];
        depth::OrderEntry& o = book.Orders[i];
        o.lTraderId = static_cast<int32_t>(ReadBE32(e));
        o.lQuantity = static_cast<int32_t>(ReadBE32(e + 4));
        o.lPrice = static_cast<int32_t>(ReadBE32(e + 8));
        std::memcpy(o.OrderTerms, e + 12, 2);
        o.lMinFillQuantity = static_cast<int32_t>(ReadBE32(e + 14));
    }
    std::memcpy(&book.dTotalBuyQuantity, s.TotalBuyQty, sizeof book.dTotalBuyQuantity);
    std::memcpy(&book.dTotalSellQuantity, s.TotalSellQty, sizeof book.dTotalSellQuantity);
    book.lHighestPrice = s.HighPrice;
    book.lLowestPrice = s.LowPrice;
    EncodeMboAnswer(book, out);
    return true;
}

int CMBOCM::StartInquiry(INQUIRY_CONTRACT contract, int32_t* answeredLocally) {
    m_Contract = contract;
    FillRequestKey(m_Contract, m_Key);
    if (answeredLocally != nullptr) *answeredLocally = 1;
    // A failed local read does not end the inquiry; it falls through to the host request below,
    // where answeredLocally is set back to 0.
    if (m_Key.nBookType == kMbocmAuctionBook || !CInqDBHandler::HasStoredMarket0Mbp()) {
        if (ReadLocalAnswer(m_Key, m_Answer)) {
            m_bAnswerReady = 1;
            ShowResult();
            return 1;
        }
    }
    if (answeredLocally != nullptr) *answeredLocally = 0;
    if (!DepthRequestsAllowed()) return 0;
    uint8_t request[sizeof(DEPTH_REQUEST)];
    BuildDepthRequest(TC_MBO_REQ, m_Contract, m_Key, request);
    if (!PostDepthRequest(request, sizeof request)) return 0;
    m_bAnswerReady = 1;
    return 1;
}

int CMBOCM::ShowResult() {
    if (m_bAnswerReady == 0 || !SessionExists()) return 0;
    // One more window while there is room and the first is in use.
    const int count = gApp.GetWindowCount(WT_MBO);
    // With no window yet, or with the first one visible, another is created in slot count, which
    // is marked free beforehand. A hidden first window is left for TakeFreeWindow to reuse.
    if (count < WindowInstanceLimit(WT_MBO)) {
        auto* first = dynamic_cast<CMDIChildView*>(gApp.GetWindow(WT_MBO, 0));
        if (count == 0 || (first != nullptr && first->IsFrameVisible())) {
            gApp.SetWindowFree(WT_MBO, count, TRUE);
            if (CAppFactory().CreateMBO(1) == nullptr) return 0;
        }
    }
    CWnd* wnd = gApp.TakeFreeWindow(WT_MBO, WindowInstanceLimit(WT_MBO));
    auto* window = dynamic_cast<IMboWindow*>(wnd);
    auto* view = dynamic_cast<CMDIChildView*>(wnd);
    // This return leaves m_bAnswerReady set, so a later ShowResult can still show the answer.
    if (window == nullptr || view == nullptr) {
        AfxMessageBox("Can not display more tasks", MB_OK);
        return 0;
    }
    CWnd* inquiry = gApp.GetWindow(WT_COMMON_INQUIRY, 0);
    if (auto* v = dynamic_cast<CMDIChildView*>(inquiry); v != nullptr && v->GetFrame() != nullptr)
        v->GetFrame()->ShowChild(SW_HIDE);
    if (view->GetFrame() != nullptr) view->GetFrame()->ShowChild(SW_SHOW);
    // The window learns its contract before the answer is posted, so these values are in place
    // when WM_HOST_DATA reaches it.
    window->SetToken(m_Key.lToken);
    window->SetBookType(m_Key.nBookType);
    window->SetAuctionNumber(m_Key.nAuctionNumber);
    window->SetRequestKey(m_Contract, GetAnswerInWireOrder());
    window->SetTitleTime(0);
    view->SetPrecision(gApp.m_Utility.GetTokenPrecision(m_Key.lToken));
    if (view->GetFrame() != nullptr) view->GetFrame()->SetWindowText("Market By Order");
    if (inquiry != nullptr) gApp.SetWindowFree(WT_COMMON_INQUIRY, 0, TRUE);
    m_bAnswerReady = 0;
    return gApp.m_Utility.PostToWindow(view, WM_HOST_DATA, 0, m_Answer, sizeof m_Answer) ? 1 : 0;
}
