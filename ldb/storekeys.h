// Key values, search criteria and call-back interfaces of the order and trade store, the spread
// and auction store and the client masters, beside the stored records they address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ldb/records.h"
#include "platform/dbengine.h"

// Trade key of the order rows (8067 / 22065), 56 bytes as the trade windows build it. The
// stored key orders by the contract, the side, the last-modified time and the fill number; the
// market type, row kind and the value at row offset 170 ride along in the value.
struct ldb_order_key_trade {
    char cInstrumentName[7];
    char cSymbol[11];
    char cSeries[3];
    char cFiller1[3];
    int32_t lExpiryDate;
    int32_t lStrikePrice;
    char cOptionType[3];
    char cFiller2;
    int16_t iCALevel;
    int16_t iMarketType;
    int16_t iBuySell;
    int16_t iLatestStatus;
    int32_t lLastModified;
    int32_t lFillNumber;
    int16_t iAuxKeyField;
    char cFiller3[2];
};
static_assert(sizeof(ldb_order_key_trade) == 56);
static_assert(offsetof(ldb_order_key_trade, iCALevel) == 36);
static_assert(offsetof(ldb_order_key_trade, iBuySell) == 40);
static_assert(offsetof(ldb_order_key_trade, lLastModified) == 44);
static_assert(offsetof(ldb_order_key_trade, iAuxKeyField) == 52);

// Account key of the order rows (8075), 16 bytes.
struct ldb_order_key_proclient {
    int16_t iLatestStatus;
    int16_t iProClient;
    char cAccountNumber[11];
    char cFiller;
};
static_assert(sizeof(ldb_order_key_proclient) == 16);

// The stop-loss trigger notice (UpdateOnStopNotfnLDB), passed by value.
struct STOP_NOTIFICATION {
    ldb_order_key_a key;
    int32_t nMarket;
    int32_t bDelete;
    int16_t iBookType;
    int32_t lLastModified;
    int32_t lPrice;
    int32_t lEntryDateTime;
    int32_t lHostStamp[2];
};

// The post-close cancellation's record: its second 32-bit member is the cancellation time.
struct POST_CLOSE_NOTICE {
    int32_t lFirst;
    int32_t lCancelTime;
};

// Trade totals of one side of a contract. The value is added up in exact hundredths, so a count
// kept up to date row by row ends on the figures a count from the start gives.
struct TRADE_SIDE_TOTALS {
    int32_t nTrades = 0;
    int64_t nQuantity = 0;
    double dValue = 0.0;
    double dAveragePrice = 0.0;
    __int128 nValueHundredths = 0;
    // Adds (or with sign -1 takes back) one trade of quantity at price (hundredths).
    void Add(int32_t quantity, int32_t price, int sign = 1) {
        nTrades += sign;
        nQuantity += sign * static_cast<int64_t>(quantity);
        nValueHundredths += sign * static_cast<__int128>(static_cast<int64_t>(quantity) * price);
        dValue = static_cast<double>(nValueHundredths) / 100.0;
        dAveragePrice = nQuantity != 0 ? dValue / static_cast<double>(nQuantity) : 0.0;
    }
};

// A contract's trade totals kept from one count to the next (KeepTradeTotals): what each counted
// row added, by its record id, and where the store's list of written rows stood when they were
// right. The caller forgets them when it counts for another key or filter.
struct KEPT_TRADE_TOTALS {
    struct Counted {
        int16_t side;  // 1 buy, 2 sell
        int32_t quantity;
        int32_t price;
    };
    bool valid = false;
    bool anchored = false;  // the key's own first row is there: a count begins at it
    DbWriteMark mark{};
    std::unordered_map<int64_t, Counted> rows;
    // The rows whose key is the key itself, counted or not: anchored while there is one, so a
    // later count learns it from the rows written since, without a find of its own.
    std::unordered_set<int64_t> anchors;
    TRADE_SIDE_TOTALS buy;
    TRADE_SIDE_TOTALS sell;
    void Forget() {
        valid = false;
        rows.clear();
        anchors.clear();
        buy = TRADE_SIDE_TOTALS{};
        sell = TRADE_SIDE_TOTALS{};
    }
};

// The trade totals of a contract (GetTotalRecordsFromDB): the calling window decides which rows
// count; the store adds them up per side.
class ITradeTotals {
public:
    virtual ~ITradeTotals() = default;
    virtual bool CountsRow(const ldb_order_key_g& key, const ldb_order_info& row) = 0;
    virtual bool CountsRow(const ldb_order_key_g& /*key*/, const ldb_auction_order_info& /*row*/) { return false; }
    // False once neither row nor any after it in key G can count: the scan ends there instead of
    // reading on to the end of the key, so its cost is the rows that may count, not the day's.
    virtual bool LaterRowsMayCount(const ldb_order_key_g& /*key*/, const ldb_order_info& /*row*/) { return true; }
    virtual bool LaterRowsMayCount(const ldb_order_key_g& /*key*/, const ldb_auction_order_info& /*row*/) {
        return true;
    }
    TRADE_SIDE_TOTALS m_Buy;
    TRADE_SIDE_TOTALS m_Sell;
};

// ---- spread rows ----
// Spread rows the caller owns.
using LdbSpreadOrderList = std::vector<std::unique_ptr<ldb_spd_order_info>>;

// Leg-pair key of the spread rows (10088): legs 1 and 2, characters unpadded, numbers aligned.
struct ldb_spd_key_legpair {
    char cLeg1Instrument[7];
    char cLeg1Symbol[11];
    char cFiller1[2];
    int32_t lLeg1Expiry;
    int32_t lLeg1Strike;
    char cLeg1OptionType[3];
    char cLeg2Instrument[7];
    char cLeg2Symbol[11];
    char cFiller2[3];
    int32_t lLeg2Expiry;
    int32_t lLeg2Strike;
    char cLeg2OptionType[3];
    char cFiller3;
};
static_assert(sizeof(ldb_spd_key_legpair) == 64);
static_assert(offsetof(ldb_spd_key_legpair, cLeg2Instrument) == 31);
static_assert(offsetof(ldb_spd_key_legpair, lLeg2Expiry) == 52);
static_assert(offsetof(ldb_spd_key_legpair, cLeg2OptionType) == 60);

// Status key of the spread rows (10090): row kind, order type, legs 1 and 2 as in the leg-pair
// key, entry and last-modified time.
struct ldb_spd_key_status {
    int16_t iLatestStatus;
    int16_t iOrderType;
    ldb_spd_key_legpair legs;
    int32_t lFirst;
    int32_t lSecond;
};
static_assert(sizeof(ldb_spd_key_status) == 76);
static_assert(offsetof(ldb_spd_key_status, legs) == 4);
static_assert(offsetof(ldb_spd_key_status, lFirst) == 68);

// One leg of a spread row, read out of its record offsets.
struct SPD_LEG {
    char cInstrumentName[7];
    char cSymbol[11];
    int32_t lExpiryDate;
    int32_t lStrikePrice;
    char cOptionType[3];
    int16_t iCALevel;
    int32_t lQuantities[5];  // disclosed, disclosed remaining, total remaining, volume, filled today
    int32_t lPrice;
    int32_t lMinFill;
    int32_t lTrigger;        // the first leg's only
    int16_t iBuySell;
    char cOpenClose;
    char cCoverUncover;
    char cGiveUp;
    char cOrderType;         // '2' market, '1' at the open, '0' limit
    int32_t lLastFillNumber; // the first two legs' only
    int32_t lLastFillQty;
};
// Leg 0, 1 or 2 of a spread row.
SPD_LEG GetSpreadLeg(const ldb_spd_order_info& row, int leg);
void SetSpreadLeg(ldb_spd_order_info& row, int leg, const SPD_LEG& value);
// The spread row's account (offset 282) and broker id (offset 272) as texts.
std::string SpreadAccount(const ldb_spd_order_info& row);
std::string SpreadBrokerId(const ldb_spd_order_info& row);

// The outstanding spread list's filter (LDBReadSpdOrd): a client selector text and an account.
struct SPD_CLIENT_FILTER {
    char cSelector[20];
    char cAccount[20];
};
static_assert(sizeof(SPD_CLIENT_FILTER) == 40);

// One trade of a multi-leg order as the multi-leg status lists it.
struct LEG_TRD {
    int32_t lFillNumber;
    char cLegName[8];
    int32_t lFillQty;
    int32_t lFillPrice;
    int32_t lActivityTime;
    char cActivity[4];        // the trade row's activity text ("TC" a cancelled trade)
    // Elements 0, 1 and 2 also carry the quantities of legs 1, 2 and 3.
    int32_t lLegTraded;
    int32_t lLegOutstanding;
    int32_t lLegTotal;
};
static_assert(sizeof(LEG_TRD) == 40);
static_assert(offsetof(LEG_TRD, cActivity) == 24);

// The multi-leg order status (GetSpdTradeData): decides which leg a trade belongs to and takes
// the per-leg totals. Its call-backs run while the trade rows' read lock is held; they may read
// on the same thread but must not free that lock.
class IMultiLegOrderStatus {
public:
    virtual ~IMultiLegOrderStatus() = default;
    virtual int TradeMatchesLeg1(const ldb_order_info& trade, const ldb_spd_order_info& order, int mode) = 0;
    virtual int TradeMatchesLeg2(const ldb_order_info& trade, const ldb_spd_order_info& order, int mode) = 0;
    virtual void AccumulateEarlierLegQty(const ldb_order_info& trade, int32_t* total) = 0;
    virtual void FillLeg1Quantities(std::vector<LEG_TRD>& legs, const ldb_spd_order_info& order, int32_t traded,
                                    int32_t earlier) = 0;
    virtual void FillLeg2Quantities(std::vector<LEG_TRD>& legs, const ldb_spd_order_info& order, int32_t traded,
                                    int32_t earlier, int32_t leg1Earlier) = 0;
    virtual void FillLeg3Quantities(std::vector<LEG_TRD>& legs, const ldb_spd_order_info& order, int32_t traded,
                                    int32_t earlier) = 0;
};

// ---- clients, debarred clients ----
// The client master's search (SearchClientDB): prefixes of the fields, and the market whose
// member's clients are listed.
struct CLIENT_SEARCH {
    std::string strParticipant;
    char cAccount[11] = {};
    char cName[26] = {};
    char cUnused[7] = {};
    std::vector<ldb_client_info>* pResults = nullptr;
    int16_t nMarket = 0;
    std::string strPAN;
};

// The debarred-client search (SearchDebarredClientDB): the same with a symbol prefix.
struct DEBARRED_SEARCH {
    std::string strParticipant;
    char cAccount[11] = {};
    char cName[26] = {};
    char cUnused[7] = {};
    char cUnused2[6] = {};
    char cSymbol[13] = {};
    std::vector<ldb_debarredcli_info>* pResults = nullptr;
    int16_t nMarket = 0;
    std::string strPAN;
};

// The member-id listing (ReadClientInfo).
struct CLIENT_MEMBER_QUERY {
    std::string strMemberId;
    std::vector<ldb_client_info>* pResults = nullptr;
};

// A change of a debarred account's details (SearchDebarredClientDBModOp): the new details and
// the list of the records rewritten.
struct DEBARRED_CHANGE {
    ldb_debarredcli_info rec{};
    std::vector<ldb_debarredcli_info>* pResults = nullptr;
};

// Key values of the client masters: (account, member) of 16007 / 19009; (account, member,
// symbol) of 19008.
struct ldb_client_key {
    char cAccountNumber[11];
    char cMemberId[6];
    char cSymbol[11];
};
static_assert(sizeof(ldb_client_key) == 28);
