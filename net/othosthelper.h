// The order and trade interface as the host-message handlers call it. The order model implements
// it (COTHostHelperFO); each response operation writes the rest of the message line (or lines)
// into the record from the given line on and updates the local order and trade rows and the
// order windows. Implementations record a new state of an order, auction or spread order through
// CRDMDB::RecordNewOrderState / RecordNewAuctionOrderState / RecordNewSpreadOrderState, so the
// latest-state rule holds in one transaction.
//
// The message is the handler's own copy of the host message (header in host order, body in wire
// order), zero-padded to kHostMessageBuffer bytes, so fixed fields past a short message read 0.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "net/hosttexts.h"

struct MESSAGE_AREA_RECORD;

// Bytes of the padded copy a handler works on (the largest frame fits).
inline constexpr size_t kHostMessageBuffer = 1024;

// Operations that take (message, record, line).
#define OTHOST_PLAIN_OPS(X)                                                                                \
    X(On2001OrderRequested) X(On2005AuctionOrderRequested) X(On2008SentToRegularLot)                      \
    X(On2009NegotiatedTrade) X(On2011OrderRequested) X(On2021OrderRequested) X(On2041OrderRequested)     \
    X(On2044AuctionCancelRequested) X(On2061QuickCancel) X(On2071AuctionCancelRequested)                 \
    X(On2071CancelRequested) X(On2073AuctionOrderConfirmed) X(On2073OrderConfirmed) X(On2074OrderModified) \
    X(On2076RequestRejected) X(On2077AuctionCancelled) X(On2081OrderRequested) X(On2172RequestApproved)   \
    X(On9002AuctionOrderCancelledBySystem) X(On9002OrderCancelledBySystem) X(On5441TradeCancelRequested)  \
    X(On5442TradeCancelRequested) X(On5446TradeModRequested) X(On5447TradeModRequested)                  \
    X(On5561TradeCancelled) X(On5566TradeQtyModified) X(On5441AuctionTradeCancelRequested)               \
    X(On5442AuctionTradeCancelRequested) X(On5446AuctionTradeModRequested)                               \
    X(On5447AuctionTradeModRequested) X(On5561AuctionTradeCancelled) X(On5566AuctionTradeQtyModified)    \
    X(On4508Status) X(On4509Status) X(OnGiveUpMessageA) X(OnGiveUpMessageB) X(On4501GiveUpResponse)      \
    X(On4511Message) X(On5719Spread) X(On2101SpreadOrderRequested) X(On2119SpreadModRequested)           \
    X(On2124SpreadOrderConfirmed) X(On2125Combination2LConfirmed) X(On2126Combination3LConfirmed)        \
    X(On2128Combination2LCancelRejected) X(On2129Combination3LCancelRejected)                            \
    X(On2130SpreadOrderCancelled) X(On2131Combination2LCancelled) X(On2132Combination3LCancelled)        \
    X(On2136SpreadOrderModified) X(On2137Combination2LModified) X(On2138Combination3LModified)           \
    X(On9004SpreadCancelledBySystem) X(ResetOrderState)

// Operations that also explain the host's error code: (message, record, line, error texts, keywords).
#define OTHOST_BOTH_MAP_OPS(X)                                                                             \
    X(On2042OrderRejected) X(On2072CancelRejected) X(On2075OrderCancelled) X(On2231Order)                 \
    X(On2072AuctionCancelRejected) X(On2075AuctionOrderCancelled) X(On2231AuctionOrder)                   \
    X(On2127SpreadCancelRejected) X(On2133SpreadModRejected) X(On2134Combination2LModRejected)           \
    X(On2135Combination3LModRejected) X(On2154SpreadOrderRejected) X(On2155Combination2LRejected)        \
    X(On2156Combination3LRejected)

// (message, record, line, keywords).
#define OTHOST_KEYWORD_OPS(X) X(On2170QuantityFreeze) X(On2171FreezeApproved) X(On2173FreezeRejected)

// (message, record, line, error texts).
#define OTHOST_ERROR_OPS(X)                                                                                \
    X(On2282TradeCancelled) X(On2286TradeCancelRejected) X(On2287TradeModified) X(On2288TradeModRejected) \
    X(On2282AuctionTradeCancelled) X(On2286AuctionTradeCancelRejected) X(On2287AuctionTradeModified)     \
    X(On2288AuctionTradeModRejected)

class COTHostHelper {
public:
    virtual ~COTHostHelper() = default;
    // Decimal places of the prices in the next call (the message processor sets it before each).
    virtual void SetPricePrecision(int precision) = 0;
#define OTHOST_DECLARE_PLAIN(name) virtual void name(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) = 0;
#define OTHOST_DECLARE_BOTH(name) \
    virtual void name(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, const HostTextMap& errors, const HostTextMap& keywords) = 0;
#define OTHOST_DECLARE_ONE_MAP(name) \
    virtual void name(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, const HostTextMap& texts) = 0;
    OTHOST_PLAIN_OPS(OTHOST_DECLARE_PLAIN)
    OTHOST_BOTH_MAP_OPS(OTHOST_DECLARE_BOTH)
    OTHOST_KEYWORD_OPS(OTHOST_DECLARE_ONE_MAP)
    OTHOST_ERROR_OPS(OTHOST_DECLARE_ONE_MAP)
#undef OTHOST_DECLARE_PLAIN
#undef OTHOST_DECLARE_BOTH
#undef OTHOST_DECLARE_ONE_MAP
    // 0 when the confirmation is not to be shown.
    virtual int On2222TradeConfirmed(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) = 0;
    virtual int On2222AuctionTradeConfirmed(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) = 0;
    // Order number and book of a stop-loss notice, kept before its line is written.
    virtual void FillStopNotificationRecord(uint8_t* msg) = 0;
    // The token's two 8-byte traded-quantity totals into out (16 bytes); 1 when known.
    virtual int LookupTradedQty(int32_t token, void* out) = 0;
    // Rebuilds the traded-quantity map from the latest trades of the local database.
    virtual void LoadTradeQuantities() = 0;
    // The market's session ended (log-off, sign-off, lost link): what still waits for an answer
    // of the host is given up, so that no answer of the next session is taken for it.
    virtual void EndSession() {}
};

// The one order interface of the terminal: the order model installs its maker at start-up; the
// first call makes the object, once, whichever threads ask first (the message server on the
// interface thread and its handler on thread 3 may). Null while no maker is installed.
using OTHostHelperMaker = COTHostHelper* (*)();
inline OTHostHelperMaker& OTHostHelperMakerSlot() {
    static OTHostHelperMaker maker = nullptr;
    return maker;
}
inline std::atomic<COTHostHelper*>& OTHostHelperSlot() {
    static std::atomic<COTHostHelper*> helper{nullptr};
    return helper;
}
inline std::mutex& OTHostHelperLock() {
    static std::mutex lock;
    return lock;
}
inline void InstallOTHostHelperMaker(OTHostHelperMaker maker) {
    std::lock_guard guard(OTHostHelperLock());
    OTHostHelperMakerSlot() = maker;
}
inline COTHostHelper* GetOTHostHelperFO() {
    if (COTHostHelper* made = OTHostHelperSlot().load(std::memory_order_acquire)) return made;
    std::lock_guard guard(OTHostHelperLock());
    COTHostHelper* helper = OTHostHelperSlot().load(std::memory_order_relaxed);
    if (helper == nullptr && OTHostHelperMakerSlot() != nullptr) {
        helper = OTHostHelperMakerSlot()();
        OTHostHelperSlot().store(helper, std::memory_order_release);
    }
    return helper;
}
// At the end of the application: deletes the object and clears the pointer.
inline void DeleteOTHostHelperFO() {
    std::lock_guard guard(OTHostHelperLock());
    delete OTHostHelperSlot().exchange(nullptr);
}
