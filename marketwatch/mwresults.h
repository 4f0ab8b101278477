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
// The market watches get them gathered: all of a burst's deliveries to one watch, in the order
// they were made, in one post (one queue entry and one wake for a datagram's records):
//   WM_MW_DELIVERIES   wParam = CMWDeliveries* (the receiver's), lParam = 0
// Each item is one of the deliveries above with its own holds, released as above; a dropped post
// is released whole by ReleaseMwDeliveries.
//
// The node: header in host order (code at 10, length at 38, the 7130 count at 12), body in wire
// order (big-endian; read it with core/wire.h). The set's nLength bytes of it lie within the node,
// and every record count the body claims was checked against them before the set was posted.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "core/poolnode.h"
#include "core/utility.h"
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

// The result for one row (one token in one market kind).
struct CMWThrdHndResult {
    int32_t lToken = 0;
    int32_t iMarketKind = 0;
    int32_t lOIChange = 0;
    double dPercentChange = 0;
    // The row's own analytics under its token, or on an underlying's row its dependents'.
    std::map<int32_t, MW_OPTION_GREEKS> mapAnalytics;
    int32_t iSecurityStatus = 0;
    int32_t iInPeriod = 0;
    double dYield = 0;
};

// CMWThrdHndSpdResult, the result of one two-leg row, is core's (core/utility.h): its spread
// arithmetic fills it.

// One broadcast's results. Filled on thread 5 before the first post and never changed after:
// receivers on other threads only read it. Each receiver holds it once; the last release deletes it.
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
    void AddHolds(int holds) const { m_nHolds.fetch_add(holds, std::memory_order_relaxed); }

    // Drops one hold; the last deletes the set.
    void Release() const;

    // Sets alive in the process (tests: every delivery's set is freed, and once).
    static int LiveCount();

private:
    CMWResultSet(int16_t market, int16_t code, int length) : m_nMarket(market), m_nCode(code), m_nLength(length) {}
    ~CMWResultSet();

    int16_t m_nMarket;
    int16_t m_nCode;
    int m_nLength;
    bool m_bResults = false;
    bool m_bSpreads = false;
    std::vector<CMWThrdHndResult> m_Results;
    std::vector<CMWThrdHndSpdResult> m_Spreads;
    mutable std::atomic<int32_t> m_nHolds{1};
};

// Drops a receiver's holds of one delivery: the set (WM_HOST_DATA, WM_UNDERLYING_DATA) and the
// node. The receiver calls it once when done; the layer calls it for a dropped post.
void ReleaseMwDelivery(UINT msg, WPARAM wParam, LPARAM lParam);

// One watch's share of a burst (WM_MW_DELIVERIES): the deliveries in order, hwnd left null.
struct CMWDeliveries {
    std::vector<MSG> items;
};
// Releases every item of a WM_MW_DELIVERIES list and the list.
void ReleaseMwDeliveries(UINT msg, WPARAM wParam, LPARAM lParam);

inline const CMWResultSet* MwResultSetOf(WPARAM wParam) { return reinterpret_cast<const CMWResultSet*>(wParam); }
// The message bytes of a delivery's node (read only).
inline const uint8_t* MwMessageOf(LPARAM lParam) { return GetPoolNodeBlock(reinterpret_cast<const POOL_NODE*>(lParam)); }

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

