/*
 * Answers a market inquiry from the local store when it can and from the host otherwise, then
 * shows the result in the market inquiry window. An inquiry saves the contract and its typed rates
 * first, because the later steps read the contract from the member. Stored records are packed into
 * the same byte layout that a host answer is copied into, so one display path serves both. A flag
 * marks whether the answer buffer may be shown: building or storing an answer sets it, and an
 * answer that is too short clears it.
 */
#include "inquiry/mktinqfo.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "core/wire.h"
#include "inquiry/cominquirywnd.h"
#include "inquiry/mktinq.h"
#include "ldb/razevurodb.h"
#include "platform/msgbox.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/appfactory.h"
#include "winbase/mdichild.h"

namespace {

constexpr int kMktInqMarket = 1;
constexpr int16_t kMktInqRequestCode = 1000;
constexpr int16_t kMktInqRequestLength = 46;
constexpr UINT kMktInqStrDataNotAvailable = 61231;

// The width bounds the read, so a field filled to its last byte without a terminator is still
// taken correctly.
std::string MktInqField(const char* text, size_t width) { return std::string(text, strnlen(text, width)); }

// A typed rate or amount in hundredths, rounded; an empty or non-numeric text is 0.
int32_t MktInqHundredths(const char* text, size_t width) {
    // A typed "8.25" becomes 825.
    return CUtility::ToHundredths(std::atof(MktInqField(text, width).c_str()));
}

// Null while no session exists, so gApp is not touched then; callers must test the result.
CRazeVuroDB* MktInqDb() { return SessionExists() ? gApp.m_pDB : nullptr; }

}  // namespace

void CMktInqFO::Register() {
    CComInquiryWnd::RegisterHelper(INQ_MARKET, [] { return std::make_unique<CMktInqFO>(); });
}

// Returns 1 when the inquiry was answered locally or its request was posted, and 0 when neither
// happened. answeredLocally is cleared first, so every early return leaves it at 0.
int CMktInqFO::StartInquiry(INQUIRY_CONTRACT contract, int32_t* answeredLocally) {
    // 1.
    if (answeredLocally != nullptr) *answeredLocally = 0;
    m_Contract = contract;
    CRazeVuroDB* db = MktInqDb();
    if (db == nullptr) return 0;
    // 2. The header's rates, kept for the token.
    const int32_t interest = MktInqHundredths(m_Contract.cInterestRate, sizeof m_Contract.cInterestRate);
    const int32_t dividend = MktInqHundredths(m_Contract.cDividend, sizeof m_Contract.cDividend);
    // Zero means written. A failed write ends the inquiry before any lookup or request, so neither
    // path goes on without the rates stored.
    if (db->WriteInquiryPriceRecord(m_Contract.lToken, interest, dividend, kMktInqMarket) != 0) return 0;
    // 3-4.
    ldb_market_info market{};
    ldb_openinterest_info openInterest{};
    ldb_yearhilo_info year{};
    const int16_t type = static_cast<int16_t>(CUtility::GetMarketTypeFromLetter(MktInqField(m_Contract.cMarketLetter, 2)));
    if (LoadFromLocalStore(&market, &openInterest, &year) == 1) {
        // Without a life-time high the stored picture is not whole: the host answers.
        if (openInterest.lRest[0] == -1) return SendRequest(type) != 0 ? 1 : 0;
        if (answeredLocally != nullptr) *answeredLocally = 1;
        BuildLocalAnswer(market, openInterest, year);
        ShowResult();
        return 1;
    }
    // 5.
    if (gApp.m_MarketSession[kMktInqMarket].m_bActive.Load() != 1) return 0;
    return SendRequest(type) != 0 ? 1 : 0;
}

// Returns 1 only if all three records were read. The database calls report success as 0, so the
// sense is turned round here. After a 0 the output records may be partly filled and must not be
// used.
int CMktInqFO::LoadFromLocalStore(ldb_market_info* market, ldb_openinterest_info* openInterest, ldb_yearhilo_info* year) {
    CRazeVuroDB* db = MktInqDb();
    if (db == nullptr) return 0;
    const int book = CUtility::GetBookTypeFromMarketText(MktInqField(m_Contract.cMarketLetter, 2));
    if (db->GetMarketInfoRecordB(m_Contract.lToken, book, market) != 0) return 0;
    if (db->GetOpenInterest(m_Contract.lToken, openInterest) != 0) return 0;
    return db->GetYearHighLow(m_Contract.lToken, year) == 0 ? 1 : 0;
}

// The request is 46 bytes: the header, two symbol characters at 8 and 9, the token at 40 to 43 and
// the market type at 44 and 45, both big-endian. Bytes not written stay zero.
int CMktInqFO::SendRequest(int16_t marketType) {
    if (!SessionExists()) return 0;
    uint8_t request[kMktInqRequestLength] = {};
    HOST_MSG_HEADER header{};
    header.nTransactionCode = kMktInqRequestCode;
    header.nMessageLength = kMktInqRequestLength;
    std::memcpy(request, &header, sizeof header);
    request[8] = static_cast<uint8_t>(m_Contract.cSymbol[0]);
    // The second character is read only if the first is not the terminator, so leftovers behind an
    // empty symbol are not sent.
    request[9] = m_Contract.cSymbol[0] != 0 ? static_cast<uint8_t>(m_Contract.cSymbol[1]) : 0;
    WriteBE32(request + 40, static_cast<uint32_t>(m_Contract.lToken));
    WriteBE16(request + 44, static_cast<uint16_t>(marketType));
    return gApp.m_Utility.PostToWindow(gApp.GetChannelWindowHandle(kMktInqMarket), WM_SEND_TO_HOST, 0, request,
                                       sizeof request);
}

void CMktInqFO::BuildLocalAnswer(const ldb_market_info& market, const ldb_openinterest_info& openInterest,
                                 const ldb_yearhilo_info& year) {
    // Clears what an earlier answer left, so the gaps between the fields below are zero.
    m_Answer.fill(0);
    uint8_t* a = m_Answer.data();
    HOST_MSG_HEADER header{};
    header.nTransactionCode = kMktInqRequestCode + 1;
    header.nMessageLength = kAnswerLength;
    std::memcpy(a, &header, sizeof header);
    auto put32 = [a](size_t at, int32_t v) { WriteBE32(a + at, static_cast<uint32_t>(v)); };
    put32(40, m_Contract.lToken);
    WriteBE16(a + 46, static_cast<uint16_t>(GetSecurityStatus()));
    put32(48, market.VolTradedToday);
    put32(52, market.LastTradedPrice);
    a[56] = static_cast<uint8_t>(market.cNetChangeIndicator);
    a[57] = static_cast<uint8_t>(market.cNetChangeIndicator);
    put32(60, market.LastTradeQty);
    put32(64, market.lLastTradeTime);
    put32(68, market.ClosingPrice);
    put32(72, market.OpenPrice);
    put32(76, market.HighPrice);
    put32(80, market.LowPrice);
    put32(84, year.lYearHigh);
    put32(88, year.lYearLow);
    // The stored depth and order entries keep the broadcast's byte order: copied as they are.
    // Levels: quantity, price; five buy levels, then five sell.
    std::memcpy(a + 92, market.OrderEntries[0], 4);
    // Price sits 4 bytes into a stored level and quantity at its start, while the answer wants
    // price first, hence the crossed offsets. Index 5 below is the first sell level.
    std::memcpy(a + 96, market.Depth[0] + 4, 4);
    std::memcpy(a + 100, market.Depth[0], 4);
    std::memcpy(a + 104, market.OrderEntries[5], 4);
    std::memcpy(a + 108, market.Depth[5] + 4, 4);
    std::memcpy(a + 112, market.Depth[5], 4);
    const int32_t values[7] = {openInterest.lValue8,    openInterest.lValue12,  openInterest.lOpenInterest,
                               openInterest.lDayHighOI, openInterest.lDayLowOI, openInterest.lRest[0],
                               openInterest.lRest[1]};
    // Seven values from offset 116: the first fills 116 to 119, the last 140 to 143. Their order
    // must match the view's open interest array.
    for (size_t i = 0; i < 7; ++i) put32(116 + 4 * i, values[i]);
    m_bHasAnswer = true;
}

// Gives -1 when the database, the contract's record or a market type from 1 to 4 is lacking. Type
// 1 reads entry 0, type 4 entry 3.
int16_t CMktInqFO::GetSecurityStatus() const {
    CRazeVuroDB* db = MktInqDb();
    ldb_security_info security{};
    if (db == nullptr || db->GetSecurityByContract(BuildContractKey(m_Contract), &security, 0) != 0) return -1;
    const int type = CUtility::GetMarketTypeFromLetter(MktInqField(m_Contract.cMarketLetter, 2));
    return type >= 1 && type <= 4 ? security.MarketTypes[type - 1].iStatus : int16_t{-1};
}

void CMktInqFO::StoreAnswer(const uint8_t* msg, int length) {
    if (msg == nullptr || length < kAnswerLength) {
        // Not read past what arrived: the dealer is told there is nothing to show.
        CUtility::LogApplicationError("Market inquiry answer of " + std::to_string(length) + " bytes, not " +
                                      std::to_string(kAnswerLength) + ": not shown");
        // Without this, ShowResult would still present the previous answer left in the buffer.
        m_bHasAnswer = false;
        if (auto* inquiry = dynamic_cast<CComInquiryWnd*>(gApp.GetWindow(WT_COMMON_INQUIRY, 0)))
            inquiry->ShowStatusMessage(kMktInqStrDataNotAvailable);
        return;
    }
    // Copies exactly the fixed length; extra bytes of a longer message are ignored.
    std::memcpy(m_Answer.data(), msg, kAnswerLength);
    m_bHasAnswer = true;
}

int CMktInqFO::ShowResult() {
    if (!m_bHasAnswer || !SessionExists()) return 0;
    // 1. The window is made when first needed.
    if (gApp.GetWindowCount(WT_MARKET_INQUIRY) == 0) {
        gApp.SetWindowFree(WT_MARKET_INQUIRY, 0, TRUE);
        CAppFactory().CreateMktInq(1);
    }
    // 2-3.
    gApp.SetWindowFree(WT_COMMON_INQUIRY, 0, TRUE);
    // Falls back to the first window of the type when no free one is handed out. The cast below
    // gives null both for no window and for one of another class.
    CWnd* wnd = gApp.TakeFreeWindow(WT_MARKET_INQUIRY, 1);
    if (wnd == nullptr) wnd = gApp.GetWindow(WT_MARKET_INQUIRY, 0);
    auto* view = dynamic_cast<CMktInq*>(wnd);
    // 4.
    if (view == nullptr) {
        AfxMessageBox("Can not display more tasks", MB_OK);
        return 0;
    }
    // 5.
    if (auto* inquiry = dynamic_cast<CMDIChildView*>(gApp.GetWindow(WT_COMMON_INQUIRY, 0)); inquiry != nullptr && inquiry->GetFrame())
        inquiry->GetFrame()->ShowChild(SW_HIDE);
    // Contract, byte order and precision are set before the post, since the view needs them to
    // read and format the answer when the message arrives.
    view->InitFromInquiry(m_Contract, GetAnswerInWireOrder());
    view->SetPrecision(gApp.m_Utility.GetTokenPrecision(m_Contract.lToken));
    if (CMDIChild* frame = view->GetFrame()) frame->SetWindowText("Market Inquiry");
    view->SetCaptionTime();
    // 6. The window gets its own copy.
    return gApp.m_Utility.PostToWindow(view, WM_HOST_DATA, kMktInqMarket, m_Answer.data(), kAnswerLength) ? 1 : 0;
}
