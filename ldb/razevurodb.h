// The database object's abstract interface. The operations of the record families are added
// here, in the interface's order, as their families are built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
// ---- orders, securities, contracts and instruments ----
#include <string>
#include <vector>

#include "ldb/lookupkeys.h"
#include "ldb/masterkeys.h"  // masters, indices, assets, descriptors
#include "ldb/storekeys.h"
#include "ldb/masterreadkeys.h"
#include "ldb/userkeys.h"
// ---- end orders, securities, contracts and instruments ----

// ---- market information, message area, listings, spread and auction rows ----
// Lists of market information (copies owned by the caller) and the keys a listing asks for.
using LdbMarketInfoList = std::vector<std::unique_ptr<ldb_market_info>>;
using LdbMarketKeyList = std::vector<ldb_market_info_idx_mkttkbkau>;
using LdbAuctionOrderList = std::vector<std::unique_ptr<ldb_auction_order_info>>;

// Sizes of the depth answers that the market-by-price readers fill (40-byte header included).
inline constexpr size_t kMbpAnswerFOSize = 220;
inline constexpr size_t kMbpAnswerCMSize = 202;
inline constexpr size_t kCcilAnswerSize = 264;

// Market type in the low 16 bits; for the auction book (7) the auction number in the high 16.
inline int32_t PackMarketAuction(int16_t marketType, int16_t auction) {
    return static_cast<int32_t>((static_cast<uint32_t>(marketType == 7 ? static_cast<uint16_t>(auction) : 0u) << 16) |
                                static_cast<uint16_t>(marketType));
}

// The full message window's offline filter (window type 10) and the message server's second
// online filter (window type 19), as the message-area queries ask them.
class IOffLineMessageFilter {
public:
    virtual ~IOffLineMessageFilter() = default;
    virtual bool IsMessageAccepted(const MESSAGE_AREA_RECORD& rec) = 0;
};
class IOnLineMessageFilter {
public:
    virtual ~IOnLineMessageFilter() = default;
    virtual bool IsCategoryEnabled(const MESSAGE_AREA_RECORD& rec, int market) = 0;
};

// One stored message on a page of the full message window.
struct MessageData {
    std::string Lines[4];
    int32_t lMessageTime = 0;
    int32_t lSequenceLow = 0;
    int32_t lSequenceHigh = 0;
    int32_t nFullAtLine = -1;  // the line at which the page became full, else -1
    int16_t nLineCount = 0;
};
// Pages of ReadLDBMessages.
inline constexpr int kMsgPagePrevious = 1;
inline constexpr int kMsgPageNext = 2;
inline constexpr int kMsgPageFirst = 3;
inline constexpr int kMsgPageLast = 4;


// Stop-loss book key of the order rows (8069 / 22067), 72 bytes.
struct ldb_order_key_stoploss {
    char cInstrumentName[7];
    char cSymbol[11];
    char cSeries[3];
    char cFiller1[3];
    int32_t lExpiryDate;
    int32_t lStrikePrice;
    char cOptionType[3];
    char cFiller2;
    int16_t iCALevel;
    int16_t iBookType;
    int16_t iLatestStatus;
    char cFiller3[2];
    int32_t lPrice;
    int32_t lLastModified;
    char cFiller4[4];
    double dOrderNumber;
    int16_t iAuxKeyField;
    char cFiller5[6];
};
static_assert(sizeof(ldb_order_key_stoploss) == 72);
static_assert(offsetof(ldb_order_key_stoploss, iCALevel) == 36);
static_assert(offsetof(ldb_order_key_stoploss, lPrice) == 44);
static_assert(offsetof(ldb_order_key_stoploss, dOrderNumber) == 56);
static_assert(offsetof(ldb_order_key_stoploss, iAuxKeyField) == 64);

// Single-row key of market 0's order rows (8071), 48 bytes as the caller passes it.
struct ldb_order_key_cm {
    uint8_t Value[48];
};

// Account and participant key of the order rows (8074), 26 bytes.
struct ldb_order_key_account {
    int16_t iLatestStatus;
    char cAccountNumber[11];
    char cParticipant[13];
};
static_assert(sizeof(ldb_order_key_account) == 26);

// Kind, status and fill number (8076).
struct ldb_order_key_latest_trade {
    int16_t iLatestStatus;
    int16_t iOrderTradeStatus;
    int32_t lFillNumber;
};
static_assert(sizeof(ldb_order_key_latest_trade) == 8);

// Key of the previous-trades pages (8067 / 22065): the trade key.
using ldb_order_key_prevtrade = ldb_order_key_trade;

// Spread row key (10089): order number, row kind, a component callers pass as 0.
struct ldb_spd_order_key {
    double dOrderNumber;
    int16_t iLatestStatus;
    char cFiller[2];
    int32_t lZero;
};
static_assert(sizeof(ldb_spd_order_key) == 16);

// The outstanding-orders model of a market (order rows and auction rows): the call-backs the
// page walks, totals and contract jump ask for every row they read.
class IOSOrdersModel {
public:
    virtual ~IOSOrdersModel() = default;
    virtual int MatchOrderRowByType(const ldb_order_key_contract& /*filter*/, const ldb_order_info& /*row*/,
                                    int /*side*/, int* /*stop*/, int /*action*/) { return 0; }
    virtual int MatchOrderRowByType(const ldb_order_key_contract& /*filter*/, const ldb_auction_order_info& /*row*/,
                                    int /*side*/, int* /*stop*/, int /*action*/) { return 0; }
    virtual void AddRecordData(const ldb_order_info& /*row*/, int /*side*/, void* /*displayRows*/) {}
    virtual void AddRecordData(const ldb_auction_order_info& /*row*/, int /*side*/, void* /*displayRows*/) {}
    virtual int MatchOrderRowToContract(const ldb_order_key_contract& /*filter*/, const ldb_order_info& /*row*/,
                                        int* /*stop*/) { return 0; }
    virtual int MatchOrderRowToContract(const ldb_order_key_contract& /*filter*/,
                                        const ldb_auction_order_info& /*row*/, int* /*stop*/) { return 0; }
    // Non-zero: the contract jump skips the row.
    virtual int IsOrderRowFilteredOut(const ldb_order_key_contract& /*filter*/, const ldb_auction_order_info& /*row*/,
                                      const char* /*optionType3*/) { return 1; }
    virtual int IsOrderRowFilteredOut(const ldb_order_key_contract& /*filter*/, const ldb_order_info& /*row*/,
                                      const char* /*optionType3*/) { return 1; }
};

// Contract text of the contract jump, 94 bytes.
struct OS_CONTRACT_TEXT {
    char cPrefix[4];
    char cMark;
    char cPad;
    char cInstrumentName[7];
    char cSymbol[11];
    char cSeries[3];
    char cExpiryText[12];
    char cStrikeText[11];
    char cOptionType[3];
    char cCALevelText[41];
};
static_assert(sizeof(OS_CONTRACT_TEXT) == 94);

// The contract jump's request, passed by value.
struct OS_JUMP_REQUEST {
    int32_t nDirection;  // 1 first contract, 2 previous, 3 next
    ldb_order_key_contract filter;
    OS_CONTRACT_TEXT* pContractText;
    int32_t nBookTypeSelector;
    int32_t* pMessageId;
    IOSOrdersModel* pModel;
};

// The previous-trades inquiry model (page walk of key 8067 / 22065).
class IPrevTradeModel {
public:
    virtual ~IPrevTradeModel() = default;
    // The walk's key value, kept up to date by the model.
    virtual ldb_order_key_prevtrade& KeyValue() = 0;
    // Rows taken so far; the walk runs while it is below 4.
    virtual int16_t RowCount() const = 0;
    // Set: page mode 5 reads forward.
    virtual bool Mode5Forward() const = 0;
    // Answers: 1 stop, 3 restart from the key value, anything else go on.
    virtual int OnRow(const ldb_order_info& row, int mode, int zero) = 0;
    virtual int OnRow(const ldb_auction_order_info& row, int mode, int zero) = 0;
    virtual int OnEnd(int mode, bool auction) = 0;
};

// The activity log's object (walk of key 8066).
class IActivityLogHelper {
public:
    virtual ~IActivityLogHelper() = default;
    // 1 take the row, 2 stop, anything else skip it.
    virtual int TakeRow(ldb_order_key_activity key, ldb_order_info row) = 0;
    int32_t m_nRowsTaken = 0;
    int32_t m_nPosition = 0;
};

// The second form of the account and participant listing: the rows of a contract.
struct ORDER_CONTRACT_REQUEST {
    ldb_order_key_stoploss key;
    std::string strAccount;
    std::string strParticipant;
    std::map<double, double>* pMap;
};
// ---- end market information, message area, listings, spread and auction rows ----

// The second form of the capital-market picture's read.
struct CM_MARKET_QUERY {
    int32_t lToken;
    ldb_cmmarket_info* pOut;
    int16_t nIndex;
};

// Key 12022 of the give-up rows: order number, fill number and the flag character ('N').
struct ldb_gvup_key {
    double dOrderNumber;
    int32_t lFillNumber;
    char cFlag;
    char cPad[3];
};
static_assert(sizeof(ldb_gvup_key) == 16);

// The offline print's selection: confirmation, modification, cancellation, rejection (nonzero
// selected).
struct PRINT_SELECTION {
    int32_t lFlags[4];
};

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
    // The two open-order lists: -2 rows found (GetMultipleOrdInfo), 8 none or walk ended; -3
    // lock refused (nothing listed).
    virtual int GetMultipleOrdInfo(ldb_order_key_g key, int unused, std::vector<ldb_order_info>& rows,
                                   int16_t index) = 0;
    virtual int GetMultipleOrderTradeStatus(std::vector<ldb_order_info>& rows, int16_t index) = 0;
    virtual int ReadOrderTradeIndexA(ldb_order_key_a key, ldb_order_info* row, int16_t index) = 0;
    virtual int RewriteOrderTradeIndexA(ldb_order_key_a key, const ldb_order_info* row, int16_t index) = 0;
    // The latest-state rule as one transaction: the latest row of next's order number is
    // rewritten with row kind 0 and next is added, both or neither. 0; -2 when the order has no
    // latest row (nothing is stored); -4 when the lock or a store fails (nothing is stored).
    virtual int RecordNewOrderState(const ldb_order_info* next, int16_t index) = 0;
    // Every row of one order (order, trade and refusal rows, whatever their latest flag), in key
    // order: 0; -2 none; -3 lock refused.
    virtual int ReadOrderHistory(double orderNumber, std::vector<ldb_order_info>& rows, int16_t index) = 0;
    // security master
    virtual int GetSecurityByToken(int32_t token, ldb_security_info* rec) = 0;
    virtual int GetContractInfo(int32_t token, ldb_security_info* rec) = 0;
    virtual int GetSecInfo(int32_t token, ldb_security_info* rec) = 0;
    virtual int GetSecInfobLock(int32_t token, ldb_security_info* rec, int lock) = 0;
    // The stamp of the stored securities, as the calling thread's common database sees it: it
    // moves after every write of them ends; 0 while one is open or unknown (keep nothing read then).
    virtual uint64_t SecurityRowsStamp() = 0;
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
    // ---- market information, message area, listings, spread and auction rows ----
    // market information and depth
    virtual int GetMarketInfoByToken(int32_t token, ldb_market_info* rec) = 0;
    virtual int GetMarketInfo(int32_t token, ldb_market_info* rec) = 0;
    virtual int GetMarketInfoValue(int32_t token, int32_t* price) = 0;
    virtual int GetMBOInfo(int32_t token, int32_t marketAuction, ldb_market_info* rec) = 0;
    virtual int GetMBPInfoFO(int32_t token, int32_t marketAuction, uint8_t* answer) = 0;
    virtual int GetMBPInfoCM(int32_t token, int32_t marketAuction, uint8_t* answer) = 0;
    virtual int ListMarketInfo(LdbMarketInfoList& out, const LdbMarketKeyList& keys, int listFlag) = 0;
    virtual int GetAssetTokenWithLTP(int32_t token, ldb_market_info* out) = 0;
    virtual int GetCCILMBPInfo(int32_t assetToken, uint8_t* answer) = 0;
    // stores of the broadcasts' market pictures
    virtual int IsSecurityValid(int32_t token) = 0;
    virtual int IsSecurityValid(int32_t token, int mode) = 0;
    virtual int UpdateMktInfo(int32_t token, int32_t marketAuction, const ldb_market_info* rec, int ownLock) = 0;
    virtual int UpdateMktInfoOnMBOUpdt(int32_t token, int32_t marketAuction, const ldb_market_info* rec) = 0;
    virtual int UpdateMktInfoAuctionStatus(int32_t token, int32_t marketAuction, const uint8_t* msg,
                                           size_t msgLen) = 0;
    virtual int UpdateSecurityInfo(int32_t token, int16_t marketType, int16_t value) = 0;
    virtual int UpdateSpdMktInfo(int32_t token1, int32_t token2, const ldb_spdmarket_info* rec) = 0;
    virtual int WriteBidAskPriceFromCCILMBP(ldb_asset_info rec) = 0;
    virtual int UpdateCCILMktInfo(int32_t token, const ldb_ccilmarket_info* rec) = 0;
    // message area
    virtual int AddMessageRecord(const MESSAGE_AREA_RECORD* rec, int16_t market) = 0;
    virtual int AppendMessageRecord(const MESSAGE_AREA_RECORD* rec, int16_t market, int ownTransaction) = 0;
    virtual int AnyNewMessage(int32_t messageTime, int16_t market) = 0;
    virtual int AnyNewMessage(int32_t sequenceLow, int32_t sequenceHigh, int16_t market) = 0;
    virtual int GetAllFilteredMsgLines(std::vector<std::string>& lines, int16_t market) = 0;
    virtual int GetLastMessageLines(std::vector<std::string>& refused, std::vector<std::string>& accepted,
                                    int maxLines, int16_t market) = 0;
    // One page of stored messages from the time or the sequence number given, by mode: the lines
    // placed (0 when the start is not found or the lock is refused); *endFlag for mode 1.
    virtual int ReadLDBMessages(int32_t logTime, int pageSize, std::vector<MessageData>& page, int* endFlag,
                                int32_t sequenceLow, int32_t sequenceHigh, int mode, int16_t market) = 0;
    // 0 when a message of that log time (decimal text) is stored, else the engine or lock status.
    virtual int IsMsgRecordPresent(const char* logTime, int16_t market, int lockFlag) = 0;
    // The same, always locked; -2 when the lock is refused.
    virtual int IsMsgTimePresent(const char* logTime, int16_t market) = 0;
    // Categories of the market's stored messages from code on, each once, numbered after the map's
    // entries; -1 when nothing can be read.
    virtual int ReadMsgCategories(std::map<std::string, int>& numbers, int16_t code, int16_t market,
                                  std::vector<std::string>& categories) = 0;
    // Empties the message files of the market in one transaction: 0, -2 when the locks are refused.
    virtual int InitializeMessageFiles(int16_t market) = 0;
    // message sequence numbers and times
    virtual int GetLastSeqNo(uint8_t* seq, int16_t stream, int16_t index) = 0;
    virtual int GetLastSeqNoForDwnloadReq(uint8_t* seq, int16_t index) = 0;
    virtual int GetLastMessageSeqNo(uint8_t* seq, int16_t index) = 0;
    virtual int GetLastIntSeqNo(uint8_t* seq, int16_t index) = 0;
    virtual int GetLastMessageTime(int32_t* time, int16_t index) = 0;
    virtual int GetFirstMessageTime(int32_t* time, int16_t index) = 0;
    // outstanding-order pages and totals
    virtual int GetAllFOLDBOORecords(int action, const ldb_order_key_contract* filter, void* displayRows,
                                     int pageSize, int side, IOSOrdersModel* model, ldb_order_info* firstRows,
                                     ldb_order_info* lastRows, int selector, int ignored,
                                     const int32_t* sideFlags) = 0;
    virtual int GetAllCMLDBOORecords(int action, const ldb_order_key_contract* filter, void* displayRows,
                                     int pageSize, int side, IOSOrdersModel* model,
                                     ldb_auction_order_info* firstRows, ldb_auction_order_info* lastRows,
                                     int selector, int ignored, const int32_t* sideFlags) = 0;
    virtual int GetFOOOTotals(const ldb_order_key_contract* filter, double* totals, int selector,
                              IOSOrdersModel* model) = 0;
    virtual int GetCMOOTotals(const ldb_order_key_contract* filter, double* totals, int selector,
                              IOSOrdersModel* model) = 0;
    virtual void FillIndexForStopLossBookFO(ldb_order_key_stoploss* key, const ldb_order_key_contract* filter) = 0;
    virtual int GetNewSecurityCMAuction(OS_JUMP_REQUEST request) = 0;
    virtual int GetFOLDBOORecords(int action, const ldb_order_key_contract* key, ldb_order_info* row) = 0;
    virtual int GetFOLDBOORecords(int action, const ldb_order_key_stoploss* key, ldb_order_info* row) = 0;
    virtual int GetCMLDBOORecords(int action, const ldb_order_key_cm* key, ldb_order_info* row) = 0;
    // order and trade listings
    virtual int GetDisplayRecordsForOutOrdVList(std::vector<ldb_order_info>& rows) = 0;
    virtual int GetDisplayRecordsForPrvTrdVList(std::vector<ldb_order_info>& rows) = 0;
    virtual int GetAllTradesData(std::vector<ldb_order_info>& rows) = 0;
    virtual int GetAllLatestTrdes(ldb_order_key_latest_trade start, std::vector<ldb_order_info>& rows,
                                  int16_t index) = 0;
    virtual int GetAllTradesOfContract(const ldb_order_key_g* key, std::vector<ldb_order_info>& rows) = 0;
    virtual int GetAllRowsFromFillNo(const ldb_order_key_fill* key, std::vector<ldb_order_info>& rows,
                                     int16_t index) = 0;
    virtual int FillModifiedTradeAccounts(std::vector<ldb_order_info>& rows) = 0;
    // The trade rows of one trade number (key 8070 from {trade number, 2, 0}) of the market's
    // individual database: the first into row (0; else LDB_ABSENT, LDB_LOCKFAIL), or every one
    // appended to rows (0 when any was read; LDB_ABSENT none; LDB_LOCKFAIL lock refused).
    virtual int ReadTradeRowByTradeNo(const ldb_order_key_fill* key, ldb_order_info* row, int16_t index) = 0;
    virtual int ReadTradeRowsByTradeNo(const ldb_order_key_fill* key, std::vector<ldb_order_info>& rows,
                                       int16_t index) = 0;
    // 0 numbers added; -2 none; -3 lock refused.
    virtual int GetAllOrderNumbers(std::vector<double>& numbers, int selector, int16_t index) = 0;
    virtual int GetAllAuctionOrderNumbers(std::vector<double>& numbers, int selector, int16_t index) = 0;
    virtual int GetDisplayRecordsFromDB(int mode, ldb_order_info* row, IPrevTradeModel* model, int16_t index) = 0;
    virtual int GetDisplayRecordsFromDB(int mode, ldb_auction_order_info* row, IPrevTradeModel* model,
                                        int16_t index) = 0;
    virtual int GetActivityRecord(ldb_order_key_activity key, int forward, int16_t index,
                                  IActivityLogHelper* helper) = 0;
    virtual int GetOSInd(double orderNumber, const uint8_t* rest16, char* modText, char* cxlText, int ignored,
                         char* rejText, int16_t index) = 0;
    virtual int GetOrderNoFormAccCPCode(ldb_order_key_account key, std::map<double, double>& numbers) = 0;
    virtual int GetOrderNoFormAccCPCode(ORDER_CONTRACT_REQUEST request, std::map<double, double>& numbers) = 0;
    // spread, auction and buy-back rows
    virtual int AddSpdOrderTradeRecord(const ldb_spd_order_info* row, int16_t index) = 0;
    virtual int AddSpdOrdTrdLDB(const ldb_spd_order_info* row, int16_t index, int ownLock) = 0;
    virtual int GetOrderInfo_SPD(ldb_spd_order_key key, ldb_spd_order_info* row, int16_t index) = 0;
    virtual int AddAuctionOrderTradeRecord(const ldb_auction_order_info* row, int16_t index) = 0;
    virtual int AddAuctionOrdConOutLDB(const ldb_auction_order_info* row, int16_t index, int ownLock) = 0;
    virtual int AddAuctionOrderInfoLDB(int16_t index, int unused1, int unused2,
                                       const ldb_auction_order_info* row) = 0;
    virtual int GetAuctionOrderTradeInfo(LdbAuctionOrderList& rows, int16_t index) = 0;
    // The auction row of exactly this (order number, row kind, activity time, fill number).
    virtual int ReadAuctionOrderTradeIndexA(ldb_order_key_a key, ldb_auction_order_info* row, int16_t index) = 0;
    // The same rule for auction rows (by key 22063) and spread rows (by key 10089).
    virtual int RecordNewAuctionOrderState(const ldb_auction_order_info* next, int16_t index) = 0;
    virtual int RecordNewSpreadOrderState(const ldb_spd_order_info* next, int16_t index) = 0;
    // Every row of one auction or spread order, as ReadOrderHistory.
    virtual int ReadAuctionOrderHistory(double orderNumber, std::vector<ldb_auction_order_info>& rows,
                                        int16_t index) = 0;
    virtual int ReadSpreadOrderHistory(double orderNumber, std::vector<ldb_spd_order_info>& rows, int16_t index) = 0;
    virtual int GetAllAuctionData(std::vector<ldb_auction_order_info>& rows) = 0;
    virtual int GetAllBuyBackRecs(std::vector<ldb_buyback_info>& records) = 0;
    // ---- end market information, message area, listings, spread and auction rows ----
    // ---- database life cycle, temporary orders, sequence numbers and order defaults ----
    // Empties the day's files of an individual database; the caller holds a transaction with
    // every individual record type write-locked. 0.
    virtual int InitializeAtLogon(int16_t index) = 0;
    // Empties a whole individual database under all its write locks: the lock flag when they
    // were refused, else the flag of freeing them.
    virtual int InitializeIdvDb(int16_t index) = 0;
    // Empties one file (action 1) under all individual locks (lockAll) or the lock of rectype
    // (>= 0): the commit flag, or the refused lock's flag; -1 for action 2.
    virtual int InitializeIdvFile(int fileNo, int action, int16_t index, int lockAll, int rectype) = 0;
    // The watch information (files 6 and 40): 0, or -2 when the locks were refused.
    virtual int InitializeWatchInfoFiles(int16_t index) = 0;
    // Common database: the index data (1 done, 0 failed); the report records (the lock flag,
    // else the flag of freeing); files 9/34, 11/35/36, 13/50, 20/66 (0, or -2 locks refused).
    virtual int InitializeIndexData() = 0;
    virtual int InitializeRptLDB() = 0;
    virtual int InitializeCommonFile9() = 0;
    virtual int InitializeCommonFile11() = 0;
    virtual int InitializeCommonFile13() = 0;
    virtual int InitializeCommonFile20() = 0;
    // The logon's decision on the stored individual data: 1 when the trading day changed (the
    // day's files are emptied and a new status record is made), 0 when it is the same day. The
    // first market to log on empties the common database's day files.
    virtual int Batch1EndTime(int32_t storedStamp, int32_t currentEndTime, int16_t index) = 0;
    // The status record's trading-day stamp into out->lStamp: 0; -2 no record; -3 lock refused.
    virtual int GetStatusRecordTime(ldb_user_status_info* out, int16_t index) = 0;
    // 0 when the stored record's stamp was rewritten (and its re-initialise word cleared); -2
    // when a record holding only the stamp had to be made, or the lock was refused.
    virtual int StoreLdbDownloadStatus(int32_t time, int16_t index) = 0;
    // A write batch on the calling thread's database of index: every record type write-locked in
    // one transaction that the writers called until EndWriteBatch join; their commits wait for
    // its end and a write that fails in it takes the whole batch back. 0 when begun.
    virtual int BeginWriteBatch(int16_t index) = 0;
    // 0 when the batch is committed; -4 when it was taken back (a write in it failed, or the
    // commit did) or none was open.
    virtual int EndWriteBatch(int16_t index) = 0;
    // A commit group on the calling thread's database of index: every record type write-locked
    // (as for a batch) and one transaction that the writers called until EndCommitGroup join;
    // each of their writes keeps or takes back its own rows as it would alone, and only their
    // commit waits for the group's end (one sync for all of them). 0 when begun.
    virtual int BeginCommitGroup(int16_t index) = 0;
    // 0 when committed; 1 when a write of the group is still open (asked from inside it: the
    // group stays open); -4 when none was open or the commit failed (nothing of it stays).
    virtual int EndCommitGroup(int16_t index) = 0;
    virtual bool InCommitGroup(int16_t index) = 0;
    // The status character and stamp of rec into the stored record: 0, or -2.
    virtual int UpdateUserStatus(ldb_user_status_info rec, int16_t index) = 0;
    virtual int SetReinitialiseIndicator(int16_t value, int16_t index) = 0;
    // The password is kept as a salted digest, never as its text: ReadUserPassword gives the
    // stored check value as a hexadecimal text (empty when none is set); CheckUserPassword
    // compares a typed password with it (0 matches, 1 does not, -2 no record or no password).
    virtual int ReadUserPassword(std::string& out, int16_t index) = 0;
    virtual int UpdateUserPassword(const char* password, int16_t index) = 0;
    virtual int CheckUserPassword(const char* password, int16_t index) = 0;
    // Copies the file sets back from the backup folder (client master, the user's portfolios,
    // short descriptions and order defaults); a backup file is deleted only once its copy is
    // complete. 1.
    virtual int RestoreOldClientMasterFromFile(int16_t market) = 0;
    virtual int RestoreOldPortfFromFile(int16_t market) = 0;
    virtual int RestoreOldSDFromFile(int16_t market) = 0;
    virtual int RestoreOldOEDFromFile(int16_t market) = 0;
    // Bulk writers of a rebuild: every record in one transaction, all or none; the flag of the
    // commit, of the refused lock or of the failed store.
    virtual int RestoreClients(const std::vector<ldb_client_info>& records) = 0;
    virtual int RestoreDebClients(const std::vector<ldb_debarredcli_info>& records) = 0;
    virtual int RestoreOrderDefaults(ldb_orderdefaults_info rec, int16_t index) = 0;
    virtual int RestoreShortDescriptors(const std::vector<ldb_shortdescriptor_info>& records, int16_t index) = 0;
    // The sequence record (10021): 0, -2 write failed, -3 lock refused; with lockFlag the
    // caller's transaction (lockFlag 0) or an exclusive lock of its own.
    virtual int SetIntSeq(int32_t first, int32_t second, int16_t index) = 0;
    virtual int SetIntSeq(int32_t first, int32_t second, int16_t index, int lockFlag) = 0;
    virtual void WriteErrorLinesToLog() = 0;
    // Empties the whole common database and writes its marker record (mode 1; mode 2 opens the
    // common database first).
    virtual void ReinitialiseCommonDB(int mode, int16_t market) = 0;
    // The common database's marker record set to 1: 0, -2 none, -3 lock refused.
    virtual int MarkCommonDBRestored() = 0;
    // Temporary orders (10009): a complete copy of the order and trade rows.
    virtual int InitializeTmpOrdInfo(int16_t index) = 0;
    virtual int UpdateTmpOrdInfo(int16_t index) = 0;
    // The unique sequence number of the order requests (10026): LDB_ABSENT only when none is
    // stored; a failed read is LDB_READFAIL, never "none", so numbers cannot restart low.
    virtual int GetUniqueSeqNo(int32_t* out, int16_t index) = 0;
    virtual int StoreUniqueSeqNo(int32_t sequence, int16_t index) = 0;
    virtual int RestoreUniqueSeqNo(const ldb_uniqueseq_info* rec, int16_t index) = 0;
    // The value at offset 8 of a token's open-interest record (made when absent); the status is
    // also stored in *status.
    virtual int UpdateOpenInterestValue(int32_t token, const ldb_openinterest_info* source, int16_t* status) = 0;
    // ---- end database life cycle, temporary orders, sequence numbers and order defaults ----
    // ---- clients, debarred clients and SUOQL ----
    // Results: -5 present, -2 absent, -3 lock refused.
    virtual int SearchClientDB(CLIENT_SEARCH criteria) = 0;
    virtual int ModifyClientDB(ldb_client_info rec) = 0;
    virtual int GetClientRecord(ldb_client_info rec) = 0;
    // The client whose account is exactly account (up to 10 characters), of the member of
    // market's session, by the master's (account, member) key: 0 with *out filled; -2 absent;
    // -3 lock refused.
    virtual int ReadClientOfAccount(const std::string& account, int16_t market, ldb_client_info* out) = 0;
    virtual int ReadClientInfo(CLIENT_MEMBER_QUERY query) = 0;
    virtual int ReadAllClientInfo(std::vector<ldb_client_info>& out) = 0;
    virtual int ReadMultipleClient(std::vector<ldb_client_info>& out) = 0;
    virtual int SearchDebarredClientDB(DEBARRED_SEARCH criteria) = 0;
    virtual int ModifyDebarredClientDB(ldb_debarredcli_info rec) = 0;
    virtual int SearchDebarredClientDBModOp(DEBARRED_CHANGE change) = 0;
    virtual int GetDebarredClient(ldb_client_key key) = 0;
    virtual int SearchDebarredClientOnAccount(const char* account, const char* memberId, ldb_debarredcli_info* out) = 0;
    virtual int IsDebarredCliDBEmpty() = 0;
    virtual int ReadSUOQLFirstRecord(ldb_suoql_info* out, int16_t index) = 0;
    virtual int ReadSUOQLRecordEQ(const char* symbol, ldb_suoql_info* out, int16_t index) = 0;
    virtual int ReadSUOQLRecordGT(const char* symbol, ldb_suoql_info* out, int16_t index) = 0;
    virtual int RewriteSUOQLLDB(int16_t index, const char* symbol, const ldb_suoql_info* rec) = 0;
    // msg/length: the host's SUOQL message as its answer handler passes it.
    virtual int UpdateSUOQLFromMessage(const uint8_t* msg, size_t length, int16_t index) = 0;
    virtual int UpdateSUOQLLDBOnResponse(const ldb_suoql_info* rec, const char* symbol, const uint8_t* answer,
                                         size_t length, int16_t index) = 0;
    // ---- end clients, debarred clients and SUOQL ----
    // ---- order and trade store, spread and auction store ----
    // Order and trade rows (10008): results 0, -2 absent, -3 lock refused unless said otherwise.
    // With lockFlag 0 the caller holds the lock: nothing is locked or freed.
    virtual int ReadOrderTradeIndexB(const ldb_order_key_a* key, ldb_order_info* row, int16_t index,
                                     int lockFlag) = 0;
    // 0; 1 when absent; -3. The row is written only when found.
    virtual int ReadOrderTradeIndexL(int16_t index, ldb_order_key_l key, ldb_order_info* row) = 0;
    virtual int ReadOrderTradeIndexFillNo(const ldb_order_key_fill* key, ldb_order_info* row, int16_t index) = 0;
    // Key G without a lock (the caller holds it or accepts an unlocked read); the next row from
    // this thread's position in key G.
    virtual int ReadOrderTradeIndexG(const ldb_order_key_g* key, ldb_order_info* row, int16_t index) = 0;
    virtual int ReadOrderTradeNxtIndexG(const void* ignored, ldb_order_info* row, int16_t index) = 0;
    // The trade key paged per thread: the row strictly after (before) the value, then the next
    // (previous) row from where this thread's last call left the key. 0, or -2 (also when the
    // lock is refused).
    virtual int GetTradeGT(const ldb_order_key_trade* key, ldb_order_info* row, int16_t index) = 0;
    virtual int GetTradeLT(const ldb_order_key_trade* key, ldb_order_info* row, int16_t index) = 0;
    virtual int GetTradeNext(const void* ignored, ldb_order_info* row, int16_t index) = 0;
    virtual int GetTradePrev(const void* ignored, ldb_order_info* row, int16_t index) = 0;
    // The row of key A or the one before it: 0, -2, or 1 when the lock is refused.
    virtual int ReadTrdInfoLE(ldb_order_key_a key, ldb_order_info* row, int16_t index) = 0;
    // Back from key A to the row of its order number, row kind and fill number: 0 matched, -2
    // nothing at or before the key, 1 when the walk ran out.
    virtual int ReadTradeIndexB(int16_t index, ldb_order_key_a key, ldb_order_info* row) = 0;
    // The first row of a fill (or of the next fill) and its counter-row (*found 1).
    virtual int ReadTrdIdxFillNo(int16_t index, int32_t fillNumber, ldb_order_info* first, ldb_order_info* second,
                                 int* found) = 0;
    // The open orders from key A onwards, each a new row carrying its order number and state.
    virtual int ReadOrderTradeIndexForRTO(const ldb_order_key_a* key, LdbOrderList& rows, int16_t index) = 0;
    // The trades of a row kind and pro/client indicator (of one account unless it is empty),
    // market 1; the flag of freeing the lock, or of the refused lock.
    virtual int GetTradesData(ldb_order_key_proclient key, std::vector<ldb_order_info>& rows) = 0;
    // Adds up the trades that totals counts, from key G to the end of the key; the flag of
    // freeing the lock, or of the refused lock.
    virtual int GetTotalRecordsFromDB(const ldb_order_key_g* key, ldb_order_info* row, ITradeTotals* totals,
                                      int16_t index) = 0;
    // The trades that totals counts, as GetTotalRecordsFromDB adds them up, kept in kept: the first
    // call counts from key G, later ones read again only the rows the store wrote since (the order
    // rows, or the auction rows with auction). The flag of freeing the lock, or of the refused lock.
    virtual int KeepTotalRecordsFromDB(const ldb_order_key_g* key, ITradeTotals* totals, KEPT_TRADE_TOTALS* kept,
                                       bool auction, int16_t index) = 0;
    // Rewrites of a whole row: 0, -4 (RewriteOrdTrdLDB: the flag of a refused lock;
    // RewriteOrderInfoLDB: 1 for any failure). Without ownTransaction the caller's current row
    // is overwritten under the caller's lock and transaction.
    virtual int RewriteOrdTrdLDB_Ptr_sIndexB(const ldb_order_key_a* key, const ldb_order_info* row, int16_t index,
                                             int ownTransaction) = 0;
    virtual int RewriteOrdTrdLDB(ldb_order_key_a key, const ldb_order_info* row, int16_t index) = 0;
    virtual int RewriteOrdTrdLDB(ldb_order_key_a key, const ldb_order_info* row, int16_t index,
                                 int ownTransaction) = 0;
    virtual int RewriteOrderInfoLDB(int16_t index, ldb_order_key_l key, const ldb_order_info* row) = 0;
    // The price of an order row (unchanged for codes 2042 and 2072): 0, -2.
    virtual int UpdateLDBIndexBRec(const ldb_order_key_a* key, int transactionCode, int32_t price,
                                   int16_t index) = 0;
    // A triggered stop-loss order rewritten, or deleted: the last engine flag.
    virtual int UpdateOnStopNotfnLDB(STOP_NOTIFICATION notice) = 0;
    // Every open order of market 1 cancelled after the close ("OC" rows): the commit's flag.
    virtual int UpdateOrderLDBForPostClose(POST_CLOSE_NOTICE notice) = 0;
    // New participants of a trade ("TM" rows for each side held): 0, -2 not found, -3.
    virtual int ReadTrdInfoOnPcptMod(int16_t index, int32_t fillNumber, int16_t latestStatus, int32_t activityTime,
                                     const char* buyParticipant, const char* sellParticipant) = 0;
    // Both sides of a fill that are the user's exchange their participants; *status 3 when a
    // second side was found.
    virtual int UpdateTrdIdxFillNoLastTrdStatus(int32_t fillNumber, int16_t* status, ldb_order_info* row,
                                                int16_t index) = 0;
    virtual int UpdateTrdIdxFillNoPair(int32_t fillNumber, int16_t* status, ldb_order_info* row, int16_t index) = 0;
    // The next row of the contract of row, after a key G read of this thread: 0, -2 at the end.
    virtual int ReadOrderTrade(ldb_order_info* row, int16_t index) = 0;
    // Auction rows (10022): the same operations on 296-byte rows.
    virtual int ReadAuctionOrderTradeByKeyA(ldb_order_key_a key, ldb_auction_order_info* row, int16_t index) = 0;
    virtual int ReadAuctionOrderTradeIndexB(const ldb_order_key_a* key, ldb_auction_order_info* row, int16_t index,
                                            int lockFlag) = 0;
    virtual int ReadAuctionOrderTradeIndexL(int16_t index, ldb_order_key_l key, ldb_auction_order_info* row) = 0;
    virtual int ReadOrderTradeIndexG(const ldb_order_key_g* key, ldb_auction_order_info* row, int16_t index) = 0;
    virtual int GetTradeGT(const ldb_order_key_trade* key, ldb_auction_order_info* row, int16_t index) = 0;
    virtual int GetTradeLT(const ldb_order_key_trade* key, ldb_auction_order_info* row, int16_t index) = 0;
    virtual int GetTradeNext(const void* ignored, ldb_auction_order_info* row, int16_t index) = 0;
    virtual int GetTradePrev(const void* ignored, ldb_auction_order_info* row, int16_t index) = 0;
    virtual int ReadAuctionTrdInfoLE(ldb_order_key_a key, ldb_auction_order_info* row, int16_t index) = 0;
    // The walk back stops at the first row with the key's fill number, of whatever order.
    virtual int ReadAuctionTradeIndexB(int16_t index, ldb_order_key_a key, ldb_auction_order_info* row) = 0;
    virtual int ReadTrdIdxFillNoAuction(int16_t index, int32_t fillNumber, ldb_auction_order_info* first,
                                        ldb_auction_order_info* second, int* found) = 0;
    virtual int GetTotalRecordsFromDB(const ldb_order_key_g* key, ldb_auction_order_info* row, ITradeTotals* totals,
                                      int16_t index) = 0;
    virtual int RewriteAuctionOrdTrdLDB(const ldb_order_key_a* key, const ldb_auction_order_info* row,
                                        int16_t index) = 0;
    virtual int RewriteAuctionOrdTrdLDB(const ldb_order_key_a* key, const ldb_auction_order_info* row, int16_t index,
                                        int ownTransaction) = 0;
    virtual int RewriteAuctionOrderInfoLDB(int16_t index, ldb_order_key_l key,
                                           const ldb_auction_order_info* row) = 0;
    virtual int ReadOrderTrade(ldb_auction_order_info* row, int16_t index) = 0;
    // Spread rows (10010), by the order-number key (10089).
    virtual int ReadSpdOrderTradeIndexA(const ldb_spd_order_key* key, ldb_spd_order_info* row, int16_t index) = 0;
    virtual int ReadSpdOrderTradeIndexB(const ldb_spd_order_key* key, ldb_spd_order_info* row, int16_t index,
                                        int lockFlag) = 0;
    virtual int ReadSpdOrderTradeIndexForRTO(const ldb_spd_order_key* key, LdbSpreadOrderList& rows,
                                             int16_t index) = 0;
    // 0; -3 lock refused; -4 find or write failed (nothing written).
    virtual int RewriteSpdOrderTradeIndexA(const ldb_spd_order_key* key, const ldb_spd_order_info* row,
                                           int16_t index) = 0;
    virtual int RewriteSpdOrdTrdLDB(const ldb_spd_order_key* key, const ldb_spd_order_info* row, int16_t index,
                                    int ownTransaction) = 0;
    // Every spread row of market 1 in stored order: 0, -2 none or lock refused.
    virtual int GetSpreadInfo(LdbSpreadOrderList& rows) = 0;
    // The outstanding spread orders of market 1 (order type 1, current, not in state 4 to 6).
    virtual int GetSpdDisplayRecordsForOutOrdVList(std::vector<ldb_spd_order_info>& rows) = 0;
    // The rows of a leg pair in states 1 to 5: 0, -2 none (also when the lock is refused).
    virtual int GetSpdActivityLog(ldb_spd_key_legpair key, LdbSpreadOrderList& rows) = 0;
    // The outstanding spread orders of a leg pair, of a client selection and a leg-2 side: the
    // engine flag that ended the walk; -3 lock refused.
    virtual int LDBReadSpdOrd(ldb_spd_key_status key, std::vector<ldb_spd_order_info>& rows,
                              const SPD_CLIENT_FILTER* filter, int16_t index, int side) = 0;
    // The trades of a multi-leg order by leg, with the legs' totals handed to status: 0 when a
    // trade was found, else -2.
    virtual int GetSpdTradeData(std::vector<LEG_TRD>& legs, const ldb_spd_order_info* order, ldb_order_key_a key,
                                IMultiLegOrderStatus* status, int16_t index) = 0;
    // ---- end order and trade store, spread and auction store ----
    // ---- clients, portfolios, positions, limits, maintenance and further master reads ----
    // Results 0, -2 absent, -3 lock refused unless said otherwise.
    // The market-information record of a book (10001, key 1046).
    virtual int GetMarketInfoRecord(ldb_market_info_idx_mkttkbkau key, ldb_market_info* out) = 0;
    // The value of an index (10011 by token) into out->lIndexValues[0].
    virtual int GetIndexValueByToken(int32_t token, ldb_index_info* out) = 0;
    // A token's market snapshot of a book (individual 10006); the further number counts only for
    // book types 5 and 7.
    virtual int GetTokenMarketRecord(int32_t token, int16_t bookType, int32_t further, ldb_watch_info* out,
                                     int16_t index) = 0;
    // The spread book of a leg pair (10013).
    virtual int GetSpdMarketInfo(int32_t token1, int32_t token2, ldb_spdmarket_info* out) = 0;
    // clients and debarred clients (common database): 0; -5 present; -3 lock refused (delete:
    // also absent); -2 store failed
    virtual int AddClient(ldb_client_info rec) = 0;
    virtual int DeleteClient(ldb_client_info rec) = 0;
    // The clients of a code prefix whose member code begins the query's and equals the session's
    // member: 0 when one was appended, else -2 (also when the lock is refused).
    virtual int GetClientAccInfo(CLIENT_ACC_QUERY query) = 0;
    virtual int AddDebarredClient(ldb_debarredcli_info rec) = 0;
    virtual int DeleteDebarredClient(ldb_debarredcli_info rec) = 0;
    virtual int GetClientInfo(DEBARRED_QUERY query) = 0;
    // order defaults, order-entry and price limits, transaction costs
    virtual int GetOrderDefaults(ORDER_DEFAULTS* out, int16_t index) = 0;
    virtual int WriteOrderDefaults(ORDER_DEFAULTS rec) = 0;
    // The limits of market 1 matching the query; expired limits are deleted on the way. 1, or 0
    // when the lock is refused.
    virtual int GetOrdEntLim(ORD_ENT_LIM_QUERY query) = 0;
    virtual int AddTransactionCostToDB(const ldb_transaction_cost_inst* rec, int16_t index) = 0;
    virtual int FetchEntryLimit(ldb_pricelimit_info* out, const char* key8) = 0;
    // user status, SUOQL rows and the order-entry limit of a contract
    // Sets the status word to 1 at logon, emptying the day's files first when it already was 1.
    // 1, or 0 when the database cannot be opened.
    virtual int InitializeUserStatus(int16_t index) = 0;
    // 0 present; 1 absent; -3 lock refused.
    virtual int CheckSymbolInSUOQLLDB(const char* symbol, int16_t index) = 0;
    virtual int GetSUOQLRecord(ldb_suoql_key symbol, uint8_t* out28, int16_t index) = 0;
    virtual int GetSUOQLTimes(int32_t* out2, int16_t index) = 0;
    virtual int GetContractOrderLimit(ldb_ord_ent_lim_key key, ldb_ord_ent_lim* out, int16_t index) = 0;
    virtual int GetContractOrderLimitValues(ldb_ord_ent_lim_key key, ldb_ord_ent_lim* out, int16_t index) = 0;
    // order and master maintenance
    // A trade stored with its order's row kind (and, for codes 16535/16677, its status) changed,
    // in one transaction: both or neither. 0; -4 lock or store failed.
    virtual int AddTradeRecordUpdatingOrder(const ldb_order_info* trade, double orderNumber, int16_t latestStatus,
                                            int32_t activityTime, int32_t fillNumber, int unused,
                                            int transactionCode, int16_t index) = 0;
    virtual int AddAuctionTradeRecordUpdatingOrder(const ldb_auction_order_info* trade, double orderNumber,
                                                   int16_t latestStatus, int32_t activityTime, int32_t fillNumber,
                                                   int unused, int transactionCode, int16_t index) = 0;
    // The auction order's values from source and the new record stored once, together. 0; -4
    // when the order is absent (nothing stored), the lock is refused or a store fails.
    virtual int UpdateAuctionOrderAndAddTrade(const ldb_auction_order_info* next,
                                              const ldb_auction_order_info* source, double orderNumber,
                                              int16_t latestStatus, int32_t activityTime, int32_t fillNumber,
                                              int unused, int copyAll, int16_t index) = 0;
    virtual int UpdateAuctionOrderAndAddTradeB(const ldb_auction_order_info* next,
                                               const ldb_auction_order_info* source, double orderNumber,
                                               int16_t latestStatus, int32_t activityTime, int32_t fillNumber,
                                               int unused, int copyAll, int16_t index) = 0;
    // The security's first market status set to 2 and its open orders repriced, both databases
    // together. 0; -3 a lock refused; -4 a store failed (nothing kept).
    virtual int UpdateSecurityAndOpenOrders(int32_t token, int32_t firstValue, int16_t secondValue, int32_t price,
                                            int16_t index) = 0;
    // A status record holding the password's check value. 0, or -2.
    virtual int AddPasswordRecord(const char* password, int16_t index) = 0;
    // exercise, give-up and open positions
    virtual int AddExPlRec(ldb_expl_info rec, int16_t index) = 0;
    virtual int GetExPLOnExplNo(double number, ldb_expl_info* out, int16_t index) = 0;
    virtual int GetExPlAccNo(EXPL_QUERY query) = 0;
    virtual int GetExPlAllPro(EXPL_QUERY query) = 0;
    virtual int GetExPlAllProCli(EXPL_QUERY query) = 0;
    virtual int GetExPlRecords(EXPL_NUMBER_QUERY query) = 0;
    virtual int GetExPlInfo(std::vector<ldb_expl_info>& out) = 0;
    virtual int GetAllExPlNum(std::vector<double>& out, int16_t index) = 0;
    virtual int AddGiveUpInfoLDB(int16_t index, const ldb_gvup_info* rec) = 0;
    // Claims a pending give-up: 0 claimed (or read), 2 already taken; 1 when absent or cancelled
    // (the cancelled flag 'Y': never claimed); LDB_LOCKFAIL when the lock is refused, LDB_STOREFAIL
    // when the claim could not be stored.
    virtual int GetGiveupStruct(double orderNumber, int32_t fillNumber, int32_t third, ldb_gvup_info* out,
                                double value, int32_t value32, int16_t index) = 0;
    virtual int GetGvUpInfo(std::vector<ldb_gvup_info>& out, int16_t index) = 0;
    virtual int GetMultipleGvUpInfo(std::vector<ldb_gvup_info>& out, int16_t index) = 0;
    virtual int GetOpNpInfo(OPNP_QUERY query) = 0;
    virtual int GetOpNpDetails(OPNP_QUERY query) = 0;
    virtual int GetMultipleOpNpInfo(std::vector<ldb_opnp_info>& out, int16_t index) = 0;
    virtual int GetMultipleProOpNpInfo(std::vector<ldb_opnp_pro_info>& out, int16_t index) = 0;
    virtual int GetOpNpProDetails(OPNP_PRO_QUERY query) = 0;
    virtual int GetOpNpInSeq(std::vector<ldb_opnp_pro_info>& out, int16_t index) = 0;
    virtual void GetAllCummulativeNetPositionData(std::map<std::string, ldb_netpos_info>& out) = 0;
    virtual void GetAllCummulativeNetPositionData(std::vector<ldb_netpos_info>& out) = 0;
    virtual int GetNetPosDetails(ldb_order_key_g key, std::vector<ldb_order_info>& out, int16_t index) = 0;
    virtual int GetSecurityForNetPos(ldb_contract_key key, ldb_security_info* out) = 0;
    // portfolios
    virtual int AddPortfRecord(ldb_portf_info* rec, int16_t index) = 0;
    // 0 another portfolio followed; 1 the records ran out; 4 no such name; -3 lock refused.
    virtual int DeleteLDBPortfRecord(const char* name, int16_t index) = 0;
    // Every portfolio of origin 'E' replaced by the records given, in one transaction: 0; -3 lock
    // refused; -4 not stored (the database as it was).
    virtual int ReplaceExchangePortfolios(const std::vector<ldb_portf_info>& exchange, int16_t index) = 0;
    virtual int GetPortfolioInfo(ldb_portf_info* out, int16_t index) = 0;
    virtual int GetMultiplePortf(LdbPortfolioList& out, int16_t startFlag, int16_t index) = 0;
    virtual int GetPortfUpdateTime(int32_t* out, int16_t index) = 0;
    // The host's portfolio answer (entries of 20 bytes, in its byte order) in one transaction:
    // 0 applied; -3 lock refused, -4 a store failed: nothing applied.
    virtual int OnPortfResponce(int16_t count, const uint8_t* entries, size_t length, int16_t index) = 0;
    virtual int PortfolioExists(const char* name, ldb_portf_info* out, int16_t index) = 0;
    virtual int GetTotalPortfSecurities(const char* name, LdbPortfolioList& out, int16_t index) = 0;
    virtual int ReadMultiplePortf(const char* name, LdbPortfolioList& out, int16_t index) = 0;
    virtual int ReadAllExchPortfsFull(LdbPortfolioList& out, int16_t index) = 0;
    virtual int ReadPortFolioRecord(const ldb_portf_key* key, ldb_portf_info* out, int16_t index) = 0;
    virtual int ReadPortfolioInfo1(ldb_portf_info* out, const char* name, int16_t index) = 0;
    virtual int ReadPortfolioInfo(ldb_portf_info* out, int16_t index) = 0;
    virtual int ReadPortfolioList(int16_t index, LdbPortfolioList& out) = 0;
    virtual int ReadPortfolioMembers(const char* name, int16_t index, LdbPortfolioList& out) = 0;
    virtual int WritePortfolioRecords(const std::vector<ldb_portf_info>& records, int16_t index) = 0;
    // A user's portfolio replaced in one transaction: every record of the name deleted and the
    // records given stored. 0; -3 lock refused; -4 not stored (the old portfolio as it was).
    virtual int ReplaceUserPortfolio(const char* name, const std::vector<ldb_portf_info>& records,
                                     int16_t index) = 0;
    virtual int RemoveTokenFromPortfolios(int32_t token, int16_t index) = 0;
    virtual int WriteInquiryPriceRecord(int32_t token, int32_t price1, int32_t price2, int16_t index) = 0;
    // 0 the text is the token's or free to take; 5 it belongs to another security; -2 not used.
    virtual int CheckShortDescriptor(ldb_shortdescriptor_info rec, int16_t index) = 0;
    virtual int RemoveOrphanShortDescriptors(int16_t index) = 0;
    // further master reads (common database unless an index is given)
    // A market picture of market 0's book added: 0; -3 lock refused; 1 the add failed.
    virtual int AddCMMktInfoRecord(const ldb_cmmarket_info* rec, int16_t index) = 0;
    virtual int HasBroadcastMapRecords() = 0;
    // 1 when both tokens' securities were read; 0 otherwise; -3 lock refused.
    virtual int GetSpreadLegSecurityValues(SPREAD_LEG_VALUES* block) = 0;
    virtual int ListAssetRecords(std::map<int32_t, std::string>& out, int16_t* count) = 0;
    virtual int GetAllAssets(std::vector<ldb_asset_info>& out) = 0;
    virtual int GetAssetsByName(ASSET_NAME_QUERY query) = 0;
    virtual int GetAssetRecordsByToken(std::vector<std::unique_ptr<ldb_asset_info>>& out,
                                       const std::vector<int32_t>& tokens, int selectedOnly) = 0;
    // Only the indices whose name accepts takes (every one when it is empty).
    virtual int GetIndexRecordsByToken(std::vector<std::unique_ptr<ldb_index_info>>& out,
                                       const std::vector<int32_t>& tokens, int selectedOnly,
                                       const std::function<bool(const char*)>& accepts) = 0;
    virtual int GetAllIndexTokens(std::vector<INDEX_TOKEN_ENTRY>& out) = 0;
    // 0 when the lock is refused or there is no index.
    virtual int32_t GetLastIndexUpdateTime() = 0;
    virtual int GetLastIndexValueRecord(INDEX_VALUE_ENTRY* out) = 0;
    // Market 1's volatility and rate records of an asset (token not 0).
    virtual int GetAllAssetVolIntRates(std::vector<ldb_assetvolforintrate_info>& out) = 0;
    virtual int GetAllShortDescriptors(std::vector<SHORT_DESCRIPTOR_ENTRY>& out, int16_t index) = 0;
    virtual int GetCrossCurrencyContractList(CROSS_CURRENCY_LIST_QUERY query) = 0;
    virtual int GetSpreadContractList(SPREAD_CONTRACT_LIST_QUERY query) = 0;
    // The 8-character cum/ex text of a token's corporate actions.
    virtual int GetCumExIndicator(int32_t token, char* out8) = 0;
    virtual int GetSecurityNameAndFaceValue(int32_t token, ldb_security_info* out) = 0;
    virtual int GetSecurityTokenB(int32_t assetToken, int32_t expiry, int ignored, int32_t* out) = 0;
    virtual int GetMultipleSecRecord(LdbSecurityList& out, int stopFlag) = 0;
    virtual int GetInstrumentByNumber(int16_t number, ldb_instrument_info* out) = 0;
    // The instrument's number, -1 when the name is not an instrument.
    virtual int GetInstrumentCode(const char* name) = 0;
    virtual int GetBestTraderid(ldb_market_info_idx_mkttkbkau key, ldb_market_info* out) = 0;
    virtual int GetPrvTrdStatusInfo(const ldb_market_info_idx_mkttkbkau* key, ldb_market_info* out) = 0;
    virtual int GetOpenInterestRecord(int32_t token, ldb_openinterest_info* out) = 0;
    virtual int GetWatchRecord(int16_t number, int16_t second, ldb_watch_composition* out, int16_t index) = 0;
    virtual int GetWatchRecords(int16_t number, int16_t second, std::vector<ldb_watch_composition>& out,
                                int16_t index, int maxCount) = 0;
    // The stored row snapshots (those GetTokenMarketRecord reads) in key order, in one walk, so
    // that a reload of many rows asks once rather than once a row: 0 when out holds them all, 1
    // when there are more than most (out then holds the first most), -3 when the read lock was
    // refused and -7 when the walk failed (out then holds nothing).
    virtual int GetTokenMarketRecords(std::vector<ldb_watch_info>& out, int16_t index, size_t most) = 0;
    // For a reader of many tokens' records at once (a reload's or an import's rows): every stored
    // open interest (key 9009) or market picture (key 1046) from the first key of token from on,
    // in key order, in one walk, at most most of them, and in *stamp the record type's stamp they
    // were read under (0: keep nothing past this call). 0 when out reaches the type's end, 1 when
    // most stopped it, -3 when the read lock was refused and -7 when the walk failed (out empty).
    virtual int GetOpenInterestRecordsFrom(int32_t from, size_t most, std::vector<ldb_openinterest_info>& out,
                                           uint64_t* stamp) = 0;
    virtual int GetMarketInfoRecordsFrom(int32_t from, size_t most, std::vector<ldb_market_info>& out,
                                         uint64_t* stamp) = 0;
    // The common database's record type's stamp now (0 while a write of it is open).
    virtual uint64_t CommonRecordTypeStamp(int rectype) = 0;
    // The same in the database of index (the common one or a market's individual one).
    virtual uint64_t RecordTypeStamp(int rectype, int16_t index) = 0;
    // The contract jump over market 1's order book: 0 described; -1 none (a message id is
    // stored); -3 lock refused. The capital-market form always answers -1.
    virtual int GetNewSecurityFO(OS_JUMP_REQUEST request) = 0;
    virtual int GetNewSecurityCM(OS_JUMP_REQUEST request) = 0;
    // transaction costs: the record of an instrument (the name at the start of rec), the first
    // record of a class (0: instrument codes 201 to 1000, 1: above 1000), and a copy of its class's
    // first record for every instrument of market index that has none.
    virtual int ReadTransactionCostFromDB(ldb_transaction_cost_inst* rec, int16_t index) = 0;
    virtual int ReadTransactionCostFromDBFirstRecord(ldb_transaction_cost_inst* out, int16_t index, int cls) = 0;
    virtual int UpdateTransactionCostTableForNewInstruments(int16_t market) = 0;
    // ---- end clients, portfolios, positions, limits, maintenance and further master reads ----

    // ---- masters, indices, assets, descriptors and the master-file upload ----
    // indices, index values and sub-sectors
    virtual int InitialiseIndexDB(ldb_index_info rec) = 0;
    // The index broadcast as its handler passes it (count at 40, 72-byte entries from 42);
    // entries beyond length are not read.
    virtual int UpdtIndexOnBcast(const uint8_t* msg, size_t length) = 0;
    virtual int UpdtIndexOnBcastIndices(ldb_index_info rec) = 0;
    virtual int GetSpotFromIndexInfo(int32_t token, ldb_index_info* out) = 0;
    virtual int GetIndexValue(int32_t token, ldb_index_info* out) = 0;
    virtual int GetIndexInfo(int32_t token, ldb_index_info* out) = 0;
    virtual int HasIndexRecords() = 0;
    virtual bool IsIndexInfoConsistent() = 0;
    virtual int ReadIndexInfo(const std::string& name, std::vector<ldb_index_info>& out) = 0;
    virtual int ReadAllIndexInfo(std::vector<ldb_index_info>& out) = 0;
    virtual int WriteIndexMapRecord() = 0;
    virtual int GetAllIndices(std::map<std::string, int32_t>& values, int16_t* count) = 0;
    virtual int DeleteInvalidIndexInfoData(const std::vector<INDEX_DATA>& rows) = 0;
    virtual int AddIndexValuesToLDB(ldb_indexvalue_info value) = 0;
    virtual int ListIndexValues(const char* name, std::vector<GRAPHPOINT>& points, int32_t* count) = 0;
    virtual int AddSubSectorIndexToLDB(const ldb_subsector_info* rec, int16_t market) = 0;
    // broadcast map
    virtual int UpdateBcastMapTable(ldb_bcastmap_info rec) = 0;
    virtual int ReadBcastMapInfo(ldb_bcast_name name, ldb_bcastmap_info* out) = 0;
    virtual int ReadBcastMapInfo1(ldb_bcast_name name, ldb_bcastmap_info* out) = 0;
    virtual int ReadBcastMapByName(ldb_bcast_display_name name, ldb_bcastmap_info* out) = 0;
    virtual int ReadFirstBcastMapInfo(const char* name, ldb_bcastmap_info* out) = 0;
    // assets, volatility and rates, dividend and interest figures
    virtual int InitialiseAssetDB(ldb_asset_info rec, int32_t flag) = 0;
    virtual int WriteAssetInfo(ldb_asset_info rec) = 0;
    virtual int WriteDealPriceFromAssetBcast(ldb_asset_info rec) = 0;
    virtual int ReadAssetInfo(int32_t token, ldb_asset_info* out) = 0;
    virtual int GetAssetRecord(int32_t token, ldb_asset_info* out) = 0;
    virtual int GetAssetByName(const char* name, ldb_asset_info* out) = 0;
    virtual int32_t GetLastAssetUpdateTime() = 0;
    virtual int GetAssetVolIntRateFromDB(char code, int32_t token, ldb_assetvolforintrate_info* out) = 0;
    virtual int GetDivIrate(int32_t key, ldb_inquiryprice_info* out, int16_t market) = 0;
    // classification records of the exchange reports
    virtual int ReadIndustryIndexFirstRecord(ldb_industry_info* out) = 0;
    virtual int ReadIndustryRecordGE(const ldb_industry_info* key, ldb_industry_info* out) = 0;
    virtual int ReadIndustryRecordGT(const ldb_industry_info* key, ldb_industry_info* out) = 0;
    virtual int ReadSectorRecordGE(const ldb_sector_info* key, ldb_sector_info* out) = 0;
    virtual int ReadSectorRecordGT(const ldb_sector_info* key, ldb_sector_info* out) = 0;
    virtual int ReadSubSectorRecordGE(const ldb_subsector_info* key, ldb_subsector_info* out) = 0;
    virtual int ReadSubSectorRecordGT(const ldb_subsector_info* key, ldb_subsector_info* out) = 0;
    // security master from the master files (buffers of ldb/masterlines.h; log may be null)
    virtual void LoadDBObjectContract(ldb_security_info* out, const char* buffer) = 0;
    virtual void LoadDBObjectSecurity(ldb_security_info* out, const char* buffer) = 0;
    virtual int UpdateContractData(int32_t token, const char* buffer, int status, std::FILE* log) = 0;
    virtual int UpdateSecurityData(int32_t token, const char* buffer, int status, std::FILE* log) = 0;
    // participants
    virtual int GetParticpantInfo(int32_t market, const char* code, ldb_participant_info* out) = 0;
    virtual int32_t GetLastParticipantUpdateTime(int32_t market) = 0;
    virtual int UpdateParticipantData(int16_t market, const char* id, const char* buffer, int status,
                                      std::FILE* log) = 0;
    // spread-contract and cross-currency masters
    virtual void LoadDBObjectContract(ldb_spdcontract_info* out, const char* buffer) = 0;
    virtual void LoadDBObjectCrossCurrContract(ldb_crosscurrency_info* out, const char* buffer) = 0;
    virtual int UpdateContractData(const char* buffer, int status) = 0;
    virtual int RewriteSpdContractInfo(const char* buffer, int lineNumber) = 0;
    virtual int RewriteCrossCurrContractInfo(const char* buffer, int lineNumber) = 0;
    virtual int InitialiseSpdContractInfo() = 0;
    virtual int InitCrossCurrencyContractInfo() = 0;
    virtual int GetSpdContractInfo(const char* instrument, const char* symbol, const char* months,
                                   ldb_spdcontract_info* out) = 0;
    virtual int GetSpdContractInfo(int32_t token1, int32_t token2, ldb_spdcontract_info* out) = 0;
    virtual int GetSpreadCombinations(const char* instrument, const char* symbol, const char* symbol2,
                                      int32_t expiry1, int32_t expiry2, LdbSpreadContractList& out) = 0;
    virtual int GetCrossCurrencyCombinations(const char* instrument, const char* symbol, int32_t expiry1,
                                             int32_t expiry2, LdbCrossCurrencyList& out) = 0;
    // short descriptors; the writers keep the installed shared list in step
    virtual void SetDescriptorList(IDescriptorList* list) = 0;
    virtual int GetShortDescription(ldb_descriptor_text text, ldb_shortdescriptor_info* out, int16_t market) = 0;
    virtual int GetShortDescriptionB(int16_t marketType, int32_t token, ldb_sd_entry* out, int16_t market) = 0;
    virtual int GetShortDescriptionByToken(int32_t token, ldb_sd_entry* out, int16_t market) = 0;
    virtual int GetSDInfo(ldb_descriptor_text prefix, std::vector<ldb_sd_entry>& out, int16_t market) = 0;
    virtual int GetMultipleSDName(const LdbSecurityList& securities, std::vector<std::string>& names,
                                  int16_t marketType, int16_t market) = 0;
    virtual int GetAllSD(LdbSecurityList& securities, std::vector<ldb_sd_entry>& descriptors, int16_t market) = 0;
    // 0 added, 6 rewritten, -3 lock refused, -4 not stored (the shared list then unchanged).
    virtual int AddOrRewriteSecDes(int16_t marketType, int32_t token, const char* text, int16_t market) = 0;
    // 0 deleted, 5 absent, -3 lock refused, -4 not deleted (the shared list then unchanged).
    virtual int DeleteLDBSecDes(int16_t marketType, int32_t token, int16_t market) = 0;
    // security master: look-ups, download and broadcast writers, symbol maps and expiries
    virtual int LDBSecurityStatusInfo(ldb_contract_key key, ldb_security_info* out) = 0;
    virtual int ReadSecurityInfoByInstru(ldb_contract_key key, ldb_security_info* out) = 0;
    virtual int SecInfoExists(ldb_contract_key key, ldb_security_info* out) = 0;
    virtual int GetTokenNo(const char* symbol, const char* series, int32_t* token) = 0;
    virtual int GetSecurityRecordB(const char* symbol) = 0;
    virtual int ReadNextSecurityInfoByToken(ldb_security_info* out) = 0;
    // The first token, then each request's token until one is 0 or count requests were read.
    virtual int ReadMultipleSec(int32_t firstToken, LdbSecurityList& out, const ldb_token_request* requests,
                                size_t count) = 0;
    virtual int16_t GetTickerSelection(int32_t token) = 0;
    virtual int HasSecurityRecordsA() = 0;
    virtual int HasSecurityRecordsB(int16_t index) = 0;
    virtual int HasInstrumentRecords() = 0;
    virtual int LoadSymbolMapsAndExpiries(std::map<std::string, std::string>& lower,
                                          std::map<std::string, std::string>& upper, int32_t threshold) = 0;
    virtual int ReadMultipleInstrument(LdbInstrumentList& out) = 0;
    virtual int ValidateInstrument(std::string name, ldb_instrument_info* out) = 0;
    virtual int WriteInstrumentRecord(const ldb_instrument_download* rec) = 0;
    virtual int WriteSecurityRecord(const ldb_security_download* download) = 0;
    virtual int UpdateSpreadLegs(const ldb_security_info* stored, const ldb_security_info* next,
                                 int32_t deleteFlag) = 0;
    virtual int FillSpreadLegValues(ldb_spdcontract_info* rec) = 0;
    virtual int UpdateSecurityRecord(int32_t assetToken, int32_t multiplier, int16_t precision) = 0;
    virtual int UpdateSecurityEligibility(const std::vector<ldb_eligibility_entry>& entries) = 0;
    virtual int CopyMarketStatuses(const ldb_security_info* block) = 0;
    virtual int SetNormalMarketStatus(int16_t status, int selector) = 0;
    virtual int ResetMarketStatuses(int selector, int ignored, int32_t firstToken, int32_t endToken) = 0;
    virtual int WriteSecInfo(int32_t token, int ignored, const uint8_t* entry) = 0;
    // participant and spread-contract download writers
    virtual int WriteParticipantRecord(const ldb_participant_download* rec) = 0;
    virtual int ResetParticipantFilesIfEmpty() = 0;
    virtual int WriteSpreadContractRecord(const ldb_spdcontract_download* download) = 0;
    // ---- end masters, indices, assets, descriptors and the master-file upload ----
    // ---- net positions, price limits, asset volatility and rates ----
    // Market 1's price-limit rows: the settings of instruments no longer listed go, every futures
    // and options instrument gets a row per side; 1 with the row set last, else 0.
    virtual int InitOrderPriceLimits(ldb_pricelimit_info* out) = 0;
    // Applies one setting to the instrument's contracts; judged before anything is written: 0 set,
    // 1 not set, 2 a percentage of 100 or more, 3 outside the exchange's band, 4 lock refused.
    virtual int UpdateOrderPriceLimit(ldb_pricelimit_info setting) = 0;
    // Re-derives a contract's order-entry limits from a security update of the logon download.
    virtual int UpdtLDBUserPriceLimits(const uint8_t* msg, size_t length) = 0;
    // An open net position of (token, account) made or overwritten: 0, or -2.
    virtual int UpdateNetPos(OPNP_UPDATE update) = 0;
    // Empties market 1's cumulative net positions: the commit's status, or the refused locks'.
    virtual int InitializeCummulativeNetPosInfo() = 0;
    // Replaces market 1's cumulative net positions with the given set, all or nothing: 0, or the
    // status of the refused lock or failed store (the previous set then stays).
    virtual int WriteNetPosition(const std::vector<ldb_netpos_info>& positions) = 0;
    // The user's volatility and rates of an asset (market 1, 10023). Init creates the record of
    // (kind, token) only when there is none, so a user's values stay: 0 made or present, -2
    // refused or not stored. WriteUser changes an existing record (the foreign rate only for
    // kind '3' with marker 'U'): 0, or -2 absent, refused or not stored.
    virtual int InitAssetVolIntRateDB(int32_t volatility, int32_t domesticRate, int32_t foreignRate, char kind,
                                      int32_t token) = 0;
    virtual int WriteUserAssetVolIntRateDB(int32_t volatility, int32_t domesticRate, int32_t foreignRate,
                                           char kind, int32_t token, char marker) = 0;
    // The exchange's volatility and rates into the stored asset of rec's token: 0 (also when the
    // asset is not stored), -2 not stored, -3 lock refused.
    virtual int UpdtAssetDBOnVolDomForIntRateBcast(ldb_asset_info rec) = 0;
    // Transaction costs of a rebuild, all or none: the flag of the commit, of the refused lock
    // or of the failed store; an empty list writes nothing.
    virtual int RestoreTransactionCost(const std::vector<ldb_transaction_cost_inst>& records, int16_t index) = 0;
    // The once-a-day reset of the common database (system message 6571): the first call after
    // the marker was 0 or absent sets it and empties the index and CCIL tables, in one
    // transaction; later calls change nothing. The flag of the commit or of the refused lock.
    virtual int ClearIndexAndCcilOnce() = 0;
    // The common marker set to value (made when absent): 0, or -2.
    virtual int SetCommonResetMarker(int16_t value) = 0;
    // ---- end net positions, price limits, asset volatility and rates ----
    // ---- market information store ----
    // Readers: 0, -2 absent, -3 lock refused unless said otherwise.
    // The market information of a book (book type in the low half, auction number in the high).
    virtual int GetMarketInfoRecordB(int32_t token, int32_t marketAuction, ldb_market_info* out) = 0;
    // The token's last traded price.
    virtual int GetMarketInfoFieldB(int32_t token, int32_t* out) = 0;
    // The last traded price into out->LastTradedPrice: 0, or -2 (also when the lock is refused).
    virtual int GetSpotFromMktInfo(int32_t token, ldb_market_info* out) = 0;
    // The capital-market picture of a token (individual 10017).
    virtual int ReadCMMktInfoByToken(const int32_t* token, ldb_cmmarket_info* out, int16_t index) = 0;
    virtual int ReadCMMktInfoByToken(CM_MARKET_QUERY query) = 0;
    // Rewrites the stored picture of rec's token: 0; -2 absent; -3 lock refused; -4 not stored.
    virtual int UpdateCMMktInfo(const ldb_cmmarket_info* rec, int16_t index) = 0;
    // The year high and low into out->lYearHigh and out->lYearLow.
    virtual int GetYearHighLow(int32_t token, ldb_yearhilo_info* out) = 0;
    // Sets the token's year high and low (made when absent): 0, or -2.
    virtual int UpdateYearHighLowData(int32_t token, const ldb_yearhilo_info* rec) = 0;
    // Offsets 8 to 35 of the token's open-interest record into out.
    virtual int GetOpenInterest(int32_t token, ldb_openinterest_info* out) = 0;
    // The current open interest, and with dayRange the day's high and low; a new record takes
    // the rest of rec: 0; -3 lock refused; else the store's flag.
    virtual int UpdateOpenInterest(int32_t token, const ldb_openinterest_info* rec, int dayRange) = 0;
    // System message 6581 (msgLen bytes, body in wire order): the byte at 74 into the auction book
    // (the auction number at 72) of the security named at 50, under the write lock: 0; -2 no
    // such book; -3 lock refused; -4 not stored.
    virtual int UpdateAuctionMktStatus(const uint8_t* msg, size_t msgLen) = 0;
    // ---- end market information store ----
    // ---- market-watch rows ----
    // The first composition line into out: 0; -2 none; -3 lock refused.
    virtual int IsCompEmpty(ldb_watch_composition* out, int16_t index) = 0;
    // A new composition line; -5 (nothing written) when its line exists and duplicates is 0;
    // -3 lock refused; else the store's flag.
    virtual int AddWatchCompLine(ldb_watch_composition rec, int16_t index, int duplicates) = 0;
    // The line of lineId (first identifier in the low half), else the placeholder line (-1, 0),
    // overwritten with rec; made only with create. Always 1; the store's flag into *status
    // (untouched when nothing is written).
    virtual int WriteWatchCompLine(int32_t lineId, ldb_watch_composition rec, int16_t* status, int16_t index,
                                   int create) = 0;
    // The row of (token, book, further), else the placeholder row, overwritten with row's values;
    // made only with create. The store's flag; -2 nothing written or lock refused.
    virtual int WriteWatchRow(int32_t token, int16_t bookType, int32_t further, const ldb_watch_info* row,
                              int16_t index, int create) = 0;
    // The same with the contract's texts from the security master (fromSecurity), or with the
    // market values of the stored market information. The store's flag, also into *status; when
    // nothing is written *status as it was; -3 lock refused.
    virtual int WriteWatchRowWithMarketData(int32_t token, int16_t bookType, int32_t further,
                                            const ldb_watch_info* row, int16_t* status, int16_t index,
                                            int fromSecurity, int create) = 0;
    // A placeholder row (token 0, book -1, starred texts): 0; -3 lock refused; else the flag.
    virtual int AddWatchPlaceholderRow(int unused, int16_t index) = 0;
    // ---- end market-watch rows ----
    // ---- exercise, give-up and buy-back records and the offline print ----
    // Overwrites the ExPL row this thread read last: 0; -3 lock refused; -4 not stored.
    virtual int RewriteExPlRec(ldb_expl_info rec, int16_t index) = 0;
    // Replaces the current state of a request (its number's record with latest flag 1 and the
    // same kind letter) by next in one transaction: the old one kept with latest flag 0. 0; -2
    // when the request has no current state; -3 lock refused; -4 not stored (nothing changed).
    virtual int SupersedeExPlRec(const ldb_expl_info& next, int16_t index) = 0;
    // Adds a request's first state (its entry, 4002) unless the request already has a state of
    // that kind letter: a replayed entry changes nothing. 0; LDB_EXISTS when one is held; -3 lock
    // refused; -4 not stored.
    virtual int AddFirstExPlRec(const ldb_expl_info& first, int16_t index) = 0;
    virtual int ReadGiveUpInfo(int16_t index, ldb_gvup_key key, ldb_gvup_info* out) = 0;
    // The give-up row of key overwritten with rec: 0; the flag of the refused lock or of the failed
    // find or write (nothing written).
    virtual int RewriteGiveUpInfoLDB(int16_t index, ldb_gvup_key key, const ldb_gvup_info* rec) = 0;
    // Every give-up row in the give-up window's order (out emptied first): -2, or -3 when the lock
    // is refused.
    virtual int ReadMultipleGvUpInfo(std::vector<ldb_gvup_info>& out, int16_t index) = 0;
    // The buy-back entry of its token made or replaced: 0, or -2.
    virtual int UpdateBuyBackLDB(ldb_buyback_info rec) = 0;
    // The rows to print, each a new copy appended to out: 0 when one was taken, -2 none, -3 lock
    // refused. Orders (kind 1) by order number, trades (kind 2) by fill number, from and to
    // included; auction rows in order-row blocks.
    virtual int ReadOfflnPrintOrder(LdbOrderList& out, const PRINT_SELECTION& selection, int kind, int16_t index,
                                    double from, double to) = 0;
    virtual int ReadOfflnPrintAuctionOrder(LdbOrderList& out, const PRINT_SELECTION& selection, int kind,
                                           int16_t index, double from, double to) = 0;
    virtual int ReadOfflnPrintSpdOrder(LdbSpreadOrderList& out, const PRINT_SELECTION& selection, int16_t index,
                                       double from, double to) = 0;
    // Exercise requests only ('E'); states other than 1 to 3 whatever the selection.
    virtual int ReadOfflnPrintExPl(std::vector<std::unique_ptr<ldb_expl_info>>& out,
                                   const PRINT_SELECTION& selection, int16_t index, double from, double to) = 0;
    // ---- end exercise, give-up and buy-back records and the offline print ----
};
