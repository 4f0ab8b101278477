// The rows' reads walked ahead: see mwrowreads.h.
#include "marketwatch/mwrowreads.h"

#include <algorithm>
#include <tuple>

#include "ldb/razevurodb.h"

namespace {

// Records walked a token asked for: past that many the walk ends and the rest are read one by one.
constexpr size_t kWalkedPerToken = 8;

auto MarketKey(const ldb_market_info& r) { return std::make_tuple(r.lToken, r.iMarketType, r.iAuctionNumber); }
auto MarketKey(const ldb_market_info_idx_mkttkbkau& k) { return std::make_tuple(k.lToken, k.iMarketType, k.iAuctionNumber); }

// Whether what the walk read still stands: read under a stamp that has not moved since.
bool Stands(CRazeVuroDB& db, int rectype, uint64_t stamp) {
    return stamp != 0 && db.CommonRecordTypeStamp(rectype) == stamp;
}

}  // namespace

void CMwRowReads::Read(CRazeVuroDB& db, std::vector<int32_t> tokens) {
    m_OpenInterest = {};
    m_Markets = {};
    std::sort(tokens.begin(), tokens.end());
    tokens.erase(std::unique(tokens.begin(), tokens.end()), tokens.end());
    if (tokens.empty()) return;
    const size_t most = kWalkedPerToken * tokens.size();
    m_OpenInterest.from = m_Markets.from = tokens.front();
    const int oi = db.GetOpenInterestRecordsFrom(tokens.front(), most, m_OpenInterest.records, &m_OpenInterest.stamp);
    m_OpenInterest.toEnd = oi == 0;
    if (oi < 0) m_OpenInterest.stamp = 0;
    const int markets = db.GetMarketInfoRecordsFrom(tokens.front(), most, m_Markets.records, &m_Markets.stamp);
    m_Markets.toEnd = markets == 0;
    if (markets < 0) m_Markets.stamp = 0;
}

int CMwRowReads::OpenInterest(CRazeVuroDB& db, int32_t token, ldb_openinterest_info* out) const {
    const auto& w = m_OpenInterest;
    if (w.stamp == 0 || token < w.from) return -1;
    if (!w.toEnd && (w.records.empty() || token > w.records.back().lToken)) return -1;
    if (!Stands(db, ldbrec::kOpenInterest, w.stamp)) return -1;
    // Of one token's records the walk holds the first first, as the point read finds it.
    const auto at = std::lower_bound(w.records.begin(), w.records.end(), token,
                                     [](const ldb_openinterest_info& r, int32_t t) { return r.lToken < t; });
    if (at == w.records.end() || at->lToken != token) return 0;
    *out = *at;
    return 1;
}

int CMwRowReads::MarketInfo(CRazeVuroDB& db, const ldb_market_info_idx_mkttkbkau& key, ldb_market_info* out) const {
    const auto& w = m_Markets;
    if (w.stamp == 0 || key.lToken < w.from) return -1;
    if (!w.toEnd && (w.records.empty() || MarketKey(key) > MarketKey(w.records.back()))) return -1;
    if (!Stands(db, ldbrec::kMarketInfo, w.stamp)) return -1;
    const auto at = std::lower_bound(w.records.begin(), w.records.end(), MarketKey(key),
                                     [](const ldb_market_info& r, const auto& k) { return MarketKey(r) < k; });
    if (at == w.records.end() || MarketKey(*at) != MarketKey(key)) return 0;
    *out = *at;
    return 1;
}
