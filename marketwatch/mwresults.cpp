#include "marketwatch/mwresults.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "core/utility.h"
#include "core/wire.h"
#include "core/zpmemorymgr.h"
#include "marketwatch/marketwatch_cells.h"

namespace {
// The deliveries that carry a result set with their node.
bool CarriesResultSet(UINT message) { return message == WM_HOST_DATA || message == WM_UNDERLYING_DATA; }

// Sets alive, counted apart by each thread that makes or frees them: a set is made on thread 5
// and freed on the windows' threads, and one count of them all would move its line between
// those CPUs twice a set. Only tests read the sum.
struct alignas(64) LiveSetCount {
    std::atomic<int> n{0};
};
struct LiveSetCounts {
    std::mutex lock;
    std::vector<LiveSetCount*> counts;  // never freed: a late release after main still counts
    static LiveSetCounts& Shared() {
        static LiveSetCounts* counts = new LiveSetCounts;
        return *counts;
    }
};
// The calling thread's count, written by it alone (no locked instruction), read by LiveCount.
std::atomic<int>& OwnLiveSets() {
    thread_local std::atomic<int>* own = [] {
        auto* count = new LiveSetCount;
        LiveSetCounts& shared = LiveSetCounts::Shared();
        std::lock_guard<std::mutex> guard(shared.lock);
        shared.counts.push_back(count);
        return &count->n;
    }();
    return *own;
}
void CountLiveSets(int delta) {
    std::atomic<int>& own = OwnLiveSets();
    own.store(own.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
}
}  // namespace

// The sets given back, for their maker to fill again: one list under a lock that the last holders
// add to, and the maker's own stock, which takes the whole list at once when it runs out (one
// lock for many sets). Beyond kMost given back the rest are deleted, so that a burst's peak is
// not kept for good.
struct CMWResultSetStock {
    static constexpr size_t kMost = 8192;
    std::mutex lock;
    std::vector<CMWResultSet*> given;

    static CMWResultSetStock& Shared() {
        // Never destroyed: a late release after the end of main still finds it.
        static CMWResultSetStock* stock = new CMWResultSetStock;
        return *stock;
    }
    void GiveBack(CMWResultSet* set) {
        // What the rows hold (their analytics) goes now; the arrays keep their room.
        set->m_Results.clear();
        {
            std::lock_guard<std::mutex> guard(lock);
            if (given.size() < kMost) {
                given.push_back(set);
                return;
            }
        }
        delete set;
    }
    // The calling thread's own: what it took and did not fill goes back when the thread ends.
    struct Own {
        std::vector<CMWResultSet*> sets;
        ~Own() {
            for (CMWResultSet* set : sets) Shared().GiveBack(set);
        }
    };
    static CMWResultSet* Take() {
        thread_local Own own;
        if (own.sets.empty()) {
            CMWResultSetStock& shared = Shared();
            std::lock_guard<std::mutex> guard(shared.lock);
            own.sets.swap(shared.given);
        }
        if (own.sets.empty()) return nullptr;
        CMWResultSet* set = own.sets.back();
        own.sets.pop_back();
        FetchAhead(own.sets);
        return set;
    }
    // The stocked sets were last written by the threads that gave them back, so each one's first
    // touch here waits for its lines to come over: the set after next is fetched now, and the
    // next one's results array (its set fetched one take ago) is fetched for its filling.
    static void FetchAhead(const std::vector<CMWResultSet*>& sets) {
        const size_t n = sets.size();
        if (n >= 2) {
            const auto* later = reinterpret_cast<const char*>(sets[n - 2]);
            __builtin_prefetch(later, 1);
            __builtin_prefetch(later + sizeof(CMWResultSet) - 1, 1);
        }
        if (n >= 1) {
            const auto* rows = reinterpret_cast<const char*>(sets[n - 1]->m_Results.data());
            if (rows != nullptr) {
                __builtin_prefetch(rows, 1);
                __builtin_prefetch(rows + 64, 1);
            }
        }
    }
};

CMWResultSet* CMWResultSet::Create(int16_t market, int16_t code, int length) {
    CountLiveSets(1);
    if (CMWResultSet* set = CMWResultSetStock::Take()) {
        set->Renew(market, code, length);
        return set;
    }
    return new CMWResultSet(market, code, length);
}

void CMWResultSet::Renew(int16_t market, int16_t code, int length) {
    m_nMarket = market;
    m_nCode = code;
    m_nLength = length;
    m_bResults = false;
    m_bSpreads = false;
    m_Results.clear();
    m_Spreads.clear();
    m_pNode = nullptr;
    m_nHolds.store(1, std::memory_order_relaxed);
}

CMWResultSet* CMWResultSet::SpreadsOnly() const {
    CMWResultSet* set = Create(m_nMarket, m_nCode, m_nLength);
    if (m_bSpreads) set->MutableSpreads() = m_Spreads;
    return set;
}

void CMWResultSet::Release() const {
    // The receivers only read the set, so the last one to let go sees everything they saw.
    if (m_nHolds.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    Free();
}

void CMWResultSet::Free() const {
    CountLiveSets(-1);
    if (m_pNode != nullptr) {
        POOL_NODE* node = m_pNode;
        m_pNode = nullptr;
        ReleasePoolNode(node);
    }
    CMWResultSetStock::Shared().GiveBack(const_cast<CMWResultSet*>(this));
}

void CMWResultSet::ReleaseUnposted() const {
    const int32_t left = m_nHolds.load(std::memory_order_relaxed) - 1;
    if (left > 0) {
        m_nHolds.store(left, std::memory_order_relaxed);
        return;
    }
    m_nHolds.store(0, std::memory_order_relaxed);
    Free();
}

int CMWResultSet::LiveCount() {
    LiveSetCounts& shared = LiveSetCounts::Shared();
    std::lock_guard<std::mutex> guard(shared.lock);
    int live = 0;
    for (const LiveSetCount* count : shared.counts) live += count->n.load(std::memory_order_relaxed);
    return live;
}

void ReleaseMwDelivery(UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* node = reinterpret_cast<POOL_NODE*>(lParam);
    if (CarriesResultSet(msg) && wParam != 0) {
        const CMWResultSet* set = MwResultSetOf(wParam);
        // Read before the release: the set may be given back and filled again right after it.
        const bool carried = node != nullptr && set->CarriedNode() == node;
        set->Release();
        if (carried) return;
    }
    // Never the manager: the pools may have gone before a late queue drops its posts.
    ReleasePoolNode(node);
}

CMWDeliveries::~CMWDeliveries() {
    for (const Item& i : m_Items)
        if (i.msg.message != 0) ReleaseMwDelivery(i.msg.message, i.msg.wParam, i.msg.lParam);
}

MW_OPTION_GREEKS& CMWGreeksByToken::operator[](int32_t token) {
    const value_type* at = LowerBound(token);
    if (at != end() && at->first == token) return const_cast<value_type*>(at)->second;
    if (m_nSize == 0) {
        m_One = value_type(token, MW_OPTION_GREEKS{});
        m_nSize = 1;
        return m_One.second;
    }
    const size_t offset = static_cast<size_t>(at - begin());
    if (m_More.empty()) m_More.push_back(m_One);
    const auto added =
        m_More.insert(m_More.begin() + static_cast<std::ptrdiff_t>(offset), value_type(token, MW_OPTION_GREEKS{}));
    ++m_nSize;
    return added->second;
}

namespace {
// An index value's analytics by dependent (empty without them).
const CMWGreeksByToken* IndexAnalyticsOf(const CMWResultSet& set) {
    const auto* rows = set.Results();
    return rows != nullptr && !rows->empty() ? &rows->front().mapAnalytics : nullptr;
}
double IndexYieldOf(const CMWResultSet& set) { return set.Results()->front().dYield; }
}  // namespace

bool CMWDeliveries::Rewrites(const CMWFoldPart& later, const CMWFoldPart& earlier) {
    if (later.kind != CMWFoldPart::kIndex) return later.full && (later.analytics || !earlier.analytics);
    const auto* theirs = IndexAnalyticsOf(*later.set);
    const auto* mine = IndexAnalyticsOf(*earlier.set);
    if (theirs == nullptr || mine == nullptr) return false;
    const bool covers = std::includes(theirs->begin(), theirs->end(), mine->begin(), mine->end(),
                                      [](const auto& a, const auto& b) { return a.first < b.first; });
    return covers && (IndexYieldOf(*later.set) > 0 || IndexYieldOf(*earlier.set) <= 0);
}

template <typename Part>
bool CMWDeliveries::AddAll(const std::vector<Pending>& items, const std::vector<Part>& parts) {
    bool post = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (const Pending& p : items) AddOne(p.msg, parts.data() + p.first, p.end - p.first);
        if (!m_bPosted && m_Items.size() != m_nDropped) {
            m_bPosted = true;
            post = true;
        }
    }
    ReleaseDropped();
    return post;
}

void CMWDeliveries::ReleaseDropped() {
    for (const MSG& d : m_Dropped)
        if (CarriesResultSet(d.message) && d.wParam != 0)
            MwResultSetOf(d.wParam)->FetchForRelease();
    for (const MSG& d : m_Dropped) ReleaseMwDelivery(d.message, d.wParam, d.lParam);
    m_Dropped.clear();
}

bool CMWDeliveries::Add(const std::vector<Pending>& items, const std::vector<CMWFoldPart>& parts) {
    return AddAll(items, parts);
}

bool CMWDeliveries::Add(const std::vector<Pending>& items, const std::vector<CMWChainPart>& parts) {
    return AddAll(items, parts);
}

size_t CMWDeliveries::Append(const MSG& item, size_t count) {
    if (m_Items.empty()) {
        for (CMwBurstTable<Latest>& table : m_Latest) table.Begin();
        m_ChainLatest.Begin();
        m_nDropped = 0;
    }
    // Written where it goes, not made aside and copied (read back from stores not yet done).
    Item& added = m_Items.emplace_back();
    added.msg = item;
    added.live = count > 0 ? static_cast<uint32_t>(count) : UINT32_MAX;
    return m_Items.size() - 1;
}

void CMWDeliveries::AddOne(const MSG& item, const CMWFoldPart* parts, size_t count) {
    const size_t at = Append(item, count);
    for (size_t p = 0; p < count; ++p) {
        const CMWFoldPart& part = parts[p];
        // The latest part of a key is always of a delivery still held: a dropped one had every
        // part rewritten by a later one, which took its place.
        Latest& latest = m_Latest[part.kind].At(part.key);
        if (latest.item != SIZE_MAX && Rewrites(part, latest.part)) DropPart(latest.item);
        latest = Latest{at, part};
    }
}

void CMWDeliveries::AddOne(const MSG& item, const CMWChainPart* parts, size_t count) {
    const size_t at = Append(item, count);
    for (size_t p = 0; p < count; ++p) {
        const CMWChainPart& part = parts[p];
        if (part.kept) continue;  // counted live for good
        // The part two back goes when this one and the one between rewrite it.
        ChainLatest& latest = m_ChainLatest.At(static_cast<uint32_t>(part.token));
        if (latest.before != SIZE_MAX && MwChainRewrites(latest.beforePart, latest.part, part.values))
            DropPart(latest.before);
        latest.before = latest.item;
        latest.beforePart = latest.part;
        latest.item = at;
        latest.part = part.values;
    }
}

void CMWDeliveries::DropPart(size_t item) {
    Item& earlier = m_Items[item];
    if (earlier.live == UINT32_MAX || --earlier.live != 0) return;
    m_Dropped.push_back(earlier.msg);
    earlier.msg.message = 0;
    ++m_nDropped;
}

void CMWDeliveries::Take(std::vector<MSG>& out) {
    std::lock_guard<std::mutex> taking(m_TakeLock);
    // What the last take handed out is the receivers' now; its room takes thread 5's next items.
    m_Taken.clear();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_Items.swap(m_Taken);
        m_nDropped = 0;
        m_bPosted = false;
    }
    out.reserve(out.size() + m_Taken.size());
    for (const Item& i : m_Taken)
        if (i.msg.message != 0) out.push_back(i.msg);
}

void TakeMwDeliveries(WPARAM wParam, std::vector<MSG>& out) {
    auto* share = reinterpret_cast<CMWDeliveries*>(wParam);
    if (share == nullptr) return;
    share->Take(out);
    share->Release();
}

std::vector<MSG> TakeMwDeliveries(WPARAM wParam) {
    std::vector<MSG> items;
    TakeMwDeliveries(wParam, items);
    return items;
}

void FetchMwDeliveryHolders(const MSG& d) {
    if (CarriesResultSet(d.message) && d.wParam != 0) __builtin_prefetch(reinterpret_cast<const void*>(d.wParam));
    if (d.lParam != 0) __builtin_prefetch(reinterpret_cast<const void*>(d.lParam));
}

void FetchMwDeliveryContents(const MSG& d) {
    // The header and a CO record or book as far as the appliers read them.
    if (const uint8_t* msg = d.lParam != 0 ? MwMessageOf(d.lParam) : nullptr)
        for (int line = 0; line < 4; ++line) __builtin_prefetch(msg + 64 * line);
    const CMWResultSet* set = CarriesResultSet(d.message) ? MwResultSetOf(d.wParam) : nullptr;
    if (const auto* results = set != nullptr ? set->Results() : nullptr; results != nullptr && !results->empty())
        __builtin_prefetch(results->data());
}

void OpenMwPosts(const std::vector<MSG>& posts, std::vector<MSG>& burst) {
    burst.clear();
    for (const MSG& p : posts) {
        if (p.message == WM_MW_DELIVERIES)
            TakeMwDeliveries(p.wParam, burst);
        else
            burst.push_back(p);
    }
}

std::vector<MSG> OpenMwPosts(const std::vector<MSG>& posts) {
    std::vector<MSG> burst;
    OpenMwPosts(posts, burst);
    return burst;
}

void ReleaseMwDeliveries(UINT, WPARAM wParam, LPARAM) {
    for (const MSG& d : TakeMwDeliveries(wParam)) ReleaseMwDelivery(d.message, d.wParam, d.lParam);
}

bool MwFoldPartsOf(UINT msg, const CMWResultSet* set, const uint8_t* bytes, std::vector<CMWFoldPart>& parts) {
    parts.clear();
    if (set == nullptr || bytes == nullptr || set->Market() != 1) return false;
    if (msg == WM_UNDERLYING_DATA) {
        // An index value with its own row's analytics, as the watch reads it.
        int16_t partial = 0;
        std::memcpy(&partial, bytes + 12, sizeof partial);
        if (set->Code() != 7213 || partial != 0 || set->Length() < kHostHeaderLength + 36 || IndexAnalyticsOf(*set) == nullptr ||
            set->Results()->front().lToken != static_cast<int32_t>(ReadBE32(bytes + kHostHeaderLength)))
            return false;
        CMWFoldPart part;
        part.key = static_cast<uint32_t>(set->Results()->front().lToken);
        part.kind = CMWFoldPart::kIndex;
        part.set = set;
        parts.push_back(part);
        return true;
    }
    if (msg != WM_HOST_DATA) return false;
    const int16_t code = set->Code();
    if (code != 7208 && code != 7201) return false;
    // The watch takes each record's first result of its token and kind.
    const auto* results = set->Results();
    int first = 0, size = 0, count = 0;
    if (results != nullptr && mwwire::RecordSpan(bytes, set->Length(), 1, &first, &size, &count)) {
        for (int r = 0; r < count; ++r) {
            const uint8_t* record = bytes + first + r * size;
            const int32_t token = static_cast<int32_t>(ReadBE32(record));
            const int book = code == 7208 ? static_cast<int16_t>(ReadBE16(record + 4)) : 0;
            const int kind = code == 7208 ? mwwire::KindOfBook(book) : 1;
            if (token == 0 || kind == 0) continue;
            const CMWThrdHndResult* result = nullptr;
            for (const CMWThrdHndResult& row : *results)
                if (row.lToken == token && row.iMarketKind == kind) {
                    result = &row;
                    break;
                }
            if (result == nullptr) continue;
            CMWFoldPart part;
            part.key = (static_cast<uint64_t>(static_cast<uint16_t>(code)) << 48) |
                       (static_cast<uint64_t>(static_cast<uint16_t>(book)) << 32) | static_cast<uint32_t>(token);
            part.full = code == 7201 || ReadBE32(record + 12) != 0;
            part.analytics = !result->mapAnalytics.empty();
            parts.push_back(part);
        }
    }
    if (const auto* spreads = set->Spreads()) {
        for (const CMWThrdHndSpdResult& r : *spreads) {
            CMWFoldPart part;
            part.key = (static_cast<uint64_t>(static_cast<uint32_t>(r.lLeg1Token)) << 32) | static_cast<uint32_t>(r.lLeg2Token);
            part.kind = CMWFoldPart::kPair;
            // Only a later leg picture's result holds the pair's whole state.
            part.full = code == 7208;
            parts.push_back(part);
        }
    }
    return !parts.empty();
}

bool MwChainRewrites(const CMWChainValues& p, const CMWChainValues& l, const CMWChainValues& n) {
    using V = CMWChainValues;
    // After l every group p touched holds l's values whatever p left; n then writes or colours it
    // again from them. What p could still have left is a mark (any change marks a cell) or a
    // change column written with its last price: gone when n changes the group, or when p left
    // the same as l, so that l's own change (or none) stands where p's did.
    if ((p.touches & l.whole & n.whole) != p.touches) return false;
    const auto side = [&](V::Group g, int64_t V::*price, int32_t V::*qty) {
        if (!(p.touches & g)) return true;
        if (n.*price != l.*price) return true;  // n writes the price and its quantity
        return (p.whole & g) && p.*price == l.*price && (n.*qty != l.*qty || p.*qty == l.*qty);
    };
    if (!side(V::kBid, &V::bid, &V::bidQty) || !side(V::kOffer, &V::offer, &V::offerQty)) return false;
    if ((p.touches & V::kLast) && !((n.last != l.last && n.change != 0) || (p.last == l.last && p.change == l.change)))
        return false;
    if ((p.touches & V::kTraded) && n.traded == l.traded && p.traded != l.traded) return false;
    if ((p.touches & V::kVolatility) && n.volatility == l.volatility && p.volatility != l.volatility) return false;
    if ((p.touches & V::kOpenInterest) && n.openInterest == l.openInterest && p.openInterest != l.openInterest)
        return false;
    return true;
}

namespace {
int32_t Be32At(const uint8_t* record, int offset) { return static_cast<int32_t>(ReadBE32(record + offset)); }

// A price in hundredths as the chain's bid and offer rules compare it.
int64_t ChainHundredths(int32_t price) { return static_cast<int64_t>(price / 100.0 * 100); }

// The chain's book sides: set whatever the cells held unless the price is 0 with a quantity (the
// price cell is then left) or the quantity is below 0 (left too when the price stays).
void ChainSide(CMWChainValues& v, CMWChainValues::Group g, int64_t CMWChainValues::*price,
               int32_t CMWChainValues::*qty, int32_t rawPrice, int32_t rawQty) {
    v.*price = ChainHundredths(rawPrice);
    v.*qty = rawQty;
    v.touches |= g;
    if ((rawPrice != 0 || rawQty == 0) && rawQty >= 0) v.whole |= g;
}

void ChainLast(CMWChainValues& v, int32_t last, double change) {
    if (last < 0) return;
    v.last = last;
    v.change = change;
    v.touches |= CMWChainValues::kLast;
    v.whole |= CMWChainValues::kLast;
}

void ChainCount(CMWChainValues& v, CMWChainValues::Group g, int32_t CMWChainValues::*field, int32_t value) {
    if (value < 0) return;
    v.*field = value;
    v.touches |= g;
    v.whole |= g;
}

void ChainVolatility(CMWChainValues& v, const CMWThrdHndResult& row) {
    const double iv = row.mapAnalytics.empty() ? -1.0 : row.mapAnalytics.begin()->second.dImpliedVolatility;
    if (iv <= 0) return;
    v.volatility = mwcells::ShownValue(iv, 2);
    v.touches |= CMWChainValues::kVolatility;
    v.whole |= CMWChainValues::kVolatility;
}

const CMWThrdHndResult* ChainResultRow(const std::vector<CMWThrdHndResult>& rows, int32_t token) {
    for (const CMWThrdHndResult& row : rows)
        if (row.lToken == token && row.iMarketKind == 1) return &row;
    return nullptr;
}
}  // namespace

bool MwChainFoldPartsOf(const CMWResultSet* set, const uint8_t* bytes, int32_t futures, std::vector<CMWChainPart>& parts) {
    parts.clear();
    bool keep = false;
    const auto* rows = set != nullptr ? set->Results() : nullptr;
    const int16_t code = set != nullptr ? set->Code() : 0;
    int first = 0, size = 0, count = 0;
    if (bytes == nullptr || rows == nullptr || set->Market() != 1 || (code != 7208 && code != 7201 && code != 7202) ||
        !mwwire::RecordSpan(bytes, set->Length(), 1, &first, &size, &count))
        return false;
    const int most = code == 7208 ? mwwire::kChainBookRecords
                     : code == 7201 ? mwwire::kChainRoundRobinRecords
                                    : mwwire::kChainTickerRecords;
    int applied = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t* r = bytes + first + i * size;
        const int32_t token = Be32At(r, 0);
        CMWChainPart part;
        part.token = token;
        CMWChainValues& v = part.values;
        // The records the chain reads, as COCData reads them.
        if (code == 7202) {
            if (static_cast<int16_t>(ReadBE16(r + 4)) != 1) continue;
            if (applied++ == most) keep = true;
            if (applied > most) continue;
            ChainCount(v, CMWChainValues::kOpenInterest, &CMWChainValues::openInterest, Be32At(r, 14));
            parts.push_back(part);
            continue;
        }
        const int16_t book = code == 7208 ? static_cast<int16_t>(ReadBE16(r + 4)) : 1;
        if (token == futures && token > 0) {
            keep = true;  // its price label
            continue;
        }
        if (mwwire::KindOfBook(book) != 1) continue;
        const CMWThrdHndResult* row = ChainResultRow(*rows, token);
        if (row == nullptr) continue;
        if (applied++ == most) keep = true;  // past what the chain keeps: noted in its log
        if (applied > most) continue;
        if (code == 7208) {
            ChainSide(v, CMWChainValues::kBid, &CMWChainValues::bid, &CMWChainValues::bidQty, Be32At(r, 60), Be32At(r, 56));
            ChainSide(v, CMWChainValues::kOffer, &CMWChainValues::offer, &CMWChainValues::offerQty, Be32At(r, 120),
                      Be32At(r, 116));
            if (book != 2) ChainLast(v, Be32At(r, 12), Be32At(r, 12) / 100.0 - Be32At(r, 198) / 100.0);
            ChainCount(v, CMWChainValues::kTraded, &CMWChainValues::traded, Be32At(r, 8));
        } else {
            constexpr int kNormal = 4;
            ChainSide(v, CMWChainValues::kBid, &CMWChainValues::bid, &CMWChainValues::bidQty, Be32At(r, kNormal + 6),
                      Be32At(r, kNormal + 2));
            ChainSide(v, CMWChainValues::kOffer, &CMWChainValues::offer, &CMWChainValues::offerQty,
                      Be32At(r, kNormal + 14), Be32At(r, kNormal + 10));
            ChainLast(v, Be32At(r, kNormal + 18), 0);
            ChainCount(v, CMWChainValues::kOpenInterest, &CMWChainValues::openInterest, Be32At(r, 82));
        }
        ChainVolatility(v, *row);
        parts.push_back(part);
    }
    if (parts.empty()) return false;
    if (keep) {
        CMWChainPart kept;
        kept.kept = true;
        parts.push_back(kept);
    }
    return true;
}

namespace mwwire {

bool RecordSpan(const uint8_t* msg, int length, int market, int* first, int* size, int* count) {
    if (msg == nullptr || length < kHostHeaderLength || (market != 0 && market != 1)) return false;
    int16_t code = 0;
    std::memcpy(&code, msg + 10, sizeof code);
    int records = 0;
    int start = kRecordsCM;
    int bytes = 0;
    switch (code) {
    case 7201: bytes = kMarketWatchRecord[market]; break;
    case 7202: bytes = kTickerRecord[market]; break;
    case 7208: bytes = kMbpRecord[market]; break;
    case 7130: {
        int16_t n = 0;
        std::memcpy(&n, msg + kOiCountOffset, sizeof n);
        records = n;
        start = kBody;
        bytes = kOiRecord;
        break;
    }
    default: return false;
    }
    if (code != 7130) {
        if (length < kRecordsCM) return false;
        records = static_cast<int16_t>(ReadBE16(msg + kCountOffset));
    }
    // A count the message cannot hold (or a negative one) marks the whole message as broken.
    if (records < 0 || start + static_cast<int64_t>(records) * bytes > length) return false;
    *first = start;
    *size = bytes;
    *count = records;
    return true;
}

}  // namespace mwwire
