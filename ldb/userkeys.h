// Key values and queries of the user's own records: client entries, portfolios, order defaults,
// order-entry limits, SUOQL rows, exercise and give-up records and open positions, beside the
// stored records they address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ldb/records.h"

// ---- clients ----
// GetClientAccInfo: the accounts of a code prefix and member, of the session of nMarket.
struct CLIENT_ACC_QUERY {
    char cAccount[11];
    char cMemberId[6];
    std::vector<ldb_client_info>* pResults;
    int16_t nMarket;
};

// GetClientInfo: the debarred entry of (code, member, third text).
struct DEBARRED_QUERY {
    char cAccount[11];
    char cMemberId[6];
    char cSymbol[11];
    ldb_debarredcli_info* pOut;
};

// ---- order defaults and limits ----
// The order defaults as the defaults window hands them over: the record, then the market.
struct ORDER_DEFAULTS {
    ldb_orderdefaults_info rec;
    char cPadding[2];
    int16_t iMarket;
    char cPadding2[2];
};
static_assert(sizeof(ORDER_DEFAULTS) == 60);
static_assert(offsetof(ORDER_DEFAULTS, iMarket) == 56);

// GetOrdEntLim: the contract as the limits window shows it (texts), blank or "ALL" meaning any.
struct ORD_ENT_LIM_QUERY {
    char cPrefix[6];
    char cInstrumentName[7];
    char cSymbol[11];
    char cSeries[3];
    char cExpiryText[12];
    char cStrikeText[11];
    char cOptionType[3];
    char cRest[43];
    std::vector<ldb_ord_ent_lim>* pResults;
};
static_assert(offsetof(ORD_ENT_LIM_QUERY, cInstrumentName) == 6);
static_assert(offsetof(ORD_ENT_LIM_QUERY, cExpiryText) == 27);
static_assert(offsetof(ORD_ENT_LIM_QUERY, cStrikeText) == 39);
static_assert(offsetof(ORD_ENT_LIM_QUERY, cOptionType) == 50);
static_assert(offsetof(ORD_ENT_LIM_QUERY, pResults) == 96);

// Contract key of the order-entry limits (15013), 32 bytes.
struct ldb_ord_ent_lim_key {
    char cInstrumentName[7];
    char cSymbol[11];
    char cFiller1[2];
    int32_t lExpiryDate;
    int32_t lStrikePrice;
    char cOptionType[3];
    char cFiller2;
};
static_assert(sizeof(ldb_ord_ent_lim_key) == 32);
static_assert(offsetof(ldb_ord_ent_lim_key, lExpiryDate) == 20);
static_assert(offsetof(ldb_ord_ent_lim_key, cOptionType) == 28);

// A SUOQL symbol as key 19005 holds it.
struct ldb_suoql_key {
    char cSymbol[12];
};

// ---- portfolios ----
// Key 2006: the portfolio name as 12 bytes, then the token.
struct ldb_portf_key {
    char cPortfolioName[12];
    int32_t lToken;
};
static_assert(sizeof(ldb_portf_key) == 16);

// ---- exercise, give-up and open positions ----
// The exercise-status window's row call-backs, which filter the records and add the rows.
class IExPlStatus {
public:
    virtual ~IExPlStatus() = default;
    virtual void AddRowByAccount(const ldb_expl_info& /*rec*/) {}
    virtual void AddRowAllPro(const ldb_expl_info& /*rec*/) {}
    virtual void AddRowAllProCli(const ldb_expl_info& /*rec*/) {}
    // Non-zero when the row was taken.
    virtual int AddRowByExPlNumber(const ldb_expl_info& /*rec*/, bool /*first*/) { return 0; }
};

// The account listings of the ExPL records: the key value as the window builds it (key 11024,
// 11023 or 11022), the window and the market.
struct EXPL_QUERY {
    uint8_t Key[16];
    IExPlStatus* pWindow;
    int16_t nMarket;
};

// GetExPlRecords: from one ExPL number, the first record only or every later one too.
struct EXPL_NUMBER_QUERY {
    double dExPLNumber;
    IExPlStatus* pWindow;
    int32_t* pAnswer;
    int32_t bFirstOnly;
};

// Open net positions by (token, account): one record, or the list from that key on.
struct OPNP_QUERY {
    int32_t lToken;
    char cAccount[12];
    ldb_opnp_info* pOut;
    std::vector<ldb_opnp_info>* pResults;
    int16_t nMarket;
};

// UpdateNetPos: the key 13008 value (token, account), the record and the market.
struct OPNP_UPDATE {
    uint8_t Key[16];
    ldb_opnp_info rec;
    int16_t nMarket;
};

// Pro open net positions from key 18008 (token, owner, pro/client) on.
struct OPNP_PRO_QUERY {
    int32_t lToken;
    char cOwnerId[14];
    int16_t iProClient;
    std::vector<ldb_opnp_pro_info>* pResults;
    int16_t nMarket;
};
