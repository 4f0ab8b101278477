// The market-watch thread handler (window type 24, hidden, on worker thread 5). The market
// watches (subscribers 1 to 5) and the option chain (subscriber 6) tell it by posted messages
// which contracts, two-leg rows and assets they show; from those it keeps the maps that decide
// which broadcast rows are worth computing and for whom. The maps belong to thread 5 alone: every
// change arrives as a message, so no lock guards them, and the readers below are for code running
// on that thread.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "marketwatch/mwbursttable.h"
#include "marketwatch/mwresults.h"
#include "platform/messages.h"

// Posted to entry 0 of type 24. wParam and lParam as each line says; pool nodes are released by
// the handler in every case.
inline constexpr UINT WM_MW_SUBSCRIBE = WM_USER + 244;           // token / heap MW_SUBSCRIPTION (taken over)
inline constexpr UINT WM_MW_UNSUBSCRIBE = WM_USER + 245;         // token / subscriber
inline constexpr UINT WM_MW_SUBSCRIBE_SPREAD = WM_USER + 276;    // subscriber / node {leg 1, leg 2}
inline constexpr UINT WM_MW_UNSUBSCRIBE_SPREAD = WM_USER + 277;  // subscriber / node {leg 1, leg 2}
inline constexpr UINT WM_MW_SUBSCRIBE_ASSET = WM_USER + 279;     // 0 / node {watch, asset flag, asset}
inline constexpr UINT WM_MW_UNSUBSCRIBE_ASSET = WM_USER + 280;   // watch / asset
inline constexpr UINT WM_MW_DROP_WATCH_ASSETS = WM_USER + 281;   // watch / -
inline constexpr UINT WM_MW_REMOVE_PAIR = WM_USER + 285;         // subscriber / node {leg 1, leg 2}
inline constexpr UINT WM_MW_ADD_PAIR = WM_USER + 286;            // subscriber / node {leg 1, leg 2}
inline constexpr UINT WM_MW_RELOAD_RATES = WM_USER + 288;
inline constexpr UINT WM_OC_SET_INDEX_TOKEN = WM_USER + 352;
inline constexpr UINT WM_OC_CLEAR_INDEX_TOKEN = WM_USER + 353;
inline constexpr UINT WM_OC_SET_UNDERLYING_TOKEN = WM_USER + 358;
inline constexpr UINT WM_OC_CLEAR_UNDERLYING_TOKEN = WM_USER + 359;

// Subscriber 6 is the option chain; 1 to 5 are the market watches by number.
inline constexpr int kOptionChainSubscriber = 6;

// One contract row as a subscriber shows it, or (expiry and strike -1, option type "XX") the
// underlying entry that lists the contracts depending on it.
struct MW_SUBSCRIPTION {
    int32_t iMarketKind = 0;
    int32_t lExpiry = 0;
    int32_t lStrike = 0;
    char szOptionType[3] = {};
    int32_t lLastPrice = 0;
    int32_t lLastOI = 0;
    int32_t lUnderlyingToken = 0;
    std::vector<int32_t> arrDependents;
    int32_t iSubscriber = 0;
    int32_t iHeld = 0;  // 1 once a market watch sent it; the option chain's entries are 0
    char szInstrument[7] = {};
};

// Per-token counters: the kind of the last subscription, then one count per subscriber 1 to 6.
struct TOKENMAPDATA {
    int32_t iMarketKind = -1;
    std::array<int32_t, 6> nCount{};
};

// Per-asset counters of the market watches 1 to 5, and whether the asset's index value also
// gives a yield.
struct tagAssetTokenMapData {
    std::array<int32_t, 5> nCount{};
    int32_t iAssetFlag = 0;
};

// A two-leg row (spread or cross-currency pair), kept under leg 1's token text and under the
// negated leg 2 token's text.
struct MW_LEG_PAIR {
    int32_t lLeg1Token = 0, lLeg2Token = 0;
    int32_t lLeg1Ltp = 0, lLeg2Ltp = 0;
    int32_t lLeg1Volume = 0, lLeg2Volume = 0;
    int32_t lLtpDifference = 0;
    int32_t iSubscriber = 0;
    int32_t nRefCount = 0;
    int32_t lLeg1BuyPrice = 0, lLeg2BuyPrice = 0;
    int32_t lLeg1BuyQty = 0, lLeg2BuyQty = 0;
    int32_t lLeg1SellPrice = 0, lLeg2SellPrice = 0;
    int32_t lLeg1SellQty = 0, lLeg2SellQty = 0;
    int32_t lSpdBuyPrice = 0, lSpdBuyQty = 0, lSpdSellPrice = 0, lSpdSellQty = 0;
};

// Which subscribers hold a token, one bit each (subscriber n: bit n - 1), in a flat table by
// token: the broadcast path asks it for every record of every message. Open addressing with
// linear probing; a token once held keeps its slot (with no bits when nobody holds it any more),
// so the table only grows, to the contracts a session ever showed. Token 0 is never held.
class CMWTokenHolders {
public:
    uint8_t Find(int32_t token) const {
        if (m_slots.empty()) return 0;
        for (size_t i = Home(token);; i = (i + 1) & (m_slots.size() - 1)) {
            if (m_slots[i].token == token) return m_slots[i].mask;
            if (m_slots[i].token == 0) return 0;
        }
    }
    void Set(int32_t token, uint8_t mask);

private:
    struct Slot {
        int32_t token = 0;  // 0: free
        uint8_t mask = 0;
    };
    size_t Home(int32_t token) const {
        return (static_cast<uint32_t>(token) * 0x9E3779B1u) & (m_slots.size() - 1);
    }
    std::vector<Slot> m_slots;  // a power of two in size, at most half used
    size_t m_used = 0;
};

class CMktWatchThrdHndlr : public CWnd {
public:
    CMktWatchThrdHndlr();
    ~CMktWatchThrdHndlr() override;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Lets thread 5's thread window create this handler (kind 24).
    static void InstallFactory();
    // Posts WM_MW_SUBSCRIBE with the heap record to entry 0 of type 24. The record is the
    // handler's once posted (freed there, or by the release when the post is dropped with its
    // queue); a post that fails frees it here. FALSE when it was not posted.
    static BOOL PostSubscription(int32_t token, MW_SUBSCRIPTION* record);
    // The release of a dropped WM_MW_SUBSCRIBE: deletes its record.
    static void ReleaseDropped(UINT msg, WPARAM wParam, LPARAM lParam);

    // ---- readers, on thread 5 ----
    // The entry of (token, kind); null when there is none.
    const MW_SUBSCRIPTION* FindSubscription(int32_t token, int32_t kind) const;
    // Entries held under the token (contract and underlying entries of every kind).
    size_t CountSubscriptions(int32_t token) const;
    const TOKENMAPDATA* FindTokenData(int32_t token) const;
    const tagAssetTokenMapData* FindAsset(int32_t asset) const;
    // The pair of the two legs found under the key of leg 1 (or of -leg 2); null when none.
    const MW_LEG_PAIR* FindPair(int32_t leg1, int32_t leg2, bool underSecondKey = false) const;
    int32_t GetOcIndexToken() const { return m_lOcIndexToken; }
    int32_t GetOcUnderlyingToken() const { return m_lOcUnderlyingToken; }

    // The pricing model of the rate settings ('B', 'G', anything else the futures model).
    char GetPricingModel() const { return m_chPricingModel; }

private:
    // ---- broadcast results (mktwatchthrdhndlr_results.cpp) ----
    // A broadcast and the rest of its burst, taken at once; their deliveries go out together, and
    // an index value that a later one of its underlying follows is left (nobody would see it).
    void OnHostBurst(WPARAM wParam, LPARAM lParam);
    // The burst being handled and what its first pass read of each message: the node's block and
    // the channel's length (read once: the node's line is written by every thread that takes or
    // drops a hold, so each read of it may wait for another CPU), whether a later index value
    // follows it, and its records that a later picture prices again. Kept from burst to burst,
    // so that a busy burst allocates nothing.
    struct BurstMessage {
        const uint8_t* msg = nullptr;
        int length = 0;
        bool followed = false;
        uint64_t repriced = 0;
    };
    std::vector<MSG> m_Burst;
    std::vector<BurstMessage> m_BurstMessages;
    // The handler's own hold on the node being handled, while it has not been passed on: the first
    // delivery queued takes it over instead of adding one more (one locked change of the node's
    // count less), and the end of the message releases it only when nothing took it.
    bool m_bOwnHold = false;
    // The records (bits by index) of the message being handled whose underlying a later picture of
    // the burst prices again: their dependents' analytics would be worked out only to be replaced.
    uint64_t m_nRepricedLater = 0;
    // The burst's first pass: the underlyings whose index value comes later, and the underlyings'
    // pictures (market, book, token) that a later one prices again. Kept from burst to burst.
    CMwBurstTable<bool> m_LaterIndex, m_LaterPictures;
    // Midnight of today, read once for the burst being handled (0 outside one: read at each ask).
    int32_t m_nBurstToday = 0;
    int32_t Today() const;
    // Years from today to a contract's expiry, as CUtility::GetYearsToDate gives them for its
    // date; the date's seconds are kept by expiry.
    double YearsToExpiry(int32_t expiry);
    std::unordered_map<int32_t, int32_t> m_ExpiryDays;
    // One message of the burst, read where the first pass found it.
    void OnHostData(WPARAM wParam, LPARAM lParam, const BurstMessage& read);
    MW_SUBSCRIPTION* FindEntry(int32_t token, int32_t kind);
    // Builders: each fills the set from a message whose records were checked against its length.
    void Build7200(CMWResultSet& set, const uint8_t* msg, int market);
    void Build7201(CMWResultSet& set, const uint8_t* msg, int market, int count);
    void Build7208(CMWResultSet& set, const uint8_t* msg, int market, int count);
    void Build7211(CMWResultSet& set, const uint8_t* msg);
    void Build7213(CMWResultSet& set, const uint8_t* msg);
    void Build7130(CMWResultSet& set, const uint8_t* msg, int count);
    // Fan-out: the market watches (7208 only to those holding a row's token), the spreads to the
    // watches not yet served, the option chain by code. What goes to a watch or the chain is added
    // to its share (kept from burst to burst, by window), which is posted once the burst is done
    // unless a post of it still waits (WM_MW_DELIVERIES).
    struct WatchOutbox {
        HWND hWnd = nullptr;
        int number = 0;  // the number the watch published (1 to 5)
        CMWDeliveries* share = nullptr;  // m_Shares' own
        std::vector<CMWDeliveries::Pending> items;  // the burst's, added to the share at its end
    };
    // The outboxes of the burst being handled: the first m_nOpenOutboxes of m_Outboxes, whose item
    // lists keep their room from burst to burst.
    size_t m_nOpenOutboxes = 0;
    // The option chain's, when it is shown: its deliveries are folded by its own rules.
    WatchOutbox m_ChainBox;
    std::unordered_map<HWND, CMWDeliveries*> m_Shares;  // one reference each, the chain's too
    // The parts of the burst's deliveries, read once for every watch a delivery goes to.
    std::vector<CMWFoldPart> m_FoldParts, m_BurstParts;
    std::vector<CMWChainPart> m_ChainFold, m_ChainParts;
    CMWDeliveries* ShareOf(HWND window);
    void OpenOutboxes();
    void PostOutboxes();
    // Queues one delivery (a hold on the set when there is one, and on the node) to each outbox
    // whose bit is set in outboxes (bit i: m_Outboxes[i]).
    // Adds holds on the node being handled, the handler's own among them while it still has it.
    void AddNodeHolds(POOL_NODE* node, int holds);
    // The node's holds for holds deliveries of set: one, carried by the set, for all of them.
    void AddDeliveryNodeHolds(const CMWResultSet* set, POOL_NODE* node, int holds);
    void QueueForWatches(uint32_t outboxes, UINT msg, const CMWResultSet* set, POOL_NODE* node,
                         WPARAM plainWParam = 0);
    // The outboxes of the watches whose number shows the asset.
    uint32_t OutboxesShowing(const tagAssetTokenMapData& asset) const;
    void PostToWatches(const CMWResultSet& set, POOL_NODE* node);
    void PostUnderlying(const CMWResultSet& set, POOL_NODE* node);
    void PostAssetData(int32_t asset, POOL_NODE* node, int length);
    void PostToOptionChain(const CMWResultSet& set, POOL_NODE* node, const uint8_t* msg, int count);
    void PostToOptionChainValue(UINT msg, WPARAM wParam, LPARAM lParam);

    // ---- option analytics and yields (mktwatchthrdhndlr_analytics.cpp) ----
    void LoadRateSettings();
    // Fills out for contract p (token pToken) against its underlying entry q (token qToken);
    // 1 when filled.
    int ComputeAnalytics(int32_t pToken, MW_SUBSCRIPTION& p, int32_t qToken, MW_SUBSCRIPTION& q,
                         MW_OPTION_GREEKS* out);
    void AddAnalyticsAgainstUnderlying(int32_t token, MW_SUBSCRIPTION& p, CMWThrdHndResult& row);
    void AddDependentsAnalytics(int32_t token, MW_SUBSCRIPTION& q, CMWThrdHndResult& row);
    std::vector<int32_t> m_Dependents;  // AddDependentsAnalytics's copy of the list it walks
    void ComputeIrfYield(int32_t token, const MW_SUBSCRIPTION& p, CMWThrdHndResult& row);
    void ComputeAssetYield(int32_t asset, int32_t value, CMWThrdHndResult& row);
    // The bond yield of the asset's coupon data at the price for a settlement date; 0 without
    // coupon data or for a bond that has matured by then.
    double YieldOf(int32_t asset, double price, const std::string& settlement) const;

    void Subscribe(int32_t token, const MW_SUBSCRIPTION& record);
    void Unsubscribe(int32_t token, int subscriber);
    void SubscribePair(int subscriber, int32_t leg1, int32_t leg2);
    void UnsubscribePair(int32_t leg1, int32_t leg2);
    void SubscribeAsset(int watch, int flag, int32_t asset);
    void UnsubscribeAsset(int watch, int32_t asset);
    void DropWatchAssets(int watch);
    // Reads the legs {int32, int32} of a pool node and gives the node back; false when it holds
    // fewer bytes than that.
    static bool ReadNode(WPARAM wParam, LPARAM node, int32_t* values, size_t count);

    // By token (one entry per token and kind): every record of a busy feed looks its token up, so
    // by hash rather than down a tree. Entries keep their place while others come and go.
    std::unordered_multimap<int32_t, MW_SUBSCRIPTION> m_Subscriptions;
    std::unordered_map<int32_t, TOKENMAPDATA> m_TokenData;
    // The subscribers with a count above 0 in m_TokenData, by token (kept with it).
    CMWTokenHolders m_Holders;
    std::vector<WatchOutbox> m_Outboxes;
    std::unordered_map<int32_t, tagAssetTokenMapData> m_Assets;
    // Each pair twice: under leg 1's token and under leg 2's token negated.
    std::multimap<int32_t, MW_LEG_PAIR*> m_Pairs;
    // The keys m_Pairs holds (mask 1), kept with it: every futures picture asks whether its token
    // is a leg, and most are none, which one flat probe answers where the tree takes a walk.
    CMWTokenHolders m_PairKeys;
    void NotePairKey(int32_t key) { m_PairKeys.Set(key, m_Pairs.count(key) > 0 ? 1 : 0); }
    int32_t m_lOcIndexToken = 0;
    int32_t m_lOcUnderlyingToken = 0;
    // The market of the message being handled, and its bytes as the burst's first pass read them
    // (the node's own line is written by every thread that takes or drops a hold of it).
    int m_nMarket = 0;
    const uint8_t* m_pMessage = nullptr;

    // Rate settings; loaded once the local database is open, and again on WM_MW_RELOAD_RATES.
    bool m_bRatesLoaded = false;
    char m_chPricingModel = 0;
    int32_t m_lDomesticRate = 0;
    std::unordered_map<int32_t, int32_t> m_mapForeignRate;
};
