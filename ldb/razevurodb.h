// The database object's abstract interface. The operations of the record families are added
// here, in the interface's order, as their families are built.
#pragma once

#include <cstdint>
// ---- orders, securities, contracts and instruments ----
#include <string>
#include <vector>

#include "ldb/lookupkeys.h"
// ---- end orders, securities, contracts and instruments ----

struct DB_CONTEXT;

class CRazeVuroDB {
public:
    virtual ~CRazeVuroDB() = default;

    virtual int OpenDatabase(const char* path1, const char* path2, int dbn, const char* name, const char* mode,
                             const char* taskName, const char* path3, int16_t index, DB_CONTEXT* ctx = nullptr) = 0;
    virtual int CloseDatabase(int16_t index, DB_CONTEXT* ctx = nullptr) = 0;
    virtual int16_t BeginTransaction(int16_t index) = 0;
    virtual int16_t AbortTransaction(int16_t index) = 0;
    virtual int16_t EndTransaction(int16_t index) = 0;
    virtual int16_t InitTFS(const char* root) = 0;
    virtual int16_t TermTFS() = 0;
    virtual int LDBRecLock(int rectype, const char* mode, int16_t index) = 0;
    virtual int LDBRecFree(int rectype, int16_t index) = 0;

    // ---- orders, securities, contracts and instruments ----
    // order and trade rows
    virtual int AddOrderTradeRecord(const ldb_order_info* row, int16_t index) = 0;
    virtual int AddOrdConOutLDB(const ldb_order_info* row, int16_t index, int ownLock) = 0;
    virtual int AddOrderInfoLDB(int16_t index, int unused1, int unused2, const ldb_order_info* row) = 0;
    virtual int CheckForDuplicateTrade(ldb_order_key_l key, int16_t index) = 0;
    virtual int GetOrderInfo(ldb_order_key_a key, ldb_order_info* row, int16_t index) = 0;
    virtual int GetOrderInfo(ldb_order_key_g key, ldb_order_info* row, int16_t index) = 0;
    virtual int GetGEOrder(ldb_order_key_a key, ldb_order_info* row, int16_t index) = 0;
    virtual int GetGTOrder(ldb_order_key_a key, ldb_order_info* row, int16_t index) = 0;
    virtual int GetLTOrder(ldb_order_key_activity key, ldb_order_info* row, int16_t index) = 0;
    virtual int GetLDBOrderStatusInfo(const ldb_order_key_a* key, ldb_order_info* row, int16_t index) = 0;
    virtual int GetLDBOrderStatusData(const ldb_order_key_a* key, ldb_order_info* row, int16_t index) = 0;
    virtual int GetOrderTradeInfo(LdbOrderList& rows, int16_t index) = 0;
    virtual int GetMultipleOrdInfo(ldb_order_key_g key, int unused, std::vector<ldb_order_info>& rows,
                                   int16_t index) = 0;
    virtual int GetMultipleOrderTradeStatus(std::vector<ldb_order_info>& rows, int16_t index) = 0;
    virtual int ReadOrderTradeIndexA(ldb_order_key_a key, ldb_order_info* row, int16_t index) = 0;
    virtual int RewriteOrderTradeIndexA(ldb_order_key_a key, const ldb_order_info* row, int16_t index) = 0;
    // security master
    virtual int GetSecurityByToken(int32_t token, ldb_security_info* rec) = 0;
    virtual int GetContractInfo(int32_t token, ldb_security_info* rec) = 0;
    virtual int GetSecInfo(int32_t token, ldb_security_info* rec) = 0;
    virtual int GetSecInfobLock(int32_t token, ldb_security_info* rec, int lock) = 0;
    virtual int GetSecurityFieldsByToken(int32_t token, ldb_security_info* rec) = 0;
    virtual int GetSecuritySummaryByToken(int32_t token, ldb_security_info* rec) = 0;
    virtual int GetSecurityData(int32_t token, ldb_security_info* rec) = 0;
    virtual int GetSecurityDataFromToken(int32_t token, ldb_security_info* rec) = 0;
    virtual int GetSecurityDataFromToken(int32_t token, ldb_security_info* rec, LdbLongForm) = 0;
    virtual int GetAssetTokenWithStrike(int32_t token, ldb_security_info* rec) = 0;
    virtual int GetSymbolPrecision(std::string symbol, ldb_security_info* rec) = 0;
    virtual int GetCorporateActionIndicator(int32_t token, char* indicator) = 0;
    virtual int32_t GetLastSecurityUpdateTime(int16_t mode) = 0;
    virtual int ReadAllSecurityRecords(std::vector<ldb_security_info>& records) = 0;
    virtual int GetSecurityByContract(ldb_contract_key key, ldb_security_info* rec, int32_t unused) = 0;
    // contract lookups and security selections
    virtual int IsSameContract(const ldb_contract_key* key, const ldb_security_info* rec) = 0;
    virtual int GetSecurityToken(ldb_contract_key key, int32_t* token) = 0;
    virtual int GetSecurityMaturityDate(ldb_contract_key key, int32_t* date) = 0;
    virtual int GetSecurityStatus(const ldb_contract_key* key, ldb_security_info* rec) = 0;
    virtual int GetSecurityBySymbolInstrument(const char* symbol, int32_t expiry, const char* instrument,
                                              int32_t* out) = 0;
    virtual int GetCMSecurityInfo(ldb_symbol_series_key key, ldb_security_info* rec) = 0;
    virtual int GetInstrument(ldb_symbol_series_key key, char* instrument) = 0;
    virtual int CheckSymbolInLDB(ldb_symbol_series_key key) = 0;
    virtual int GetMultipleSecBySelection(ldb_contract_key criteria, LdbSecurityList& out) = 0;
    virtual int GetMultipleSecBySelection(ldb_contract_key criteria, LdbSecurityList& out, LdbNoStrike) = 0;
    virtual int GetMultipleSecBySelection(ldb_security_name_prefix prefix, ldb_contract_key criteria,
                                          LdbSecurityList& out) = 0;
    virtual int GetMultipleSecurity(ldb_contract_key criteria, LdbSecurityList& out) = 0;
    virtual int GetMultipleSecurity(ldb_contract_key criteria, LdbSecurityList& out, LdbTradableOnly) = 0;
    virtual int GetMultipleSecurity(ldb_security_name_prefix prefix, LdbSecurityList& out) = 0;
    virtual int ListSecuritiesByContract(ldb_contract_key key, LdbSecurityList& out, int expiryFlag,
                                         int strikeFlag) = 0;
    virtual int GetMultipleSecByPorf(const char* portfolioKey, LdbSecurityList& out, const std::string& name,
                                     LdbPortfolioList& entries, int16_t market) = 0;
    // instruments and cross-currency contracts
    virtual int GetInstrumentInfo(const char* name, ldb_instrument_info* rec) = 0;
    virtual int GetAllInstruments(LdbInstrumentList& out) = 0;
    virtual int FillAllInstrumentMap() = 0;
    virtual int32_t GetLastInstrumentUpdateTime() = 0;
    virtual int GetCrossCurrencyContractInfo(const char* instrument, const char* symbol, const char* months,
                                             ldb_crosscurrency_info* rec) = 0;
    virtual int GetCrossCurrencyContractInfo(int32_t leg1Token, int32_t leg2Token, ldb_crosscurrency_info* rec) = 0;
    // ---- end orders, securities, contracts and instruments ----
    // ---- asset reads ----
    virtual int GetAssetInfoFromDB(int32_t assetToken, ldb_asset_info* rec) = 0;
    virtual int GetIRFDataFromAssetInfo(std::vector<ldb_asset_info>& assets) = 0;
    // ---- end asset reads ----
};
