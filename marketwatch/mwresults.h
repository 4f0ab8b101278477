// What the market-watch thread handler (thread 5) hands to the market watches and the option
// chain for each broadcast: the per-row results, built once into one immutable result set that
// every receiver holds, and the broadcast's own node, which every receiver reads and none changes.
//
// Delivery (posted by thread 5; one hold on the set and one on the node per receiver):
//   WM_HOST_DATA       wParam = const CMWResultSet*, lParam = the broadcast's POOL_NODE*
//   WM_UNDERLYING_DATA wParam = const CMWResultSet*, lParam = the broadcast's POOL_NODE*  (7213)
//   WM_MW_ASSET_DATA   wParam = MAKELONG(0, length),  lParam = the broadcast's POOL_NODE*  (7214)
// The receiver calls ReleaseMwDelivery(msg, wParam, lParam) once when it is done; a post that is
// dropped unhandled is released the same way by the message layer.
//
// The market watches and the option chain get them gathered in a share of their own that thread 5
// keeps from post to post: it adds each burst's deliveries to a window in the order they were made
// and posts only when no post of the share is waiting, so a window that fell behind takes
// everything since its last take in one post:
//   WM_MW_DELIVERIES   wParam = CMWDeliveries* (one reference), lParam = 0
// The receiver takes the items with TakeMwDeliveries; each is one of the deliveries above with its
// own holds, released as above; a dropped post is released whole by ReleaseMwDeliveries.
//
// The node: header in host order (code at 10, length at 38, the 7130 count at 12), body in wire
// order (big-endian; read it with core/wire.h). The set's nLength bytes of it lie within the node,
// and every record count the body claims was checked against them before the set was posted.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "core/poolnode.h"
#include "core/utility.h"
#include "marketwatch/mwbursttable.h"
#include "platform/wintypes.h"

inline constexpr UINT WM_MW_ASSET_DATA = WM_USER + 282;
inline constexpr UINT WM_MW_DELIVERIES = WM_USER + 287;
inline constexpr UINT WM_OC_INDEX_VALUE = WM_USER + 354;
inline constexpr UINT WM_OC_UNDERLYING_LTP = WM_USER + 360;
inline constexpr UINT WM_OC_UNDERLYING_LTP_ROW = WM_USER + 361;

// Implied volatility in percent (a futures row: its cost of carry), then the greeks.
struct MW_OPTION_GREEKS {
    double dImpliedVolatility = 0;
    double dDelta = 0;
    double dGamma = 0;
    double dTheta = 0;
    double dVega = 0;
    double dRho = 0;
};

// Analytics by token, in token order, as a map gives them. A row carries one entry (its own) or
// none but on an underlying's row: the one is kept in place, so that thread 5 makes no allocation
// for a row it fills (a busy feed fills thousands a second); two or more move to the array.
class CMWGreeksByToken {
public:
    using value_type = std::pair<int32_t, MW_OPTION_GREEKS>;
    bool empty() const { return m_nSize == 0; }
    size_t size() const { return m_nSize; }
    const value_type* begin() const { return m_More.empty() ? &m_One : m_More.data(); }
    const value_type* end() const { return begin() + m_nSize; }
    const value_type* find(int32_t token) const {
        const value_type* at = LowerBound(token);
        return at != end() && at->first == token ? at : end();
    }
    // The entry of token, added (zeroed) in its place when there is none.
    MW_OPTION_GREEKS& operator[](int32_t token);

private:
    const value_type* LowerBound(int32_t token) const {
        return std::lower_bound(begin(), end(), token, [](const value_type& e, int32_t t) { return e.first < t; });
    }
    value_type m_One{};
    std::vector<value_type> m_More;  // every entry, once there are two or more
    uint32_t m_nSize = 0;
};

// The result for one row (one token in one market kind).
struct CMWThrdHndResult {
    int32_t lToken = 0;
    int32_t iMarketKind = 0;
    int32_t lOIChange = 0;
    double dPercentChange = 0;
    // The row's own analytics under its token, or on an underlying's row its dependents'.
    CMWGreeksByToken mapAnalytics;
    int32_t iSecurityStatus = 0;
    int32_t iInPeriod = 0;
    double dYield = 0;
};

// CMWThrdHndSpdResult, the result of one two-leg row, is core's (core/utility.h): its spread
// arithmetic fills it.

// One broadcast's results. Filled on thread 5 before the first post and never changed after:
// receivers on other threads only read it. Each receiver holds it once; the last release gives it
// back for thread 5 to fill again, its arrays keeping their room (a busy feed makes a set a
// message: made anew, each would cost thread 5 its allocations, freed on the GUI thread).
class CMWResultSet {
public:
    // A set with one hold (the builder's).
    static CMWResultSet* Create(int16_t market, int16_t code, int length);

    // Null when the broadcast built no result array; an empty array is still an array (every
    // watch then reads the message itself).
    const std::vector<CMWThrdHndResult>* Results() const { return m_bResults ? &m_Results : nullptr; }
    // Null when the broadcast built no two-leg results, or for a watch served only the spreads.
    const std::vector<CMWThrdHndSpdResult>* Spreads() const { return m_bSpreads ? &m_Spreads : nullptr; }
    int16_t Market() const { return m_nMarket; }       // 0 "CM", 1 "CO"
    int16_t Code() const { return m_nCode; }           // the broadcast's transaction code
    int Length() const { return m_nLength; }           // bytes of the node that belong to the message

    // ---- thread 5, before the first post ----
    std::vector<CMWThrdHndResult>& MutableResults() {
        m_bResults = true;
        return m_Results;
    }
    std::vector<CMWThrdHndSpdResult>& MutableSpreads() {
        m_bSpreads = true;
        return m_Spreads;
    }
    // A set for the watches served only the two-leg results: this set's spreads, no result array.
    CMWResultSet* SpreadsOnly() const;
    // Holds taken, and the maker's dropped, before any post carries the set: only thread 5 can
    // change the count then, so it is changed without a locked instruction (each would wait for
    // the thread's stores still on their way to other CPUs' lines).
    void AddHolds(int holds) const {
        m_nHolds.store(m_nHolds.load(std::memory_order_relaxed) + holds, std::memory_order_relaxed);
    }
    void ReleaseUnposted() const;
    // Before any post: the set takes over one hold of the node its deliveries carry, which its last
    // release gives up, so that a delivery to many windows changes the node's count, shared with
    // the other threads that read the broadcast, once and not per window. True when the caller is
    // to give the set one hold of node (the set carried none); false when it carries node already,
    // or another node (the caller then gives each delivery its own hold, as for a set-less one).
    bool CarryNode(POOL_NODE* node) const {
        if (m_pNode != nullptr || node == nullptr) return false;
        m_pNode = node;
        return true;
    }
    // The node whose hold the set carries, for the deliveries of that node: their own hold is the set's.
    const POOL_NODE* CarriedNode() const { return m_pNode; }

    // Drops one hold; the last gives the set back (a later Create may return it), and the hold of
    // the node it carries.
    void Release() const;
    // Brings the line that Release changes to this CPU ahead of it (a hint: nothing changes).
    void FetchForRelease() const { __builtin_prefetch(&m_nHolds, 1); }

    // Sets alive in the process (tests: every delivery's set is freed, and once).
    static int LiveCount();

private:
    CMWResultSet(int16_t market, int16_t code, int length) : m_nMarket(market), m_nCode(code), m_nLength(length) {}
    ~CMWResultSet() = default;
    friend struct CMWResultSetStock;
    // A given-back set made as Create makes one: empty arrays, one hold.
    void Renew(int16_t market, int16_t code, int length);
    // After the last hold: the node's hold given up, the set given back.
    void Free() const;

    int16_t m_nMarket;
    int16_t m_nCode;
    int m_nLength;
    bool m_bResults = false;
    bool m_bSpreads = false;
    std::vector<CMWThrdHndResult> m_Results;
    std::vector<CMWThrdHndSpdResult> m_Spreads;
    mutable POOL_NODE* m_pNode = nullptr;
    mutable std::atomic<int32_t> m_nHolds{1};
};

// Drops a receiver's holds of one delivery: the set (WM_HOST_DATA, WM_UNDERLYING_DATA) and the
// node. The receiver calls it once when done; the layer calls it for a dropped post.
void ReleaseMwDelivery(UINT msg, WPARAM wParam, LPARAM lParam);

// What a delivery writes that a later one may write again: a quote record (its code, book and
// token), a two-leg result (its legs) or an underlying's index value (its asset). The watch's own
// rules for what a later one of its burst rewrites: a later quote rewrites an earlier one when it
// is full (a traded price: it writes every cell the rows show of it) and carries analytics
// wherever the earlier did; a later leg picture's result rewrites the pair's earlier ones; a later
// index value whose analytics cover the earlier one's, with a yield wherever it had one.
struct CMWFoldPart {
    enum Kind : uint8_t { kQuote, kPair, kIndex };
    uint64_t key = 0;
    Kind kind = kQuote;
    bool full = false;
    bool analytics = false;
    const CMWResultSet* set = nullptr;  // an index value's, held by its delivery
};

// The option chain's rules differ: its cells are coloured by their own last change and marked
// by any change, so a record of a contract is dropped only when the next two of the token set
// every group of cells it touches, and either the last of them changes the group or the one
// before it leaves the group as the dropped one did (MwChainRewrites). What the chain also reads
// from a delivery that no later one rewrites (its futures price, a record past those it keeps) is
// a kept part: the delivery stays.
struct CMWChainValues {
    // The groups of cells of a contract's side, as the chain's rules write them.
    enum Group : uint8_t { kBid = 1, kOffer = 2, kLast = 4, kTraded = 8, kVolatility = 16, kOpenInterest = 32 };
    uint8_t touches = 0;  // groups the record may write or colour
    uint8_t whole = 0;    // groups whose cells it sets whatever they held
    int64_t bid = 0, offer = 0;  // hundredths, as the chain compares prices
    int32_t bidQty = 0, offerQty = 0, last = 0, traded = 0, openInterest = 0;
    double change = 0;      // the change the chain writes with a new last price (0: none)
    double volatility = 0;  // as shown, to two decimals
};
struct CMWChainPart {
    int32_t token = 0;
    bool kept = false;  // never rewritten: the delivery stays
    CMWChainValues values;
};

// One watch's deliveries since its last take (WM_MW_DELIVERIES), shared by thread 5, which adds
// them, and the watch, which takes them; the items in order, hwnd left null. While the watch has
// not taken them, a delivery whose every part a later one rewrites is dropped here (its holds
// released), so however far the watch fell behind it walks about one delivery per token: the
// burst folded once on thread 5 instead of by every watch. Reference-counted: thread 5 keeps one,
// a waiting post another.
class CMWDeliveries {
public:
    // A share with one reference (the maker's).
    static CMWDeliveries* Create() { return new CMWDeliveries; }
    void AddRef() { m_nRefs.fetch_add(1, std::memory_order_relaxed); }
    void Release() {
        if (m_nRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

    // ---- thread 5 ----
    // A delivery whose holds the caller took, and its parts: parts[first, end) of the burst's.
    struct Pending {
        MSG msg;
        uint32_t first, end;
    };
    // Adds a burst's deliveries in order under one lock. One with parts is dropped (and released)
    // once later deliveries rewrite every one of them; one without stays. True when the caller is
    // to post the share (with a reference): it holds items and no post of it waits. A post that
    // fails is released as a dropped one.
    bool Add(const std::vector<Pending>& items, const std::vector<CMWFoldPart>& parts);
    // The same for the option chain's share, by the chain's rules.
    bool Add(const std::vector<Pending>& items, const std::vector<CMWChainPart>& parts);

    // ---- the receiver ----
    // Appends to out every item added since the last take, in order; the next Add is posted again.
    void Take(std::vector<MSG>& out);

private:
    CMWDeliveries() = default;
    ~CMWDeliveries();
    struct Item {
        MSG msg;
        uint32_t live;  // parts not yet rewritten; UINT32_MAX: kept whatever comes later
    };
    struct Latest {
        size_t item = SIZE_MAX;  // SIZE_MAX: none this take
        CMWFoldPart part;
    };
    // A contract's last two records in the chain's share.
    struct ChainLatest {
        size_t item = SIZE_MAX, before = SIZE_MAX;
        CMWChainValues part, beforePart;
    };
    static bool Rewrites(const CMWFoldPart& later, const CMWFoldPart& earlier);
    void DropPart(size_t item);
    // Releases the deliveries an Add dropped, outside the lock: their sets' lines fetched first,
    // all at once, as the windows' threads last wrote them.
    void ReleaseDropped();
    template <typename Part>
    bool AddAll(const std::vector<Pending>& items, const std::vector<Part>& parts);
    // Appends the item with its count of parts (none: kept whatever comes later); its index.
    size_t Append(const MSG& item, size_t count);
    void AddOne(const MSG& item, const CMWFoldPart* parts, size_t count);
    void AddOne(const MSG& item, const CMWChainPart* parts, size_t count);
    std::mutex m_lock;
    std::vector<Item> m_Items;
    // The last take's items, swapped with m_Items at the next take: thread 5 then appends to room
    // it had filled before, not to a new array (each burst's first touch of which would fault its
    // pages in). Under m_TakeLock, which a dropped post's release may take beside the receiver.
    std::vector<Item> m_Taken;
    std::mutex m_TakeLock;
    std::vector<MSG> m_Dropped;  // thread 5's: the deliveries its current Add dropped
    CMwBurstTable<Latest> m_Latest[3];  // by part kind: quotes, pairs, index values
    CMwBurstTable<ChainLatest> m_ChainLatest;
    size_t m_nDropped = 0;
    bool m_bPosted = false;
    std::atomic<int32_t> m_nRefs{1};
};
// The items of a WM_MW_DELIVERIES post for its receiver, which releases each, appended to out; the
// post's reference to the share is dropped.
void TakeMwDeliveries(WPARAM wParam, std::vector<MSG>& out);
std::vector<MSG> TakeMwDeliveries(WPARAM wParam);
// The deliveries of taken posts in order: a WM_MW_DELIVERIES post opened to its items, any other
// post as it is. The first fills burst afresh, keeping its room (a receiver that keeps it from
// burst to burst allocates nothing).
void OpenMwPosts(const std::vector<MSG>& posts, std::vector<MSG>& burst);
std::vector<MSG> OpenMwPosts(const std::vector<MSG>& posts);
// Releases every item of a WM_MW_DELIVERIES post and the post's reference (a dropped post).
void ReleaseMwDeliveries(UINT msg, WPARAM wParam, LPARAM lParam);
// The parts of a delivery to a watch (code 7201 or 7208 of market 1 with the set's results and
// two-leg results, or an index value) that the watch's rules let a later one rewrite; false when
// none does (the delivery is then never dropped). bytes: the message, the delivery's node's block.
bool MwFoldPartsOf(UINT msg, const CMWResultSet* set, const uint8_t* bytes, std::vector<CMWFoldPart>& parts);
// The parts of a delivery to the option chain (WM_HOST_DATA), read as the chain reads it: a part
// for each record it applies, a kept part for anything else it shows; false when the delivery is
// to be kept and holds nothing a later one could rewrite. bytes: the message, as above; futures:
// the chain's futures contract, whose records only set its label.
bool MwChainFoldPartsOf(const CMWResultSet* set, const uint8_t* bytes, int32_t futures, std::vector<CMWChainPart>& parts);
// Whether dropping the chain's part p leaves its cells as they are, given the next two parts of the
// token, l then n (the chain's cell rules, calculators/optionchain_rows.cpp).
bool MwChainRewrites(const CMWChainValues& p, const CMWChainValues& l, const CMWChainValues& n);

inline const CMWResultSet* MwResultSetOf(WPARAM wParam) { return reinterpret_cast<const CMWResultSet*>(wParam); }
// The message bytes of a delivery's node (read only).
inline const uint8_t* MwMessageOf(LPARAM lParam) { return GetPoolNodeBlock(reinterpret_cast<const POOL_NODE*>(lParam)); }
// A burst's delivery (as OpenMwPosts gives it) asked for ahead of its reading, as other threads
// wrote it last, so that the misses of several deliveries overlap: first its result set and node,
// then, once they have come, what they point to (the message's first lines, the result rows).
// Only reads the memory.
void FetchMwDeliveryHolders(const MSG& d);
void FetchMwDeliveryContents(const MSG& d);

// ---- broadcast bodies as the watches read them (offsets from the message start, header included) ----
namespace mwwire {
inline constexpr int kBody = 40;
inline constexpr int kCountOffset = 40;        // 7201, 7202, 7208: 16-bit record count
inline constexpr int kOiCountOffset = 12;      // 7130: 16-bit count in the (host-order) header
inline constexpr int kRecordsCM = 42;          // first record after the count
// Record sizes by market (0 CM, 1 CO).
inline constexpr int kMarketWatchRecord[2] = {80, 86};   // 7201
inline constexpr int kMbpRecord[2] = {192, 214};         // 7208
inline constexpr int kTickerRecord[2] = {16, 26};        // 7202
inline constexpr int kOiRecord = 8;                      // 7130
inline constexpr int kMarketWatchRespLength = 78;        // 1131
// The records of one message the option chain applies at most: market-by-price, round robin, ticker.
inline constexpr int kChainBookRecords = 2;
inline constexpr int kChainRoundRobinRecords = 5;
inline constexpr int kChainTickerRecords = 17;

// Where the records of a counted broadcast lie: first record's offset, record size and count.
// False when the message is not a counted broadcast of that market, or when it claims more
// records than its length holds (such a message is dropped before anything reads it).
bool RecordSpan(const uint8_t* msg, int length, int market, int* first, int* size, int* count);

// The market kind of a book's market type (7200, 7208): 1 and 2 -> 1, 5 -> 2, 6 -> 3, 7 -> 4; 0 for
// any other.
inline int KindOfBook(int book) {
    switch (book) {
    case 1:
    case 2: return 1;
    case 5: return 2;
    case 6: return 3;
    case 7: return 4;
    default: return 0;
    }
}
}  // namespace mwwire

