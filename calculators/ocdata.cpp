// The chain's price sources: what thread 5 forwards, read from the shared broadcast node, and the
// subscriptions that make it forward it.
#include "calculators/ocdata.h"

#include <cstring>
#include <memory>

#include "core/wire.h"
#include "marketwatch/mktwatchthrdhndlr.h"
#include "marketwatch/mwresults.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

namespace {


// The bytes are read as unsigned and then cast, so that a negative quantity or price keeps its
// sign.
int32_t Be32At(const uint8_t* record, int offset) { return static_cast<int32_t>(ReadBE32(record + offset)); }
int16_t Be16At(const uint8_t* record, int offset) { return static_cast<int16_t>(ReadBE16(record + offset)); }

// The first implied volatility of a result row; -1 when it has none.
double FirstImpliedVolatility(const CMWThrdHndResult& row) {
    return row.mapAnalytics.empty() ? -1.0 : row.mapAnalytics.begin()->second.dImpliedVolatility;
}

HWND MarketWatchThread() {
    // Null without a session, which makes the posts below fail instead of reaching for gApp.
    return SessionExists() ? gApp.GetWindowHandle(WT_MARKET_WATCH_THREAD_HANDLER, 0) : nullptr;
}

bool PostToMarketWatchThread(UINT msg, int32_t value, LPARAM lParam) {
    const HWND handler = MarketWatchThread();
    // Going through uint32_t stops a negative value from being sign-extended in a 64-bit WPARAM:
    // -1 travels as 0xFFFFFFFF. True means that the message was queued, not that it has been
    // handled.
    return handler != nullptr && ::PostMessage(handler, msg, static_cast<WPARAM>(static_cast<uint32_t>(value)), lParam);
}

// Indexed by the source number given to NoteOverflow, so the order must match the kUpdate
// constants.
const char* const kSourceNames[4] = {"capital-market book", "contract book", "round robin", "ticker"};

}  // namespace

void COCDataMBPCM::Clear() {
    lToken = 0;
    lPrice = 0;
    mapImpliedVolatility.clear();
}

void COCDataMBPFO::Clear() {
    // Entries below nCount are the valid ones; the rest of the fixed array is kept zeroed.
    nCount = 0;
    entries = {};
}

void COCDataRoundRobinFO::Clear() {
    nCount = 0;
    entries = {};
}

void COCDataTickerFO::Clear() {
    nCount = 0;
    entries = {};
}

COCData::COCData() = default;

COCData::~COCData() = default;

int COCData::FindResultRow(int32_t token, int32_t marketKind, const std::vector<CMWThrdHndResult>* rows) {
    if (rows == nullptr) return -1;
    for (size_t i = 0; i < rows->size(); ++i) {
        // Both token and market kind must agree, and the first such row wins.
        if ((*rows)[i].lToken == token && (*rows)[i].iMarketKind == marketKind) return static_cast<int>(i);
    }
    return -1;
}

int32_t COCData::MapMarketType(int16_t marketType) { return mwwire::KindOfBook(marketType); }

void COCData::NoteOverflow(int source, int left) {
    // Each source is logged once in the life of this object; a busy feed could otherwise repeat
    // the line with every message.
    if (left <= 0 || m_bOverflowNoted[static_cast<size_t>(source)]) return;
    m_bOverflowNoted[static_cast<size_t>(source)] = true;
    CUtility::LogApplicationError(std::string("option chain: a ") + kSourceNames[source] + " message carried " +
                                  std::to_string(left) + " records more than the chain keeps; they were left");
}

void COCData::OnMarketData(WPARAM wParam, LPARAM lParam) {
    // The three flags describe this message alone. One that brings nothing for the chain leaves
    // them at no update, so they must be read before the next call.
    m_nLastUpdateKind = kNoUpdate;
    m_bUpdated = 0;
    m_bFuturesPriceUpdated = 0;
    const CMWResultSet* set = MwResultSetOf(wParam);
    const uint8_t* msg = lParam != 0 ? MwMessageOf(lParam) : nullptr;
    if (set != nullptr) {
        const int market = set->Market();
        const int16_t code = set->Code();
        const std::vector<CMWThrdHndResult>* rows = set->Results();
        // Only the records the node holds are read; a message that claims more is read as none.
        int first = 0, size = 0, count = 0;
        const bool readable = msg != nullptr && mwwire::RecordSpan(msg, set->Length(), market, &first, &size, &count);
        // A null message still goes to its handler, which clears its list and returns. Entries of
        // an earlier message therefore do not pass for new ones.
        if (!readable) msg = nullptr;
        // Code and market are tested together, because 7208 has a different record layout in each
        // of the two markets.
        if (code == 7201 && market == 1) {
            OnRoundRobin(msg, first, count, rows);
        } else if (code == 7202 && market == 1) {
            OnTicker(msg, first, count, rows);
        } else if (code == 7208 && market == 0) {
            OnCMMarketByPrice(msg, first, count, rows);
        } else if (code == 7208 && market == 1) {
            OnFOMarketByPrice(msg, first, count, rows);
        }
    }
    // Reached on every path, also when there is no result set. The delivery is given back here, so
    // the handlers copy values and must not keep pointers into msg or rows.
    ReleaseMwDelivery(WM_HOST_DATA, wParam, lParam);
}

void COCData::OnRoundRobin(const uint8_t* msg, int first, int count, const std::vector<CMWThrdHndResult>* rows) {
    m_RoundRobin.Clear();
    if (msg == nullptr || rows == nullptr) return;
    constexpr int kSize = mwwire::kMarketWatchRecord[1];
    // The price block starts behind the 4-byte token, so the last price, at 18 within the block,
    // lies at byte 22 of the record.
    constexpr int kNormalBlock = 4;
    int left = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t* r = msg + first + i * kSize;
        const int32_t token = Be32At(r, 0);
        // The futures contract feeds its own price member and takes no entry, nor does it need a
        // result row. The test for a positive token keeps an unset token of 0 from matching.
        if (token == m_lFuturesToken && token > 0) {
            // Prices arrive as hundredths: 12345 becomes 123.45.
            m_dFuturesPrice = Be32At(r, kNormalBlock + 18) / 100.0;
            m_bFuturesPriceUpdated = 1;
            continue;
        }
        const int at = FindResultRow(token, 1, rows);
        // A token without a result row is skipped, so the rows decide which contracts enter the
        // list.
        if (at < 0) continue;
        // The loop goes on when the list is full, both to count what is left and because the
        // futures record may still follow.
        if (m_RoundRobin.nCount >= COCDataRoundRobinFO::kEntries) {
            ++left;
            continue;
        }
        OC_ROUND_ROBIN_ENTRY& e = m_RoundRobin.entries[static_cast<size_t>(m_RoundRobin.nCount++)];
        e.lToken = token;
        e.iMarketKind = 1;
        e.lBidQty = Be32At(r, kNormalBlock + 2);
        e.dBidPrice = Be32At(r, kNormalBlock + 6) / 100.0;
        e.lOfferQty = Be32At(r, kNormalBlock + 10);
        e.dOfferPrice = Be32At(r, kNormalBlock + 14) / 100.0;
        e.dLtp = Be32At(r, kNormalBlock + 18) / 100.0;
        e.lOpenInterest = Be32At(r, 82);
        // No change is worked out from this source; a reader should not take the 0 for an
        // unchanged price.
        e.dChangeInLtp = 0;
        e.dImpliedVolatility = FirstImpliedVolatility((*rows)[static_cast<size_t>(at)]);
    }
    NoteOverflow(kUpdateRoundRobin, left);
    // A message holding just the futures record sets m_bFuturesPriceUpdated but leaves the update
    // kind at none, so both flags need checking.
    if (m_RoundRobin.nCount > 0) {
        m_nLastUpdateKind = kUpdateRoundRobin;
        m_bUpdated = 1;
    }
}

void COCData::OnFOMarketByPrice(const uint8_t* msg, int first, int count, const std::vector<CMWThrdHndResult>* rows) {
    m_FO.Clear();
    if (msg == nullptr || rows == nullptr) return;
    constexpr int kSize = mwwire::kMbpRecord[1];
    int left = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t* r = msg + first + i * kSize;
        const int32_t token = Be32At(r, 0);
        const int16_t marketType = Be16At(r, 4);
        const int32_t kind = MapMarketType(marketType);
        // Tested before the kind filter below, so the futures price is taken whatever kind its
        // book maps to.
        if (token == m_lFuturesToken && token > 0) {
            // A book without a trading price (market type 2) says nothing of the futures price.
            if (marketType != 2) {
                m_dFuturesPrice = Be32At(r, 12) / 100.0;
                m_bFuturesPriceUpdated = 1;
            }
            continue;
        }
        // The mapped kind decides here, while the entry keeps the raw market type as well.
        if (kind != 1) continue;
        const int at = FindResultRow(token, 1, rows);
        if (at < 0) continue;
        if (m_FO.nCount >= COCDataMBPFO::kEntries) {
            ++left;
            continue;
        }
        OC_MBP_FO_ENTRY& e = m_FO.entries[static_cast<size_t>(m_FO.nCount++)];
        e.lToken = token;
        e.iMarketKind = kind;
        e.lTradedQty = Be32At(r, 8);
        e.lBidQty = Be32At(r, 56);
        e.dBidPrice = Be32At(r, 60) / 100.0;
        e.lOfferQty = Be32At(r, 116);
        e.dOfferPrice = Be32At(r, 120) / 100.0;
        e.iMarketType = marketType;
        if (marketType == 2) {
            // The -1 marks a last price that is not there, so it must be tested for before
            // calculating with it.
            e.dLtp = -1;
            e.dChangeInLtp = 0;
        } else {
            e.dLtp = Be32At(r, 12) / 100.0;
            // The change is the last price less the price at byte 198: 12500 and 12000 give 125.00
            // - 120.00 = 5.00.
            e.dChangeInLtp = e.dLtp - Be32At(r, 198) / 100.0;
        }
        e.dImpliedVolatility = FirstImpliedVolatility((*rows)[static_cast<size_t>(at)]);
    }
    NoteOverflow(kUpdateFO, left);
    if (m_FO.nCount > 0) {
        m_nLastUpdateKind = kUpdateFO;
        m_bUpdated = 1;
    }
}

void COCData::OnCMMarketByPrice(const uint8_t* msg, int first, int count, const std::vector<CMWThrdHndResult>* rows) {
    m_CM.Clear();
    if (msg == nullptr || rows == nullptr) return;
    constexpr int kSize = mwwire::kMbpRecord[0];
    for (int i = 0; i < count; ++i) {
        const uint8_t* r = msg + first + i * kSize;
        // This market's token has two bytes and is unsigned; read with a sign, 40000 would become
        // -25536 and never match.
        const int32_t token = static_cast<uint16_t>(Be16At(r, 0));
        // Only the chain's underlying is of interest, so there is no entry list and no overflow to
        // note. Should a message hold it twice, the later price stands.
        if (token != m_lUnderlyingToken || MapMarketType(Be16At(r, 2)) != 1) continue;
        const int at = FindResultRow(token, 1, rows);
        if (at < 0) continue;
        m_CM.lToken = token;
        // Kept as the raw integer, unlike the prices of the other sources, which are divided by
        // 100.
        m_CM.lPrice = Be32At(r, 10);
        // One row of the underlying carries the volatilities of many contracts, keyed by contract.
        // The map was cleared on entry, so a contract missing from this row has no value
        // afterwards.
        for (const auto& [contract, greeks] : (*rows)[static_cast<size_t>(at)].mapAnalytics)
            m_CM.mapImpliedVolatility[contract] = greeks.dImpliedVolatility;
        m_nLastUpdateKind = kUpdateCM;
        m_bUpdated = 1;
    }
}

void COCData::OnTicker(const uint8_t* msg, int first, int count, const std::vector<CMWThrdHndResult>* rows) {
    m_Ticker.Clear();
    // The records need no result row of their own.
    if (msg == nullptr || rows == nullptr) return;
    constexpr int kSize = mwwire::kTickerRecord[1];
    int left = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t* r = msg + first + i * kSize;
        // The raw market type is compared here, not the mapped kind.
        if (Be16At(r, 4) != 1) continue;
        if (m_Ticker.nCount >= COCDataTickerFO::kEntries) {
            ++left;
            continue;
        }
        OC_TICKER_ENTRY& e = m_Ticker.entries[static_cast<size_t>(m_Ticker.nCount++)];
        // Tokens are not compared with the chain's contracts, so whoever reads the entries has to
        // match them.
        e.lToken = Be32At(r, 0);
        e.iMarketType = 1;
        e.lOpenInterest = Be32At(r, 14);
    }
    NoteOverflow(kUpdateTicker, left);
    if (m_Ticker.nCount > 0) {
        m_nLastUpdateKind = kUpdateTicker;
        m_bUpdated = 1;
    }
}

// ---- subscriptions ----

bool COCData::SubscribeContract(const ldb_security_info* security) {
    if (security == nullptr) return false;
    auto record = std::make_unique<MW_SUBSCRIPTION>();
    record->iMarketKind = 1;
    record->lExpiry = security->lExpiryDate;
    record->lStrike = security->lStrikePrice;
    // Two characters are copied without a terminator; the rest of the field stays as make_unique
    // initialised it.
    std::memcpy(record->szOptionType, security->cOptionType, 2);
    record->lUnderlyingToken = security->lAssetToken;
    record->iSubscriber = kOptionChainSubscriber;
    // One byte less than the field is copied, which keeps its last byte for the terminator.
    std::memcpy(record->szInstrument, security->cInstrumentName, sizeof record->szInstrument - 1);
    // Freed by the handler, or here when it could not be posted.
    return CMktWatchThrdHndlr::PostSubscription(security->lToken, record.release()) != FALSE;
}

bool COCData::UnsubscribeContract(int32_t token) {
    // Names the same subscriber that SubscribeContract put into the record, so the request refers
    // to the chain's own subscription.
    return PostToMarketWatchThread(WM_MW_UNSUBSCRIBE, token, kOptionChainSubscriber);
}

bool COCData::SubscribeUnderlying() {
    // A token outside 1 to kLastAssetToken posts nothing and gives false.
    if (m_lUnderlyingToken < 1 || m_lUnderlyingToken > kLastAssetToken) return false;
    return PostToMarketWatchThread(WM_OC_SET_INDEX_TOKEN, m_lUnderlyingToken, 0);
}

bool COCData::UnsubscribeUnderlying() {
    // The token sent is the current one, so this must run before m_lUnderlyingToken is changed;
    // afterwards the request would name the new asset and leave the old one subscribed.
    if (m_lUnderlyingToken < 1 || m_lUnderlyingToken > kLastAssetToken) return false;
    return PostToMarketWatchThread(WM_OC_CLEAR_INDEX_TOKEN, m_lUnderlyingToken, 0);
}

bool COCData::SubscribeFutures() {
    if (m_lFuturesToken <= 0) return false;
    // Despite its name, this message carries the futures token; the underlying's own token goes
    // out with WM_OC_SET_INDEX_TOKEN.
    return PostToMarketWatchThread(WM_OC_SET_UNDERLYING_TOKEN, m_lFuturesToken, 0);
}

bool COCData::UnsubscribeFutures() {
    // As with the underlying, call this while m_lFuturesToken still holds the contract to be
    // dropped. With 0 or less there is nothing to drop and the result is false.
    if (m_lFuturesToken <= 0) return false;
    return PostToMarketWatchThread(WM_OC_CLEAR_UNDERLYING_TOKEN, m_lFuturesToken, 0);
}
