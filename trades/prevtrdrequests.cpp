// The previous-trades models' rules between the local store and the host, their requests (1060,
// 1140), the totals and the contract's status and statistics.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/utility.h"
#include "ldb/rdmdb.h"
#include "platform/messages.h"
#include "session/appsession.h"
#include "session/marketsession.h"
#include "trades/prevtrdmodel.h"

namespace {

namespace w = prevtrd_wire;
constexpr int kPrevTrdMarket = 1;  // the derivatives session and its channel carry both markets' inquiries

std::string PrevTrdCut(const char* text, size_t width) {
    // The length is bounded by the field width because a full field may carry no terminator;
    // trailing blanks go, so "AB   " and "AB" both give "AB".
    std::string s(text, strnlen(text, width));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// PrevTrdCut without a copy, for the compares every row of a page makes.
std::string_view PrevTrdCutView(const char* text, size_t width) {
    // The view points into the caller's field, so it must not outlive that field or be kept across
    // a change to it.
    std::string_view s(text, strnlen(text, width));
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Blank-padded and zero-terminated forms of the same text count as equal, which a plain memcmp of
// the fields would not give.
bool PrevTrdSame(const char* a, const char* b, size_t width) {
    return PrevTrdCutView(a, width) == PrevTrdCutView(b, width);
}

void PrevTrdSet(char* field, size_t width, const std::string& text) {
    // The whole field is zeroed first because the keys built with this are later compared byte by
    // byte; stale bytes after the text would make equal keys differ.
    std::memset(field, 0, width);
    // At most width - 1 bytes are copied, so the field keeps its terminator and longer text is
    // cut.
    std::memcpy(field, text.data(), std::min(text.size(), width - 1));
}

// A copy of the session values that the routing rules read; the defaults stand when there is no
// session.
struct PrevTrdSessionView {
    int16_t userType = -1;
    int32_t userId = 0;
    int16_t branch = 0;
    int16_t control = 0;
    bool hostFlag = false;
};

PrevTrdSessionView PrevTrdSession() {
    PrevTrdSessionView v;
    if (!SessionExists()) return v;
    const CMarketSession& s = gApp.m_MarketSession[kPrevTrdMarket];
    v.userType = s.m_nUserType;
    v.userId = s.m_nUserId.Load();
    v.branch = s.GetShared().nBranchNumber;
    v.control = s.MemberClass();
    v.hostFlag = s.m_nHostNetPositionFlag != 0;
    return v;
}

// The offsets are byte positions in a raw message buffer, so values go in through memcpy and not
// through a cast pointer that might be misaligned.
void PrevTrdPut16(uint8_t* m, size_t at, int16_t v) { std::memcpy(m + at, &v, 2); }
void PrevTrdPut32(uint8_t* m, size_t at, int32_t v) { std::memcpy(m + at, &v, 4); }
// The swap works in place, so a second swap of the same field undoes the first. Each field must be
// swapped once per fill.
void PrevTrdSwap(uint8_t* m, size_t at, int16_t n) { CUtility::SwapBytes(m + at, n); }

// Letters other than 'O' and 'C', including the filter's 'A', become '0', which is no restriction
// to one of the two.
char PrevTrdOpenCloseDigit(char c) { return c == 'O' ? '1' : c == 'C' ? '2' : '0'; }
char PrevTrdCoverDigit(char c) { return c == 'V' ? '1' : c == 'U' ? '2' : '0'; }

}  // namespace

// ---- who is answered from the local store ----

bool CPrevTrdEngine::NeedsHost(int16_t userType, int /*market*/, int16_t requestBranch, int32_t requestUser) {
    // The user type comes from the caller, while the control value, branch, user id and host flag
    // are those of the current session.
    const PrevTrdSessionView s = PrevTrdSession();
    switch (userType) {
    case 0: return s.control != 0;  // a dealer
    case kUserTypeCorpManager:
        if (s.control != 0) return true;
        // A corporate manager's own trades are local; for another branch or user the session's
        // host flag decides.
        if (requestBranch == s.branch && requestUser == s.userId) return false;
        return s.hostFlag;
    case kUserTypeBranchManager:
        if (s.control != 0) return true;
        // Only the user id is compared here; the requested branch plays no part.
        return requestUser != s.userId;
    case kUserTypeAdmin: return false;
    default: return true;
    }
}

bool CPrevTrdEngine::NeedsHost(int16_t userType) const {
    return NeedsHost(userType, kPrevTrdMarket, RequestBranch(), RequestUser());
}

// Not simply the reverse of the NeedsHost methods: it reads the user type from the session,
// answers true at once when m_bAllContracts is 1, and for an admin without that setting both say
// false.
bool CPrevTrdEngine::LocalStoreCovers() const {
    if (m_bAllContracts == 1) return true;
    const PrevTrdSessionView s = PrevTrdSession();
    if (s.control != 0) return false;
    switch (s.userType) {
    case 0: return true;  // a dealer
    case kUserTypeCorpManager: return (RequestBranch() == s.branch && RequestUser() == s.userId) || !s.hostFlag;
    case kUserTypeBranchManager: return RequestUser() == s.userId;
    default: return false;
    }
}

// Callers use the result without a null test, so a missing selection yields a static blank one. It
// is blanked again on each such call, so nothing written through an earlier reference survives.
INQUIRY_CONTRACT& CPrevTrdEngine::Selection() const {
    static INQUIRY_CONTRACT spare{};
    if (m_Filter.pSelection != nullptr) return *m_Filter.pSelection;
    spare = INQUIRY_CONTRACT{};
    return spare;
}

int CPrevTrdEngine::MarketType() const {
    return CUtility::GetMarketTypeFromLetter(PrevTrdCut(Selection().cMarketLetter, sizeof Selection().cMarketLetter));
}

int16_t CPrevTrdEngine::AuctionNumber() const {
    // Blank text gives 0, which the filter and the requests treat as no auction number.
    return static_cast<int16_t>(std::atoi(PrevTrdCut(Selection().cAuctionNumber, sizeof Selection().cAuctionNumber).c_str()));
}

int16_t CPrevTrdEngine::RequestBranch() const {
    // Text that does not start with a number gives 0, and TradeInFilter takes 0 as no limit on the
    // branch; RequestUser works the same way.
    return static_cast<int16_t>(std::atoi(PrevTrdCut(m_Filter.cBranch, sizeof m_Filter.cBranch).c_str()));
}

int32_t CPrevTrdEngine::RequestUser() const {
    return std::atoi(PrevTrdCut(m_Filter.cUserId, sizeof m_Filter.cUserId).c_str());
}

// ---- the filters ----

bool CPrevTrdEngine::PassesAccount(const ldb_order_info& rec) const {
    const std::string_view asked = PrevTrdCutView(m_Filter.cAccount, sizeof m_Filter.cAccount);
    const std::string_view account = PrevTrdCutView(rec.cAccountNumber, 10);
    const std::string_view broker = PrevTrdCutView(m_Filter.cBrokerId, 5);
    // "ALL CLIENT" means every account except the member's own, which is the one whose number
    // equals the broker id.
    if (asked == "ALL CLIENT") return account != broker;
    if (asked == "ALL") return true;
    // "PRO" is the member's own account: the broker id.
    return account == (asked == "PRO" ? broker : asked);
}

// Answers 1 when the trade counts and 0 when it does not. The contract and market type come from
// the key, the remaining conditions from m_Filter and the selection.
int CPrevTrdEngine::TradeInFilter(const ldb_order_key_g& key, const ldb_order_info& rec) const {
    const int32_t user = RequestUser();
    const int16_t branch = RequestBranch();
    // Zero for user or branch switches that condition off.
    if (user != 0 && user != rec.iTraderNum) return 0;
    if (branch != 0 && branch != rec.iUsrBranchNo) return 0;
    if (!PrevTrdSame(m_Filter.cBrokerId, rec.cBrokerId, 5)) return 0;
    if (!PrevTrdSame(rec.cInstrumentName, key.cInstrumentName, 7) || !PrevTrdSame(rec.cSymbol, key.cSymbol, 11))
        return 0;
    // The capital market tells contracts apart by series, the derivatives market by expiry, strike
    // and option type; comparing the other market's fields here would reject good trades.
    if (IsCapitalMarket()) {
        if (!PrevTrdSame(rec.cSeries, key.cSeries, 3)) return 0;
        const int16_t auction = AuctionNumber();
        if (auction != 0 && rec.iAuxKeyField != auction) return 0;
    } else if (rec.lExpiryDate != key.lExpiryDate || rec.lStrikePrice != key.lStrikePrice ||
               !PrevTrdSame(rec.cOptionType, key.cOptionType, 3)) {
        return 0;
    }
    if (rec.iMarketType != key.iMarketType || rec.iMarketType != MarketType()) return 0;
    const int16_t status = rec.iOrderTradeStatus;
    if (status != 11 && status != 17 && status != 18 && status != 12) return 0;
    // Both time limits are exclusive and 0 means no limit: with start 100 and end 200, trades
    // modified at 101 to 199 pass.
    if (m_Filter.lStartTime != 0 && rec.lLastModified <= m_Filter.lStartTime) return 0;
    if (m_Filter.lEndTime != 0 && rec.lLastModified >= m_Filter.lEndTime) return 0;
    if (!PassesAccount(rec)) return 0;
    // The cover/uncover filter does not apply to the totals.
    return m_Filter.cOpenClose == 'A' || m_Filter.cOpenClose == rec.cOpenClose ? 1 : 0;
}

// ---- requests ----

void CPrevTrdEngine::FillTradesRequestFilter() {
    // First half of preparing a request: it writes the filter fields in machine byte order.
    // SendTradesRequest completes and converts them, so this must run before each call of it.
    uint8_t* m = m_TradesRequest;
    // The buffer is no longer in network order from here on, so page requests are blocked until
    // SendTradesRequest has converted it again.
    m_nFirstRequestReady = 0;
    PrevTrdPut16(m, w::kAuction, MarketType() == 4 ? AuctionNumber() : 0);
    std::memset(m + w::kBrokerId, 0, 6);
    // At most 5 of the 6 zeroed bytes are filled, which leaves a terminator.
    std::memcpy(m + w::kBrokerId, m_Filter.cBrokerId, strnlen(m_Filter.cBrokerId, 5));
    PrevTrdPut16(m, w::kBranch, RequestBranch());
    PrevTrdPut32(m, w::kUserId, RequestUser());
    std::memset(m + w::kAccount, 0, 10);
    std::string account = PrevTrdCut(m_Filter.cAccount, sizeof m_Filter.cAccount);
    if (account == "PRO") account = PrevTrdCut(m_Filter.cBrokerId, 5);
    // An account of 10 characters fills the field completely, with no terminator.
    std::memcpy(m + w::kAccount, account.data(), std::min<size_t>(account.size(), 10));
    PrevTrdPut16(m, w::kMarketType, static_cast<int16_t>(MarketType()));
    m[w::kOpenClose] = static_cast<uint8_t>(PrevTrdOpenCloseDigit(m_Filter.cOpenClose));
    m[w::kCoverUncover] = static_cast<uint8_t>(PrevTrdCoverDigit(m_Filter.cCoverUncover));
}

// Returns 1 only when the request was posted. A 0 can also mean that the buffer was prepared but
// deliberately not sent.
int CPrevTrdEngine::SendTradesRequest() {
    if (!SessionExists() || gApp.IsAdminLoggedOn()) return 0;
    uint8_t* m = m_TradesRequest;
    ldb_security_info security{};
    const int found = LookUpSelection(&security);
    // A contract that is not found leaves token 0. The first request still goes out with it, but
    // SendPageRequest stops on a zero token.
    PrevTrdPut32(m, w::kToken, found == LDB_OK ? security.lToken : 0);
    PrevTrdPut16(m, w::kMarketType, static_cast<int16_t>(MarketType()));
    PrevTrdPut32(m, w::kStartTime, m_Filter.lStartTime);
    PrevTrdPut32(m, w::kEndTime, m_Filter.lEndTime);
    const int16_t auction = MarketType() == 4 ? AuctionNumber() : 0;
    PrevTrdPut16(m, w::kAuction, auction);
    if (IsCapitalMarket() && auction == 0) {
        // Nothing goes, and no page request may follow this unconverted request.
        SetMessage(10023);
        return 0;
    }
    m[w::kBuySell] = '1';
    m[w::kOpenClose] = static_cast<uint8_t>(PrevTrdOpenCloseDigit(m_Filter.cOpenClose));
    if (IsCapitalMarket()) m[w::kCoverUncover] = static_cast<uint8_t>(m_Filter.cCoverUncover);
    // Zero bytes are turned into blanks up to the full width, so account "AB12" goes out as "AB12"
    // and six blanks. The broker id is padded over its 5 characters only.
    for (size_t i = 0; i < 10; ++i)
        if (m[w::kAccount + i] == 0) m[w::kAccount + i] = ' ';
    for (size_t i = 0; i < 5; ++i)
        if (m[w::kBrokerId + i] == 0) m[w::kBrokerId + i] = ' ';
    // A first request has no row to continue from, so the row key and the direction are blank.
    std::memset(m + w::kRowKey, ' ', 8);
    m[w::kDirection] = ' ';
    // The conversion comes after the last multi-byte write above; a field written later would stay
    // in machine order.
    PrevTrdSwap(m, w::kToken, 4);
    PrevTrdSwap(m, w::kMarketType, 2);
    // Branch and user id are not written in this method but taken from FillTradesRequestFilter.
    // Sending twice without a new fill would swap them back to machine order.
    PrevTrdSwap(m, w::kBranch, 2);
    PrevTrdSwap(m, w::kUserId, 4);
    PrevTrdSwap(m, w::kAuction, 2);
    PrevTrdSwap(m, w::kEndTime, 4);
    PrevTrdSwap(m, w::kStartTime, 4);
    // Set before the test for all contracts, so the buffer counts as ready even when nothing is
    // posted.
    m_nFirstRequestReady = 1;
    if (m_bAllContracts == 1) return 0;
    return PostTradesRequest();
}

int CPrevTrdEngine::SendPageRequest(int direction) {
    uint8_t* m = m_TradesRequest;
    // A page request continues a first request: without one (or after one refused for want of an
    // auction number) the request is not in network order and nothing goes.
    if (m_nFirstRequestReady == 0) return 0;
    // Direction 1 continues upwards from the first row shown and 2 downwards from the last one.
    if (direction == 1 || direction == 2) {
        m[w::kDirection] = direction == 1 ? 'U' : 'D';
        // The index falls back to 0 when there are no rows, so it never becomes -1.
        const PRVTRD_ROW_FO& edge = direction == 1 ? m_FORows[0] : m_FORows[m_nRows > 0 ? m_nRows - 1 : 0];
        // A zero side in the first row marks the page as empty.
        if (m_FORows[0].iBuySell == 0) {
            // An empty page: the host starts from the top of the list.
            std::memset(m + w::kRowKey, ' ', 8);
            m[w::kBuySell] = '1';
        } else {
            // The row key is the host's own 8 bytes, handed back unchanged without any byte swap.
            std::memcpy(m + w::kRowKey, edge.HostRowKey, 8);
            // The side travels as a digit character: 1 becomes '1', 2 becomes '2'.
            m[w::kBuySell] = static_cast<uint8_t>('0' + edge.iBuySell);
        }
    } else if (direction == 3) {
        // Directions 3 and 4 change only the direction letter; row key and side stay as the
        // previous request left them.
        m[w::kDirection] = 'H';
    } else if (direction == 4) {
        m[w::kDirection] = 'E';
    }
    // The open/close choice is taken afresh from the filter; the other filter fields stay as they
    // were in the first request.
    m[w::kOpenClose] = static_cast<uint8_t>(PrevTrdOpenCloseDigit(m_Filter.cOpenClose));
    int32_t token = 0;
    // The token is in network order here, but zero has the same bytes in either order, so it can
    // be tested without swapping back.
    std::memcpy(&token, m + w::kToken, 4);
    if (token == 0) return 0;
    if (m_bAllContracts == 1) return 0;
    return PostTradesRequest();
}

int CPrevTrdEngine::PostTradesRequest() {
    uint8_t* m = m_TradesRequest;
    // The request code and length are written anew before each post, in machine order, and are not
    // part of the swaps made by the callers.
    PrevTrdPut16(m, 10, 1060);
    PrevTrdPut16(m, 38, static_cast<int16_t>(w::kTradesLength));
    if (!SessionExists() || !gApp.m_Utility.PostToWindow(gApp.GetChannelWindowHandle(kPrevTrdMarket), WM_SEND_TO_HOST,
                                                         0, m, static_cast<WORD>(w::kTradesLength))) {
        // A failed post clears the pending mark, so no answer is awaited for a request that never
        // left.
        m_bRequestPending = 0;
        m_nMessageId = 65109;  // "Host Request Could Not Be Sent "
        return 0;
    }
    m_bRequestPending = 1;
    m_nMessageId = -1;
    return 1;
}

// A caller that already holds the selection's record passes it to save a lookup; null makes the
// method look the selection up, and nothing is sent if that fails.
int CPrevTrdEngine::SendStatsRequest(const ldb_security_info* known) {
    ldb_security_info security{};
    if (known != nullptr) security = *known;
    else if (LookUpSelection(&security) != LDB_OK) return 0;
    uint8_t* m = m_StatsRequest;
    // The buffer is rebuilt from zero on each call, so unlike the trades request it can be sent
    // repeatedly without a separate fill step.
    std::memset(m, 0, w::kStatsLength);
    PrevTrdPut32(m, w::kToken, security.lToken);
    PrevTrdPut16(m, w::kMarketType, static_cast<int16_t>(MarketType()));
    // The auction number is sent only for market type 4; other market types carry 0.
    PrevTrdPut16(m, w::kStatsAuction, MarketType() == 4 ? AuctionNumber() : 0);
    PrevTrdSwap(m, w::kToken, 4);
    PrevTrdSwap(m, w::kMarketType, 2);
    PrevTrdSwap(m, w::kStatsAuction, 2);
    return PostStatsRequest();
}

// A failed post returns 0 and leaves the pending mark and the message as they were, unlike
// PostTradesRequest.
int CPrevTrdEngine::PostStatsRequest() {
    uint8_t* m = m_StatsRequest;
    PrevTrdPut16(m, 10, 1140);
    PrevTrdPut16(m, 38, static_cast<int16_t>(w::kStatsLength));
    if (!SessionExists() || !gApp.m_Utility.PostToWindow(gApp.GetChannelWindowHandle(kPrevTrdMarket), WM_SEND_TO_HOST,
                                                         0, m, static_cast<WORD>(w::kStatsLength)))
        return 0;
    m_bRequestPending = 1;
    return 1;
}

// ---- contract lookups ----

int32_t CPrevTrdEngine::StrikeTextToHundredths(const char* text) {
    // Rounded, not cut: 0.29 is 28.999... as a double.
    return static_cast<int32_t>(std::llround(std::atof(text) * 100.0));
}

// Keeps the last key built and returns it while the selection's bytes and the market are
// unchanged. The market belongs to the test because SecurityKeyOf builds different keys for the
// two markets.
ldb_contract_key CPrevTrdEngine::SelectionSecurityKey() const {
    const INQUIRY_CONTRACT& s = Selection();
    PrevTrdKeyedSelection& kept = m_KeyedSelection;
    if (kept.set && kept.capital == IsCapitalMarket() && std::memcmp(&kept.selection, &s, sizeof s) == 0)
        return kept.key;
    // The selection is copied, not pointed to, so a later change made in place is noticed by the
    // next compare.
    kept.set = true;
    kept.capital = IsCapitalMarket();
    std::memcpy(&kept.selection, &s, sizeof s);
    kept.key = SecurityKeyOf(s);
    return kept.key;
}

ldb_contract_key CPrevTrdEngine::SecurityKeyOf(const INQUIRY_CONTRACT& s) const {
    ldb_contract_key key{};
    PrevTrdSet(key.cInstrumentName, sizeof key.cInstrumentName, PrevTrdCut(s.cInstrumentName, 7));
    PrevTrdSet(key.cSymbol, sizeof key.cSymbol, PrevTrdCut(s.cSymbol, 11));
    if (IsCapitalMarket()) {
        PrevTrdSet(key.cSeries, sizeof key.cSeries, PrevTrdCut(s.cSeries, 3));
        // The parts that do not apply to a market get fixed fillers: here option type "XX" and -1
        // for expiry and strike, for derivatives series "XX".
        PrevTrdSet(key.cOptionType, sizeof key.cOptionType, "XX");
        key.lExpiryDate = -1;
        key.lStrikePrice = -1;
        return key;
    }
    PrevTrdSet(key.cSeries, sizeof key.cSeries, "XX");
    PrevTrdSet(key.cOptionType, sizeof key.cOptionType, PrevTrdCut(s.cOptionType, 3));
    const std::string instrument = PrevTrdCut(s.cInstrumentName, 7);
    const std::string expiry = PrevTrdCut(s.cExpiryDate, sizeof s.cExpiryDate);
    key.lExpiryDate = expiry.empty() || expiry == "-1" ? 0 : CUtility::ExpiryTextToSeconds(expiry.c_str());
    // The rfind at position 0 tests for a prefix: a name starting with "FUT" has no strike and
    // gets -1, while for other names a strike text of "125.50" gives 12550.
    key.lStrikePrice = instrument.rfind("FUT", 0) == 0 ? -1 : StrikeTextToHundredths(s.cStrikePrice);
    return key;
}

// The key is taken by value because the level is set here, replacing whatever the caller had put
// in it.
int CPrevTrdEngine::LookUpContract(ldb_contract_key key, ldb_security_info* security) {
    if (!SessionExists() || gApp.m_pDB == nullptr) return LDB_ABSENT;
    key.iCALevel = IsCapitalMarket() ? 0 : 99;
    const int rc = gApp.m_pDB->GetSecurityStatus(&key, security);
    if (rc != LDB_OK) return rc;
    // A successful read counts only if the record is the contract asked for. Callers must
    // therefore go by the return code and not by what is in the security record.
    return ContractDiffers(key, *security) ? LDB_ABSENT : LDB_OK;
}

int CPrevTrdEngine::LookUpSelection(ldb_security_info* security) {
    return LookUpContract(SelectionSecurityKey(), security);
}

// ---- totals, status and statistics ----

void CPrevTrdEngine::ComputeTotals() {
    // The totals are cleared before the first exit, so without a session or store they read zero
    // and not the previous contract's sums.
    std::memset(&m_Totals, 0, sizeof m_Totals);
    m_Buy = TRADE_SIDE_TOTALS{};
    m_Sell = TRADE_SIDE_TOTALS{};
    if (!SessionExists() || gApp.m_pDB == nullptr) return;
    const ldb_contract_key contract = SelectionSecurityKey();
    // Starting from a zeroed key matters because the key is later compared as raw bytes.
    ldb_order_key_g key{};
    std::memcpy(key.cInstrumentName, contract.cInstrumentName, sizeof key.cInstrumentName);
    std::memcpy(key.cSymbol, contract.cSymbol, sizeof key.cSymbol);
    std::memcpy(key.cSeries, contract.cSeries, sizeof key.cSeries);
    std::memcpy(key.cOptionType, contract.cOptionType, sizeof key.cOptionType);
    key.lExpiryDate = contract.lExpiryDate;
    key.lStrikePrice = contract.lStrikePrice;
    // The level comes from the selection here, not the fixed value that LookUpContract uses for
    // derivatives.
    key.iCALevel = IsCapitalMarket() ? 0 : static_cast<int16_t>(std::atoi(PrevTrdCut(Selection().cCorpActionLevel, 3).c_str()));
    key.iMarketType = static_cast<int16_t>(MarketType());
    key.iLatestStatus = 2;
    PrevTrdTotalsBasis basis;
    std::memcpy(&basis.key, &key, sizeof key);
    std::memcpy(&basis.filter, &m_Filter, sizeof m_Filter);
    basis.user = RequestUser();
    basis.branch = RequestBranch();
    // The auction number counts only for the capital market, as in TradeInFilter; including it for
    // derivatives would discard kept totals for no reason.
    basis.auction = IsCapitalMarket() ? AuctionNumber() : 0;
    // Kept totals are valid only for the same contract, filter, user, branch and auction. If one
    // of them changes, they are dropped before the store is asked, or sums from two filters would
    // mix.
    if (!(basis == m_TotalsBasis)) {
        m_KeptTotals.Forget();
        m_TotalsBasis = basis;
    }
    // Totals of a refused lock are no totals: the store keeps nothing of them.
    gApp.m_pDB->KeepTotalRecordsFromDB(&key, this, &m_KeptTotals, IsCapitalMarket(), 1);
    // Both sides were cleared at the top, so a side without trades gives zeros here.
    m_Totals.nBuyCount = m_Buy.nTrades;
    m_Totals.nBuyQty = static_cast<int32_t>(m_Buy.nQuantity);
    m_Totals.dBuyValue = m_Buy.dValue;
    m_Totals.dBuyAverage = m_Buy.dAveragePrice;
    m_Totals.nSellCount = m_Sell.nTrades;
    m_Totals.nSellQty = static_cast<int32_t>(m_Sell.nQuantity);
    m_Totals.dSellValue = m_Sell.dValue;
    m_Totals.dSellAverage = m_Sell.dAveragePrice;
}

bool CPrevTrdEngine::PrevTrdTotalsBasis::operator==(const PrevTrdTotalsBasis& other) const {
    // The raw compare also sees bytes after a terminator. A difference there at worst costs a
    // fresh count; it cannot let totals of another filter pass as current.
    return std::memcmp(&key, &other.key, sizeof key) == 0 && std::memcmp(&filter, &other.filter, sizeof filter) == 0 &&
           user == other.user && branch == other.branch && auction == other.auction;
}

// Fields not copied from the market record stay zero. The market type is the caller's, not read
// from the record.
void CPrevTrdEngine::FillTradeStats(const ldb_market_info& info, int marketType) {
    std::memset(&m_TradeStats, 0, sizeof m_TradeStats);
    m_TradeStats.lToken = info.lToken;
    m_TradeStats.iMarketType = static_cast<int16_t>(marketType);
    m_TradeStats.lLastTradedPrice = info.LastTradedPrice;
    m_TradeStats.lLastTradedQty = info.LastTradeQty;
    m_TradeStats.lLastTradedTime = info.lLastTradeTime;
    m_TradeStats.lTotalTradedQty = info.VolTradedToday;
}

// Finds the contract, sets its status and text, then takes the statistics from the local store or,
// failing that, asks the host for them.
void CPrevTrdEngine::LoadContractStatus(const ldb_order_info& rec) {
    ldb_security_info security{};
    int found = LDB_ABSENT;
    const int marketType = MarketType();
    // The contract looked up: the statistics request reads the selection's, the same one mostly.
    // Nothing below changes the selection: its key is worked out once.
    const ldb_contract_key selection = SelectionSecurityKey();
    ldb_contract_key looked = selection;
    if (IsCapitalMarket()) {
        // The contract named by the selection; its status of the normal market.
        found = LookUpContract(selection, &security);
        // When the lookup fails the status keeps its earlier value.
        if (found == LDB_OK) m_nSecurityStatus = security.MarketTypes[2].iStatus;
        BuildContractText();
    } else {
        // For derivatives a trade record that names an instrument decides the contract; with a
        // blank name the selection does.
        if (rec.cInstrumentName[0] != '\0') {
            ldb_contract_key key{};
            std::memcpy(key.cInstrumentName, rec.cInstrumentName, sizeof key.cInstrumentName);
            std::memcpy(key.cSymbol, rec.cSymbol, sizeof key.cSymbol);
            PrevTrdSet(key.cSeries, sizeof key.cSeries, "XX");
            std::memcpy(key.cOptionType, rec.cOptionType, sizeof key.cOptionType);
            key.lExpiryDate = rec.lExpiryDate;
            key.lStrikePrice = rec.lStrikePrice;
            // Remembers which contract the security record describes, for the choice made at the
            // statistics request below.
            looked = key;
            found = LookUpContract(key, &security);
        } else {
            found = LookUpContract(selection, &security);
        }
        // Market types 1 to 4 map to entries 0 to 3, so type 2 reads entry 1. The range test keeps
        // other values from indexing outside these four.
        if (found == LDB_OK && marketType >= 1 && marketType <= 4)
            m_nSecurityStatus = security.MarketTypes[marketType - 1].iStatus;
        BuildContractText();
        if (found == LDB_OK && IsSameContract(rec)) {
            const std::string level = std::to_string(security.iCALevel);
            // The count includes the terminator but stops at 3 bytes: level 7 copies two bytes, 12
            // copies three, and a three-digit level fills the space without a terminator.
            std::memcpy(m_ContractText + 60, level.c_str(), std::min<size_t>(level.size() + 1, 3));
        }
    }
    // Token 0 stands for a contract not found and prevents both the local statistics lookup and
    // the host request below.
    const int32_t token = found == LDB_OK ? security.lToken : 0;
    // The statistics key is set before the session and store are tested, so it names the current
    // contract even when the method ends early.
    m_StatsKey.lToken = token;
    m_StatsKey.iBookCode = MarketTypeToBookCode(marketType);
    m_StatsKey.iAuctionNumber = marketType == 4 ? AuctionNumber() : 0;
    if (!SessionExists() || gApp.m_pDB == nullptr) return;
    ldb_market_info_idx_mkttkbkau key{token, m_StatsKey.iBookCode, m_StatsKey.iAuctionNumber};
    ldb_market_info info{};
    if (token != 0 && gApp.m_pDB->GetPrvTrdStatusInfo(&key, &info) == LDB_OK) {
        FillTradeStats(info, marketType);
        return;
    }
    std::memset(&m_TradeStats, 0, sizeof m_TradeStats);
    // The request takes its market type and auction from the selection, so the record found is
    // passed only if it belongs to the selection's contract. Otherwise null makes SendStatsRequest
    // look that up itself.
    if (PrevTrdSession().userType != kUserTypeAdmin && token != 0)
        SendStatsRequest(std::memcmp(&looked, &selection, sizeof looked) == 0 ? &security : nullptr);
    // The figures stay zero, but the token already names the contract they belong to.
    m_TradeStats.lToken = token;
}
