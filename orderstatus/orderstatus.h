// The order status records: everything the order status windows show about one order (its row as
// the local database keeps it, or as the host's 1031 answer builds it, and its trades), with the
// text of each display cell.
//
// COrderStatus is market-neutral; COrderStatusFO serves the derivatives market (the local reads,
// request 1030 and its answer, the pro/client and indicator texts); CMultiLegOrderStatus serves
// two- and three-leg spread orders, whose trades the local database's spread scan assigns to legs
// through its call-backs. A window makes one object per query. GUI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ldb/ldb_order_info.h"
#include "ldb/records.h"
#include "ldb/storekeys.h"
#include "platform/wintypes.h"

// The order status request and answer.
inline constexpr int16_t TC_ORDER_STATUS_REQ = 1030;
inline constexpr int16_t TC_ORDER_STATUS_RESP = 1031;

// String ids of the order status texts.
inline constexpr UINT kOrderStatusNotAvailable = 65114;  // "Order Status not available."
inline constexpr UINT kOrderStatusSent = 65115;          // "Order Status"
inline constexpr UINT kOrderStatusNumberRequired = 65113;  // "Order Number is required."
inline constexpr UINT kOrderStatusLogIntoCo = 61260;     // "Request Failed.     Please Log Into CD Market ..."

// The 1030 request and the 1031 answer, as the host lays them out (body numbers big-endian).
namespace order_status_wire {
inline constexpr size_t kRequestLength = 70;
inline constexpr size_t kUserType = 40;
inline constexpr size_t kBrokerId = 42;   // 5 characters
inline constexpr size_t kUserId = 48;     // int16
inline constexpr size_t kOrderNumber = 50;
inline constexpr size_t kContinuation = 58;  // 8 bytes
inline constexpr size_t kRequestKind = 68;

inline constexpr size_t kBookType = 42;
inline constexpr size_t kToken = 44;
inline constexpr size_t kPrice = 48;
inline constexpr size_t kTrigger = 52;
inline constexpr size_t kMinFill = 56;
inline constexpr size_t kGoodTill = 60;
inline constexpr size_t kFilledToday = 64;
inline constexpr size_t kTermsFlags = 68;  // first byte: bit 0 AON, 1 IOC, 2 GTC, 3 DAY, 4 book-type flag
inline constexpr size_t kCarriedDouble = 70;
inline constexpr size_t kSide = 78;        // '1' buy, '2' sell
inline constexpr size_t kOpenClose = 79;
inline constexpr size_t kAccount = 80;     // 10 characters
inline constexpr size_t kCarriedValue = 90;
inline constexpr size_t kVolume = 94;
inline constexpr size_t kRemaining = 98;
inline constexpr size_t kProClient = 102;
inline constexpr size_t kParticipant = 104;  // 12 characters
inline constexpr size_t kTradeCount = 118;
inline constexpr size_t kFirstTrade = 120;
inline constexpr size_t kTradeLength = 30;   // number, quantity, price, 8-byte key, time, 5-byte text
inline constexpr uint8_t kBitAllOrNone = 0x01, kBitIoc = 0x02, kBitGtc = 0x04, kBitDay = 0x08, kBitBookFlag = 0x10;
// A refusal: the host's text, 128 bytes from 52 (market 0) or 54 (market 1).
inline constexpr size_t kErrorTextLength = 128;
}  // namespace order_status_wire

// One trade of an order, oldest first.
struct ORDER_STATUS_ACTIVITY_REC {
    int32_t lFillNumber;
    int32_t lFillQty;
    int32_t lFillPrice;
    uint8_t cContinuation[8];  // the host's key of the trade; zero for a local trade
    int32_t lActivityTime;
    char cText[8];             // the answer's 5-character text, or a local trade's carried value
};
static_assert(sizeof(ORDER_STATUS_ACTIVITY_REC) == 32);

// A spread leg's details as the spread order status window shows them.
struct LEG_DETAIL {
    char cInstrumentName[7];
    char cSymbol[11];
    int32_t lExpiryDate;
    int32_t lStrikePrice;
    char cOptionType[3];
    int16_t iCALevel;
    int32_t lValues[4];  // leg values A to D; D the leg's quantity
    int32_t lPrice;
    int32_t lValueE;
    int32_t lValueF;
    int16_t iBuySell;
    char cFlags[4];
};

// What a status object holds: who asked, in which market, and the order row.
struct ORDER_STATUS_RECORD {
    int16_t nUserType;    // 1 CONTROL0, 2 CONTROL1, 3 INQUIRY, 4 CORP MGR, 5 BR MGR, 6 ADMIN, else DEALER
    int16_t nMarketIndex; // 0 "CM", 1 "CO"; the price format mode
    ldb_order_info row;
};

struct SPREAD_STATUS_RECORD {
    int16_t nUserType;
    int16_t nMarketIndex;
    ldb_spd_order_info row;
};

class COrderStatus {
public:
    COrderStatus() = default;
    virtual ~COrderStatus() = default;
    COrderStatus(const COrderStatus&) = delete;
    COrderStatus& operator=(const COrderStatus&) = delete;

    // Every text operation writes a NUL-terminated text into a buffer of at least 100 bytes.
    virtual void SetStatusRecord(const ORDER_STATUS_RECORD& record);
    virtual void GetStrikePriceText(char* text);
    virtual void GetOrderNumberText(char* text);
    virtual void GetBuySellText(char* text);
    virtual void GetOpenCloseText(char* text);
    virtual void GetOrderPriceText(char* text);
    virtual void GetProClientText(char* text) { (void)text; }
    virtual void GetDisclosedQtyText(char* text);
    virtual void GetOrderTermsText(char* text);
    virtual void GetMinFillQtyText(char* text);
    virtual void GetTriggerPriceText(char* text);
    virtual void GetValidityText(char* text);
    virtual void GetGoodTillDateText(char* text);
    virtual void GetIndicatorTexts(char* mod, char* cxl, char* trd, char* rej) { (void)mod, (void)cxl, (void)trd, (void)rej; }
    virtual void GetQtyTradedTodayText(char* text);
    virtual void GetOutstandingBalanceText(char* text);
    virtual void LoadLegTrades(std::vector<LEG_TRD>& legs, ldb_spd_order_info& row) { (void)legs, (void)row; }
    virtual void LoadTradeActivities(std::vector<ORDER_STATUS_ACTIVITY_REC>& activities, char* trd) {
        (void)activities, (void)trd;
    }
    virtual int ReadSpreadOrderRow(double orderNumber, int market, SPREAD_STATUS_RECORD* record);
    virtual int ReadOrderRow(double orderNumber, int market, ORDER_STATUS_RECORD* record);
    virtual int CanRequestStatus(int market, UINT* errorId) { (void)market, (void)errorId; return 1; }
    // 1 when request 1030 was posted to the host's channel.
    virtual int SendStatusRequest(std::vector<ORDER_STATUS_ACTIVITY_REC>& activities, double orderNumber, char kind) {
        (void)activities, (void)orderNumber, (void)kind;
        return 1;
    }
    // 1 the record is built; 0 the host refused (error code nonzero); -1 the answer is unreadable
    // (shorter than its trades, logged).
    virtual int CheckStatusAnswer(const uint8_t* msg, size_t length) { (void)msg, (void)length; return 1; }
    virtual void AddAnswerActivities(const uint8_t* msg, size_t length, std::vector<ORDER_STATUS_ACTIVITY_REC>& activities) {
        (void)msg, (void)length, (void)activities;
    }
    virtual void GetLegDetails(int leg, const ldb_spd_order_info& row, LEG_DETAIL* detail) { (void)leg, (void)row, (void)detail; }
    virtual void GetLegPriceText(int mode, int leg, const ldb_spd_order_info& row, char* text) {
        (void)mode, (void)leg, (void)row, (void)text;
    }
    virtual void GetPriceText(int32_t price, char* text);

    // The COL/BOC text of the row's code (a blank for none).
    void GetColOrderTypeText(char* text) const;

    const ORDER_STATUS_RECORD& Record() const { return m_Record; }
    // The user type a market's status comes by: a CONTROL user's own type also while it acts on
    // behalf of a dealer, else the session's user type.
    static int16_t SessionUserType(int market);
    // The symbol's decimals (2 when unknown).
    static int SymbolPrecision(const char* symbol, size_t width);

protected:
    void FormatPriceOf(int32_t price, char* text);

    int32_t m_nPrecision = 0;
    ORDER_STATUS_RECORD m_Record{};
};

class COrderStatusFO : public COrderStatus {
public:
    void GetProClientText(char* text) override;
    void GetIndicatorTexts(char* mod, char* cxl, char* trd, char* rej) override;
    void LoadTradeActivities(std::vector<ORDER_STATUS_ACTIVITY_REC>& activities, char* trd) override;
    int CanRequestStatus(int market, UINT* errorId) override;
    int SendStatusRequest(std::vector<ORDER_STATUS_ACTIVITY_REC>& activities, double orderNumber, char kind) override;
    int CheckStatusAnswer(const uint8_t* msg, size_t length) override;
    void AddAnswerActivities(const uint8_t* msg, size_t length, std::vector<ORDER_STATUS_ACTIVITY_REC>& activities) override;

    // The 70 bytes of request 1030 (header in machine order) for the "CO" session.
    static std::vector<uint8_t> BuildStatusRequest(double orderNumber, char kind);
    // The number of trades an answer of length bytes carries; -1 when it is shorter than they need.
    static int AnswerTradeCount(const uint8_t* msg, size_t length);
};

class CMultiLegOrderStatus : public COrderStatus, public IMultiLegOrderStatus {
public:
    int CanRequestStatus(int market, UINT* errorId) override;
    void LoadLegTrades(std::vector<LEG_TRD>& legs, ldb_spd_order_info& row) override;
    void GetLegDetails(int leg, const ldb_spd_order_info& row, LEG_DETAIL* detail) override;
    void GetLegPriceText(int mode, int leg, const ldb_spd_order_info& row, char* text) override;

    // ---- the spread trade scan's call-backs ----
    int TradeMatchesLeg1(const ldb_order_info& trade, const ldb_spd_order_info& order, int mode) override;
    int TradeMatchesLeg2(const ldb_order_info& trade, const ldb_spd_order_info& order, int mode) override;
    void AccumulateEarlierLegQty(const ldb_order_info& trade, int32_t* total) override;
    void FillLeg1Quantities(std::vector<LEG_TRD>& legs, const ldb_spd_order_info& order, int32_t traded,
                            int32_t earlier) override;
    void FillLeg2Quantities(std::vector<LEG_TRD>& legs, const ldb_spd_order_info& order, int32_t traded,
                            int32_t earlier, int32_t leg1Earlier) override;
    void FillLeg3Quantities(std::vector<LEG_TRD>& legs, const ldb_spd_order_info& order, int32_t traded,
                            int32_t earlier) override;

private:
    int TradeMatchesLeg(int leg, const ldb_order_info& trade, const ldb_spd_order_info& order, int mode) const;
    // The leg's steps: element k's total, traded and outstanding, the leg's quantity stored back.
    void FillLegQuantities(int leg, std::vector<LEG_TRD>& legs, const ldb_spd_order_info& order, int32_t traded,
                           int32_t earlier, int32_t totalEarlier);
    // The row LoadLegTrades scans, which the call-backs write their quantities back to.
    ldb_spd_order_info* m_pScanned = nullptr;
};
