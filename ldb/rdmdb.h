// The local database object: one per process, shared by every thread. Each thread reaches the
// engine through its own context records (one per database), so that threads are separated by
// their engine tasks and coordinated only by record-type locks and transactions.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ldb/keptreads.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmappdatabase.h"
#include "ldb/records.h"

// Database indexes.
inline constexpr int16_t LDB_COMMON = -1;
inline constexpr int16_t LDB_OWN = -2;  // a caller's own database with its own context

// Result codes of the database object's operations.
inline constexpr int LDB_OK = 0;
inline constexpr int LDB_ABSENT = -2;      // absent, or the engine failed to read or store it
inline constexpr int LDB_LOCKFAIL = -3;    // a read or write lock could not be taken
inline constexpr int LDB_STOREFAIL = -4;   // a record could not be stored
inline constexpr int LDB_EXISTS = -5;      // an add found the key already present
inline constexpr int LDB_NOASSET = -6;     // a new contract whose asset is not held: not stored
inline constexpr int LDB_READFAIL = -7;    // the engine failed to read what may be stored
inline constexpr int LDB_BADINDEX = -44;   // a database index other than -1, 0 or 1

class CRDMDB : public CRazeVuroDB {
public:
    explicit CRDMDB(void* app = nullptr);
    ~CRDMDB() override = default;

    // The calling thread's context of the database index (-1 common, 0/1 individual; -2 a
    // spare context for a caller's own database).
    DB_CONTEXT* GetDBContext(int16_t index);

    int OpenDatabase(const char* path1, const char* path2, int dbn, const char* name, const char* mode,
                     const char* taskName, const char* path3, int16_t index, DB_CONTEXT* ctx = nullptr) override;
    int CloseDatabase(int16_t index, DB_CONTEXT* ctx = nullptr) override;
    int16_t BeginTransaction(int16_t index) override;
    int16_t AbortTransaction(int16_t index) override;
    int16_t EndTransaction(int16_t index) override;
    int16_t InitTFS(const char* root) override;
    int16_t TermTFS() override;
    int LDBRecLock(int rectype, const char* mode, int16_t index) override;
    int LDBRecFree(int rectype, int16_t index) override;

    CRDMAppDatabase& AppDatabase() { return m_AppDb; }
    // Puts the check value of a password (a salted digest, never the text) into a status record.
    static void SetPasswordCheck(ldb_user_status_info& rec, const char* password);
    // The password's check value of from copied into to; the rest of to stays.
    static void CopyPasswordCheck(ldb_user_status_info& to, const ldb_user_status_info& from);

    // ---- orders, securities, contracts and instruments ----
    // order and trade rows
    int AddOrderTradeRecord(const ldb_order_info* row, int16_t index) override;
    int AddOrdConOutLDB(const ldb_order_info* row, int16_t index, int ownLock) override;
    int AddOrderInfoLDB(int16_t index, int unused1, int unused2, const ldb_order_info* row) override;
    int CheckForDuplicateTrade(ldb_order_key_l key, int16_t index) override;
    int GetOrderInfo(ldb_order_key_a key, ldb_order_info* row, int16_t index) override;
    int GetOrderInfo(ldb_order_key_g key, ldb_order_info* row, int16_t index) override;
    int GetGEOrder(ldb_order_key_a key, ldb_order_info* row, int16_t index) override;
    int GetGTOrder(ldb_order_key_a key, ldb_order_info* row, int16_t index) override;
    int GetLTOrder(ldb_order_key_activity key, ldb_order_info* row, int16_t index) override;
    int GetLDBOrderStatusInfo(const ldb_order_key_a* key, ldb_order_info* row, int16_t index) override;
    int GetLDBOrderStatusData(const ldb_order_key_a* key, ldb_order_info* row, int16_t index) override;
    int GetOrderTradeInfo(LdbOrderList& rows, int16_t index) override;
    int GetMultipleOrdInfo(ldb_order_key_g key, int unused, std::vector<ldb_order_info>& rows, int16_t index) override;
    int GetMultipleOrderTradeStatus(std::vector<ldb_order_info>& rows, int16_t index) override;
    int ReadOrderTradeIndexA(ldb_order_key_a key, ldb_order_info* row, int16_t index) override;
    int RewriteOrderTradeIndexA(ldb_order_key_a key, const ldb_order_info* row, int16_t index) override;
    int RecordNewOrderState(const ldb_order_info* next, int16_t index) override;
    int ReadOrderHistory(double orderNumber, std::vector<ldb_order_info>& rows, int16_t index) override;
    // security master
    int GetSecurityByToken(int32_t token, ldb_security_info* rec) override;
    int GetContractInfo(int32_t token, ldb_security_info* rec) override;
    int GetSecInfo(int32_t token, ldb_security_info* rec) override;
    int GetSecInfobLock(int32_t token, ldb_security_info* rec, int lock) override;
    uint64_t SecurityRowsStamp() override;
    int GetSecurityFieldsByToken(int32_t token, ldb_security_info* rec) override;
    int GetSecuritySummaryByToken(int32_t token, ldb_security_info* rec) override;
    int GetSecurityData(int32_t token, ldb_security_info* rec) override;
    int GetSecurityDataFromToken(int32_t token, ldb_security_info* rec) override;
    int GetSecurityDataFromToken(int32_t token, ldb_security_info* rec, LdbLongForm) override;
    int GetAssetTokenWithStrike(int32_t token, ldb_security_info* rec) override;
    int GetSymbolPrecision(std::string symbol, ldb_security_info* rec) override;
    int GetCorporateActionIndicator(int32_t token, char* indicator) override;
    int32_t GetLastSecurityUpdateTime(int16_t mode) override;
    int ReadAllSecurityRecords(std::vector<ldb_security_info>& records) override;
    int GetSecurityByContract(ldb_contract_key key, ldb_security_info* rec, int32_t unused) override;
    // contract lookups and security selections
    int IsSameContract(const ldb_contract_key* key, const ldb_security_info* rec) override;
    int GetSecurityToken(ldb_contract_key key, int32_t* token) override;
    int GetSecurityMaturityDate(ldb_contract_key key, int32_t* date) override;
    int GetSecurityStatus(const ldb_contract_key* key, ldb_security_info* rec) override;
    int GetSecurityBySymbolInstrument(const char* symbol, int32_t expiry, const char* instrument,
                                      int32_t* out) override;
    int GetCMSecurityInfo(ldb_symbol_series_key key, ldb_security_info* rec) override;
    int GetInstrument(ldb_symbol_series_key key, char* instrument) override;
    int CheckSymbolInLDB(ldb_symbol_series_key key) override;
    int GetMultipleSecBySelection(ldb_contract_key criteria, LdbSecurityList& out) override;
    int GetMultipleSecBySelection(ldb_contract_key criteria, LdbSecurityList& out, LdbNoStrike) override;
    int GetMultipleSecBySelection(ldb_security_name_prefix prefix, ldb_contract_key criteria,
                                  LdbSecurityList& out) override;
    int GetMultipleSecurity(ldb_contract_key criteria, LdbSecurityList& out) override;
    int GetMultipleSecurity(ldb_contract_key criteria, LdbSecurityList& out, LdbTradableOnly) override;
    int GetMultipleSecurity(ldb_security_name_prefix prefix, LdbSecurityList& out) override;
    int ListSecuritiesByContract(ldb_contract_key key, LdbSecurityList& out, int expiryFlag, int strikeFlag) override;
    int GetMultipleSecByPorf(const char* portfolioKey, LdbSecurityList& out, const std::string& name,
                             LdbPortfolioList& entries, int16_t market) override;
    // instruments and cross-currency contracts
    int GetInstrumentInfo(const char* name, ldb_instrument_info* rec) override;
    int GetAllInstruments(LdbInstrumentList& out) override;
    int FillAllInstrumentMap() override;
    int32_t GetLastInstrumentUpdateTime() override;
    int GetCrossCurrencyContractInfo(const char* instrument, const char* symbol, const char* months,
                                     ldb_crosscurrency_info* rec) override;
    int GetCrossCurrencyContractInfo(int32_t leg1Token, int32_t leg2Token, ldb_crosscurrency_info* rec) override;
    // ---- end orders, securities, contracts and instruments ----
    // ---- asset reads ----
    int GetAssetInfoFromDB(int32_t assetToken, ldb_asset_info* rec) override;
    int GetIRFDataFromAssetInfo(std::vector<ldb_asset_info>& assets) override;
    // ---- end asset reads ----
    // ---- market information, message area, listings, spread and auction rows ----
    // market information and depth
    int GetMarketInfoByToken(int32_t token, ldb_market_info* rec) override;
    int GetMarketInfo(int32_t token, ldb_market_info* rec) override;
    int GetMarketInfoValue(int32_t token, int32_t* price) override;
    int GetMBOInfo(int32_t token, int32_t marketAuction, ldb_market_info* rec) override;
    int GetMBPInfoFO(int32_t token, int32_t marketAuction, uint8_t* answer) override;
    int GetMBPInfoCM(int32_t token, int32_t marketAuction, uint8_t* answer) override;
    int ListMarketInfo(LdbMarketInfoList& out, const LdbMarketKeyList& keys, int listFlag) override;
    int GetAssetTokenWithLTP(int32_t token, ldb_market_info* out) override;
    int GetCCILMBPInfo(int32_t assetToken, uint8_t* answer) override;
    // stores of the broadcasts' market pictures
    int IsSecurityValid(int32_t token) override;
    int IsSecurityValid(int32_t token, int mode) override;
    int UpdateMktInfo(int32_t token, int32_t marketAuction, const ldb_market_info* rec, int ownLock) override;
    int UpdateMktInfoOnMBOUpdt(int32_t token, int32_t marketAuction, const ldb_market_info* rec) override;
    int UpdateMktInfoAuctionStatus(int32_t token, int32_t marketAuction, const uint8_t* msg,
                                           size_t msgLen) override;
    int UpdateSecurityInfo(int32_t token, int16_t marketType, int16_t value) override;
    int UpdateSpdMktInfo(int32_t token1, int32_t token2, const ldb_spdmarket_info* rec) override;
    int WriteBidAskPriceFromCCILMBP(ldb_asset_info rec) override;
    int UpdateCCILMktInfo(int32_t token, const ldb_ccilmarket_info* rec) override;
    // message area
    int AddMessageRecord(const MESSAGE_AREA_RECORD* rec, int16_t market) override;
    int ReadLDBMessages(int32_t logTime, int pageSize, std::vector<MessageData>& page, int* endFlag,
                        int32_t sequenceLow, int32_t sequenceHigh, int mode, int16_t market) override;
    int IsMsgRecordPresent(const char* logTime, int16_t market, int lockFlag) override;
    int IsMsgTimePresent(const char* logTime, int16_t market) override;
    int ReadMsgCategories(std::map<std::string, int>& numbers, int16_t code, int16_t market,
                          std::vector<std::string>& categories) override;
    int InitializeMessageFiles(int16_t market) override;
    int AppendMessageRecord(const MESSAGE_AREA_RECORD* rec, int16_t market, int ownTransaction) override;
    int AnyNewMessage(int32_t messageTime, int16_t market) override;
    int AnyNewMessage(int32_t sequenceLow, int32_t sequenceHigh, int16_t market) override;
    int GetAllFilteredMsgLines(std::vector<std::string>& lines, int16_t market) override;
    int GetLastMessageLines(std::vector<std::string>& refused, std::vector<std::string>& accepted,
                                    int maxLines, int16_t market) override;
    // message sequence numbers and times
    int GetLastSeqNo(uint8_t* seq, int16_t stream, int16_t index) override;
    int GetLastSeqNoForDwnloadReq(uint8_t* seq, int16_t index) override;
    int GetLastMessageSeqNo(uint8_t* seq, int16_t index) override;
    int GetLastIntSeqNo(uint8_t* seq, int16_t index) override;
    int GetLastMessageTime(int32_t* time, int16_t index) override;
    int GetFirstMessageTime(int32_t* time, int16_t index) override;
    // outstanding-order pages and totals
    int GetAllFOLDBOORecords(int action, const ldb_order_key_contract* filter, void* displayRows,
                                     int pageSize, int side, IOSOrdersModel* model, ldb_order_info* firstRows,
                                     ldb_order_info* lastRows, int selector, int ignored,
                                     const int32_t* sideFlags) override;
    int GetAllCMLDBOORecords(int action, const ldb_order_key_contract* filter, void* displayRows,
                                     int pageSize, int side, IOSOrdersModel* model,
                                     ldb_auction_order_info* firstRows, ldb_auction_order_info* lastRows,
                                     int selector, int ignored, const int32_t* sideFlags) override;
    int GetFOOOTotals(const ldb_order_key_contract* filter, double* totals, int selector,
                              IOSOrdersModel* model) override;
    int GetCMOOTotals(const ldb_order_key_contract* filter, double* totals, int selector,
                              IOSOrdersModel* model) override;
    void FillIndexForStopLossBookFO(ldb_order_key_stoploss* key, const ldb_order_key_contract* filter) override;
    int GetNewSecurityCMAuction(OS_JUMP_REQUEST request) override;
    int GetFOLDBOORecords(int action, const ldb_order_key_contract* key, ldb_order_info* row) override;
    int GetFOLDBOORecords(int action, const ldb_order_key_stoploss* key, ldb_order_info* row) override;
    int GetCMLDBOORecords(int action, const ldb_order_key_cm* key, ldb_order_info* row) override;
    // order and trade listings
    int GetDisplayRecordsForOutOrdVList(std::vector<ldb_order_info>& rows) override;
    int GetDisplayRecordsForPrvTrdVList(std::vector<ldb_order_info>& rows) override;
    int GetAllTradesData(std::vector<ldb_order_info>& rows) override;
    int GetAllLatestTrdes(ldb_order_key_latest_trade start, std::vector<ldb_order_info>& rows,
                                  int16_t index) override;
    int GetAllTradesOfContract(const ldb_order_key_g* key, std::vector<ldb_order_info>& rows) override;
    int GetAllRowsFromFillNo(const ldb_order_key_fill* key, std::vector<ldb_order_info>& rows,
                                     int16_t index) override;
    int ReadTradeRowByTradeNo(const ldb_order_key_fill* key, ldb_order_info* row, int16_t index) override;
    int ReadTradeRowsByTradeNo(const ldb_order_key_fill* key, std::vector<ldb_order_info>& rows,
                               int16_t index) override;
    int FillModifiedTradeAccounts(std::vector<ldb_order_info>& rows) override;
    int GetAllOrderNumbers(std::vector<double>& numbers, int selector, int16_t index) override;
    int GetAllAuctionOrderNumbers(std::vector<double>& numbers, int selector, int16_t index) override;
    int GetDisplayRecordsFromDB(int mode, ldb_order_info* row, IPrevTradeModel* model, int16_t index) override;
    int GetDisplayRecordsFromDB(int mode, ldb_auction_order_info* row, IPrevTradeModel* model,
                                        int16_t index) override;
    int GetActivityRecord(ldb_order_key_activity key, int forward, int16_t index,
                                  IActivityLogHelper* helper) override;
    int GetOSInd(double orderNumber, const uint8_t* rest16, char* modText, char* cxlText, int ignored,
                         char* rejText, int16_t index) override;
    int GetOrderNoFormAccCPCode(ldb_order_key_account key, std::map<double, double>& numbers) override;
    int GetOrderNoFormAccCPCode(ORDER_CONTRACT_REQUEST request, std::map<double, double>& numbers) override;
    // spread, auction and buy-back rows
    int AddSpdOrderTradeRecord(const ldb_spd_order_info* row, int16_t index) override;
    int AddSpdOrdTrdLDB(const ldb_spd_order_info* row, int16_t index, int ownLock) override;
    int GetOrderInfo_SPD(ldb_spd_order_key key, ldb_spd_order_info* row, int16_t index) override;
    int AddAuctionOrderTradeRecord(const ldb_auction_order_info* row, int16_t index) override;
    int AddAuctionOrdConOutLDB(const ldb_auction_order_info* row, int16_t index, int ownLock) override;
    int AddAuctionOrderInfoLDB(int16_t index, int unused1, int unused2,
                                       const ldb_auction_order_info* row) override;
    int GetAuctionOrderTradeInfo(LdbAuctionOrderList& rows, int16_t index) override;
    int ReadAuctionOrderTradeIndexA(ldb_order_key_a key, ldb_auction_order_info* row, int16_t index) override;
    int RecordNewAuctionOrderState(const ldb_auction_order_info* next, int16_t index) override;
    int RecordNewSpreadOrderState(const ldb_spd_order_info* next, int16_t index) override;
    int ReadAuctionOrderHistory(double orderNumber, std::vector<ldb_auction_order_info>& rows, int16_t index) override;
    int ReadSpreadOrderHistory(double orderNumber, std::vector<ldb_spd_order_info>& rows, int16_t index) override;
    int GetAllAuctionData(std::vector<ldb_auction_order_info>& rows) override;
    int GetAllBuyBackRecs(std::vector<ldb_buyback_info>& records) override;
    // ---- end market information, message area, listings, spread and auction rows ----
    // ---- database life cycle, temporary orders, sequence numbers and order defaults ----
    int InitializeAtLogon(int16_t index) override;
    int InitializeIdvDb(int16_t index) override;
    int InitializeIdvFile(int fileNo, int action, int16_t index, int lockAll, int rectype) override;
    int InitializeWatchInfoFiles(int16_t index) override;
    int InitializeIndexData() override;
    int InitializeRptLDB() override;
    int InitializeCommonFile9() override;
    int InitializeCommonFile11() override;
    int InitializeCommonFile13() override;
    int InitializeCommonFile20() override;
    int Batch1EndTime(int32_t storedStamp, int32_t currentEndTime, int16_t index) override;
    int GetStatusRecordTime(ldb_user_status_info* out, int16_t index) override;
    int StoreLdbDownloadStatus(int32_t time, int16_t index) override;
    int BeginWriteBatch(int16_t index) override;
    int EndWriteBatch(int16_t index) override;
    int BeginCommitGroup(int16_t index) override;
    int EndCommitGroup(int16_t index) override;
    bool InCommitGroup(int16_t index) override;
    int UpdateUserStatus(ldb_user_status_info rec, int16_t index) override;
    int SetReinitialiseIndicator(int16_t value, int16_t index) override;
    int ReadUserPassword(std::string& out, int16_t index) override;
    int UpdateUserPassword(const char* password, int16_t index) override;
    int CheckUserPassword(const char* password, int16_t index) override;
    int RestoreOldClientMasterFromFile(int16_t market) override;
    int RestoreOldPortfFromFile(int16_t market) override;
    int RestoreOldSDFromFile(int16_t market) override;
    int RestoreOldOEDFromFile(int16_t market) override;
    int RestoreClients(const std::vector<ldb_client_info>& records) override;
    int RestoreDebClients(const std::vector<ldb_debarredcli_info>& records) override;
    int RestoreOrderDefaults(ldb_orderdefaults_info rec, int16_t index) override;
    int RestoreShortDescriptors(const std::vector<ldb_shortdescriptor_info>& records, int16_t index) override;
    int SetIntSeq(int32_t first, int32_t second, int16_t index) override;
    int SetIntSeq(int32_t first, int32_t second, int16_t index, int lockFlag) override;
    void WriteErrorLinesToLog() override;
    void ReinitialiseCommonDB(int mode, int16_t market) override;
    int MarkCommonDBRestored() override;
    int InitializeTmpOrdInfo(int16_t index) override;
    int UpdateTmpOrdInfo(int16_t index) override;
    int GetUniqueSeqNo(int32_t* out, int16_t index) override;
    int StoreUniqueSeqNo(int32_t sequence, int16_t index) override;
    int RestoreUniqueSeqNo(const ldb_uniqueseq_info* rec, int16_t index) override;
    int UpdateOpenInterestValue(int32_t token, const ldb_openinterest_info* source, int16_t* status) override;
    // ---- end database life cycle, temporary orders, sequence numbers and order defaults ----
    // ---- clients, debarred clients and SUOQL ----
    int SearchClientDB(CLIENT_SEARCH criteria) override;
    int ModifyClientDB(ldb_client_info rec) override;
    int GetClientRecord(ldb_client_info rec) override;
    int ReadClientOfAccount(const std::string& account, int16_t market, ldb_client_info* out) override;
    int ReadClientInfo(CLIENT_MEMBER_QUERY query) override;
    int ReadAllClientInfo(std::vector<ldb_client_info>& out) override;
    int ReadMultipleClient(std::vector<ldb_client_info>& out) override;
    int SearchDebarredClientDB(DEBARRED_SEARCH criteria) override;
    int ModifyDebarredClientDB(ldb_debarredcli_info rec) override;
    int SearchDebarredClientDBModOp(DEBARRED_CHANGE change) override;
    int GetDebarredClient(ldb_client_key key) override;
    int SearchDebarredClientOnAccount(const char* account, const char* memberId, ldb_debarredcli_info* out) override;
    int IsDebarredCliDBEmpty() override;
    int ReadSUOQLFirstRecord(ldb_suoql_info* out, int16_t index) override;
    int ReadSUOQLRecordEQ(const char* symbol, ldb_suoql_info* out, int16_t index) override;
    int ReadSUOQLRecordGT(const char* symbol, ldb_suoql_info* out, int16_t index) override;
    int RewriteSUOQLLDB(int16_t index, const char* symbol, const ldb_suoql_info* rec) override;
    int UpdateSUOQLFromMessage(const uint8_t* msg, size_t length, int16_t index) override;
    int UpdateSUOQLLDBOnResponse(const ldb_suoql_info* rec, const char* symbol, const uint8_t* answer,
                                 size_t length, int16_t index) override;
    // ---- end clients, debarred clients and SUOQL ----
    // ---- order and trade store, spread and auction store ----
    int ReadOrderTradeIndexB(const ldb_order_key_a* key, ldb_order_info* row, int16_t index,
                             int lockFlag) override;
    int ReadOrderTradeIndexL(int16_t index, ldb_order_key_l key, ldb_order_info* row) override;
    int ReadOrderTradeIndexFillNo(const ldb_order_key_fill* key, ldb_order_info* row, int16_t index) override;
    int ReadOrderTradeIndexG(const ldb_order_key_g* key, ldb_order_info* row, int16_t index) override;
    int ReadOrderTradeNxtIndexG(const void* ignored, ldb_order_info* row, int16_t index) override;
    int GetTradeGT(const ldb_order_key_trade* key, ldb_order_info* row, int16_t index) override;
    int GetTradeLT(const ldb_order_key_trade* key, ldb_order_info* row, int16_t index) override;
    int GetTradeNext(const void* ignored, ldb_order_info* row, int16_t index) override;
    int GetTradePrev(const void* ignored, ldb_order_info* row, int16_t index) override;
    int ReadTrdInfoLE(ldb_order_key_a key, ldb_order_info* row, int16_t index) override;
    int ReadTradeIndexB(int16_t index, ldb_order_key_a key, ldb_order_info* row) override;
    int ReadTrdIdxFillNo(int16_t index, int32_t fillNumber, ldb_order_info* first, ldb_order_info* second,
                         int* found) override;
    int ReadOrderTradeIndexForRTO(const ldb_order_key_a* key, LdbOrderList& rows, int16_t index) override;
    int GetTradesData(ldb_order_key_proclient key, std::vector<ldb_order_info>& rows) override;
    int GetTotalRecordsFromDB(const ldb_order_key_g* key, ldb_order_info* row, ITradeTotals* totals,
                              int16_t index) override;
    int KeepTotalRecordsFromDB(const ldb_order_key_g* key, ITradeTotals* totals, KEPT_TRADE_TOTALS* kept,
                               bool auction, int16_t index) override;
    int RewriteOrdTrdLDB_Ptr_sIndexB(const ldb_order_key_a* key, const ldb_order_info* row, int16_t index,
                                     int ownTransaction) override;
    int RewriteOrdTrdLDB(ldb_order_key_a key, const ldb_order_info* row, int16_t index) override;
    int RewriteOrdTrdLDB(ldb_order_key_a key, const ldb_order_info* row, int16_t index,
                         int ownTransaction) override;
    int RewriteOrderInfoLDB(int16_t index, ldb_order_key_l key, const ldb_order_info* row) override;
    int UpdateLDBIndexBRec(const ldb_order_key_a* key, int transactionCode, int32_t price,
                           int16_t index) override;
    int UpdateOnStopNotfnLDB(STOP_NOTIFICATION notice) override;
    int UpdateOrderLDBForPostClose(POST_CLOSE_NOTICE notice) override;
    int ReadTrdInfoOnPcptMod(int16_t index, int32_t fillNumber, int16_t latestStatus, int32_t activityTime,
                     const char* buyParticipant, const char* sellParticipant) override;
    int UpdateTrdIdxFillNoLastTrdStatus(int32_t fillNumber, int16_t* status, ldb_order_info* row,
                                        int16_t index) override;
    int UpdateTrdIdxFillNoPair(int32_t fillNumber, int16_t* status, ldb_order_info* row, int16_t index) override;
    int ReadOrderTrade(ldb_order_info* row, int16_t index) override;
    int ReadAuctionOrderTradeByKeyA(ldb_order_key_a key, ldb_auction_order_info* row, int16_t index) override;
    int ReadAuctionOrderTradeIndexB(const ldb_order_key_a* key, ldb_auction_order_info* row, int16_t index,
                                    int lockFlag) override;
    int ReadAuctionOrderTradeIndexL(int16_t index, ldb_order_key_l key, ldb_auction_order_info* row) override;
    int ReadOrderTradeIndexG(const ldb_order_key_g* key, ldb_auction_order_info* row, int16_t index) override;
    int GetTradeGT(const ldb_order_key_trade* key, ldb_auction_order_info* row, int16_t index) override;
    int GetTradeLT(const ldb_order_key_trade* key, ldb_auction_order_info* row, int16_t index) override;
    int GetTradeNext(const void* ignored, ldb_auction_order_info* row, int16_t index) override;
    int GetTradePrev(const void* ignored, ldb_auction_order_info* row, int16_t index) override;
    int ReadAuctionTrdInfoLE(ldb_order_key_a key, ldb_auction_order_info* row, int16_t index) override;
    int ReadAuctionTradeIndexB(int16_t index, ldb_order_key_a key, ldb_auction_order_info* row) override;
    int ReadTrdIdxFillNoAuction(int16_t index, int32_t fillNumber, ldb_auction_order_info* first,
                        ldb_auction_order_info* second, int* found) override;
    int GetTotalRecordsFromDB(const ldb_order_key_g* key, ldb_auction_order_info* row, ITradeTotals* totals,
                              int16_t index) override;
    int RewriteAuctionOrdTrdLDB(const ldb_order_key_a* key, const ldb_auction_order_info* row,
                                int16_t index) override;
    int RewriteAuctionOrdTrdLDB(const ldb_order_key_a* key, const ldb_auction_order_info* row, int16_t index,
                                int ownTransaction) override;
    int RewriteAuctionOrderInfoLDB(int16_t index, ldb_order_key_l key,
                           const ldb_auction_order_info* row) override;
    int ReadOrderTrade(ldb_auction_order_info* row, int16_t index) override;
    int ReadSpdOrderTradeIndexA(const ldb_spd_order_key* key, ldb_spd_order_info* row, int16_t index) override;
    int ReadSpdOrderTradeIndexB(const ldb_spd_order_key* key, ldb_spd_order_info* row, int16_t index,
                                int lockFlag) override;
    int ReadSpdOrderTradeIndexForRTO(const ldb_spd_order_key* key, LdbSpreadOrderList& rows,
                                     int16_t index) override;
    int RewriteSpdOrderTradeIndexA(const ldb_spd_order_key* key, const ldb_spd_order_info* row,
                                   int16_t index) override;
    int RewriteSpdOrdTrdLDB(const ldb_spd_order_key* key, const ldb_spd_order_info* row, int16_t index,
                            int ownTransaction) override;
    int GetSpreadInfo(LdbSpreadOrderList& rows) override;
    int GetSpdDisplayRecordsForOutOrdVList(std::vector<ldb_spd_order_info>& rows) override;
    int GetSpdActivityLog(ldb_spd_key_legpair key, LdbSpreadOrderList& rows) override;
    int LDBReadSpdOrd(ldb_spd_key_status key, std::vector<ldb_spd_order_info>& rows,
              const SPD_CLIENT_FILTER* filter, int16_t index, int side) override;
    int GetSpdTradeData(std::vector<LEG_TRD>& legs, const ldb_spd_order_info* order, ldb_order_key_a key,
                IMultiLegOrderStatus* status, int16_t index) override;
    // ---- end order and trade store, spread and auction store ----
    // ---- clients, portfolios, positions, limits, maintenance and further master reads ----
    int GetMarketInfoRecord(ldb_market_info_idx_mkttkbkau key, ldb_market_info* out) override;
    int GetIndexValueByToken(int32_t token, ldb_index_info* out) override;
    int GetTokenMarketRecord(int32_t token, int16_t bookType, int32_t further, ldb_watch_info* out,
                             int16_t index) override;
    int GetSpdMarketInfo(int32_t token1, int32_t token2, ldb_spdmarket_info* out) override;
    int AddClient(ldb_client_info rec) override;
    int DeleteClient(ldb_client_info rec) override;
    int GetClientAccInfo(CLIENT_ACC_QUERY query) override;
    int AddDebarredClient(ldb_debarredcli_info rec) override;
    int DeleteDebarredClient(ldb_debarredcli_info rec) override;
    int GetClientInfo(DEBARRED_QUERY query) override;
    int GetOrderDefaults(ORDER_DEFAULTS* out, int16_t index) override;
    int WriteOrderDefaults(ORDER_DEFAULTS rec) override;
    int GetOrdEntLim(ORD_ENT_LIM_QUERY query) override;
    int AddTransactionCostToDB(const ldb_transaction_cost_inst* rec, int16_t index) override;
    int FetchEntryLimit(ldb_pricelimit_info* out, const char* key8) override;
    int InitializeUserStatus(int16_t index) override;
    int CheckSymbolInSUOQLLDB(const char* symbol, int16_t index) override;
    int GetSUOQLRecord(ldb_suoql_key symbol, uint8_t* out28, int16_t index) override;
    int GetSUOQLTimes(int32_t* out2, int16_t index) override;
    int GetContractOrderLimit(ldb_ord_ent_lim_key key, ldb_ord_ent_lim* out, int16_t index) override;
    int GetContractOrderLimitValues(ldb_ord_ent_lim_key key, ldb_ord_ent_lim* out, int16_t index) override;
    int AddTradeRecordUpdatingOrder(const ldb_order_info* trade, double orderNumber, int16_t latestStatus,
                                            int32_t activityTime, int32_t fillNumber, int unused,
                                            int transactionCode, int16_t index) override;
    int AddAuctionTradeRecordUpdatingOrder(const ldb_auction_order_info* trade, double orderNumber,
                                                   int16_t latestStatus, int32_t activityTime, int32_t fillNumber,
                                                   int unused, int transactionCode, int16_t index) override;
    int UpdateAuctionOrderAndAddTrade(const ldb_auction_order_info* next,
                                              const ldb_auction_order_info* source, double orderNumber,
                                              int16_t latestStatus, int32_t activityTime, int32_t fillNumber,
                                              int unused, int copyAll, int16_t index) override;
    int UpdateAuctionOrderAndAddTradeB(const ldb_auction_order_info* next,
                                               const ldb_auction_order_info* source, double orderNumber,
                                               int16_t latestStatus, int32_t activityTime, int32_t fillNumber,
                                               int unused, int copyAll, int16_t index) override;
    int UpdateSecurityAndOpenOrders(int32_t token, int32_t firstValue, int16_t secondValue, int32_t price,
                                            int16_t index) override;
    int AddPasswordRecord(const char* password, int16_t index) override;
    int AddExPlRec(ldb_expl_info rec, int16_t index) override;
    int GetExPLOnExplNo(double number, ldb_expl_info* out, int16_t index) override;
    int GetExPlAccNo(EXPL_QUERY query) override;
    int GetExPlAllPro(EXPL_QUERY query) override;
    int GetExPlAllProCli(EXPL_QUERY query) override;
    int GetExPlRecords(EXPL_NUMBER_QUERY query) override;
    int GetExPlInfo(std::vector<ldb_expl_info>& out) override;
    int GetAllExPlNum(std::vector<double>& out, int16_t index) override;
    int AddGiveUpInfoLDB(int16_t index, const ldb_gvup_info* rec) override;
    int GetGiveupStruct(double orderNumber, int32_t fillNumber, int32_t third, ldb_gvup_info* out,
                                double value, int32_t value32, int16_t index) override;
    int GetGvUpInfo(std::vector<ldb_gvup_info>& out, int16_t index) override;
    int GetMultipleGvUpInfo(std::vector<ldb_gvup_info>& out, int16_t index) override;
    int GetOpNpInfo(OPNP_QUERY query) override;
    int GetOpNpDetails(OPNP_QUERY query) override;
    int GetMultipleOpNpInfo(std::vector<ldb_opnp_info>& out, int16_t index) override;
    int GetMultipleProOpNpInfo(std::vector<ldb_opnp_pro_info>& out, int16_t index) override;
    int GetOpNpProDetails(OPNP_PRO_QUERY query) override;
    int GetOpNpInSeq(std::vector<ldb_opnp_pro_info>& out, int16_t index) override;
    void GetAllCummulativeNetPositionData(std::map<std::string, ldb_netpos_info>& out) override;
    void GetAllCummulativeNetPositionData(std::vector<ldb_netpos_info>& out) override;
    int GetNetPosDetails(ldb_order_key_g key, std::vector<ldb_order_info>& out, int16_t index) override;
    int GetSecurityForNetPos(ldb_contract_key key, ldb_security_info* out) override;
    int AddPortfRecord(ldb_portf_info* rec, int16_t index) override;
    int DeleteLDBPortfRecord(const char* name, int16_t index) override;
    int ReplaceExchangePortfolios(const std::vector<ldb_portf_info>& exchange, int16_t index) override;
    int GetPortfolioInfo(ldb_portf_info* out, int16_t index) override;
    int GetMultiplePortf(LdbPortfolioList& out, int16_t startFlag, int16_t index) override;
    int GetPortfUpdateTime(int32_t* out, int16_t index) override;
    int OnPortfResponce(int16_t count, const uint8_t* entries, size_t length, int16_t index) override;
    int PortfolioExists(const char* name, ldb_portf_info* out, int16_t index) override;
    int GetTotalPortfSecurities(const char* name, LdbPortfolioList& out, int16_t index) override;
    int ReadMultiplePortf(const char* name, LdbPortfolioList& out, int16_t index) override;
    int ReadAllExchPortfsFull(LdbPortfolioList& out, int16_t index) override;
    int ReadPortFolioRecord(const ldb_portf_key* key, ldb_portf_info* out, int16_t index) override;
    int ReadPortfolioInfo1(ldb_portf_info* out, const char* name, int16_t index) override;
    int ReadPortfolioInfo(ldb_portf_info* out, int16_t index) override;
    int ReadPortfolioList(int16_t index, LdbPortfolioList& out) override;
    int ReadPortfolioMembers(const char* name, int16_t index, LdbPortfolioList& out) override;
    int WritePortfolioRecords(const std::vector<ldb_portf_info>& records, int16_t index) override;
    int ReplaceUserPortfolio(const char* name, const std::vector<ldb_portf_info>& records, int16_t index) override;
    int RemoveTokenFromPortfolios(int32_t token, int16_t index) override;
    int WriteInquiryPriceRecord(int32_t token, int32_t price1, int32_t price2, int16_t index) override;
    int CheckShortDescriptor(ldb_shortdescriptor_info rec, int16_t index) override;
    int RemoveOrphanShortDescriptors(int16_t index) override;
    int AddCMMktInfoRecord(const ldb_cmmarket_info* rec, int16_t index) override;
    int HasBroadcastMapRecords() override;
    int GetSpreadLegSecurityValues(SPREAD_LEG_VALUES* block) override;
    int ListAssetRecords(std::map<int32_t, std::string>& out, int16_t* count) override;
    int GetAllAssets(std::vector<ldb_asset_info>& out) override;
    int GetAssetsByName(ASSET_NAME_QUERY query) override;
    int GetAssetRecordsByToken(std::vector<std::unique_ptr<ldb_asset_info>>& out,
                                       const std::vector<int32_t>& tokens, int selectedOnly) override;
    int GetIndexRecordsByToken(std::vector<std::unique_ptr<ldb_index_info>>& out,
                                       const std::vector<int32_t>& tokens, int selectedOnly,
                                       const std::function<bool(const char*)>& accepts) override;
    int GetAllIndexTokens(std::vector<INDEX_TOKEN_ENTRY>& out) override;
    int32_t GetLastIndexUpdateTime() override;
    int GetLastIndexValueRecord(INDEX_VALUE_ENTRY* out) override;
    int GetAllAssetVolIntRates(std::vector<ldb_assetvolforintrate_info>& out) override;
    int GetAllShortDescriptors(std::vector<SHORT_DESCRIPTOR_ENTRY>& out, int16_t index) override;
    int GetCrossCurrencyContractList(CROSS_CURRENCY_LIST_QUERY query) override;
    int GetSpreadContractList(SPREAD_CONTRACT_LIST_QUERY query) override;
    int GetCumExIndicator(int32_t token, char* out8) override;
    int GetSecurityNameAndFaceValue(int32_t token, ldb_security_info* out) override;
    int GetSecurityTokenB(int32_t assetToken, int32_t expiry, int ignored, int32_t* out) override;
    int GetMultipleSecRecord(LdbSecurityList& out, int stopFlag) override;
    int GetInstrumentByNumber(int16_t number, ldb_instrument_info* out) override;
    int GetInstrumentCode(const char* name) override;
    int GetBestTraderid(ldb_market_info_idx_mkttkbkau key, ldb_market_info* out) override;
    int GetPrvTrdStatusInfo(const ldb_market_info_idx_mkttkbkau* key, ldb_market_info* out) override;
    int GetOpenInterestRecord(int32_t token, ldb_openinterest_info* out) override;
    int GetWatchRecord(int16_t number, int16_t second, ldb_watch_composition* out, int16_t index) override;
    int GetWatchRecords(int16_t number, int16_t second, std::vector<ldb_watch_composition>& out,
                                int16_t index, int maxCount) override;
    int GetTokenMarketRecords(std::vector<ldb_watch_info>& out, int16_t index, size_t most) override;
    int GetOpenInterestRecordsFrom(int32_t from, size_t most, std::vector<ldb_openinterest_info>& out,
                                   uint64_t* stamp) override;
    int GetMarketInfoRecordsFrom(int32_t from, size_t most, std::vector<ldb_market_info>& out,
                                 uint64_t* stamp) override;
    uint64_t CommonRecordTypeStamp(int rectype) override;
    uint64_t RecordTypeStamp(int rectype, int16_t index) override;
    int GetNewSecurityFO(OS_JUMP_REQUEST request) override;
    int GetNewSecurityCM(OS_JUMP_REQUEST request) override;
    int ReadTransactionCostFromDB(ldb_transaction_cost_inst* rec, int16_t index) override;
    int ReadTransactionCostFromDBFirstRecord(ldb_transaction_cost_inst* out, int16_t index, int cls) override;
    int UpdateTransactionCostTableForNewInstruments(int16_t market) override;
    // ---- end clients, portfolios, positions, limits, maintenance and further master reads ----
    // ---- net positions, price limits, asset volatility and rates ----
    int InitOrderPriceLimits(ldb_pricelimit_info* out) override;
    int UpdateOrderPriceLimit(ldb_pricelimit_info setting) override;
    int UpdtLDBUserPriceLimits(const uint8_t* msg, size_t length) override;
    int UpdateNetPos(OPNP_UPDATE update) override;
    int InitializeCummulativeNetPosInfo() override;
    int WriteNetPosition(const std::vector<ldb_netpos_info>& positions) override;
    int InitAssetVolIntRateDB(int32_t volatility, int32_t domesticRate, int32_t foreignRate, char kind,
                              int32_t token) override;
    int WriteUserAssetVolIntRateDB(int32_t volatility, int32_t domesticRate, int32_t foreignRate, char kind,
                                   int32_t token, char marker) override;
    int UpdtAssetDBOnVolDomForIntRateBcast(ldb_asset_info rec) override;
    int RestoreTransactionCost(const std::vector<ldb_transaction_cost_inst>& records, int16_t index) override;
    int ClearIndexAndCcilOnce() override;
    int SetCommonResetMarker(int16_t value) override;
    // ---- end net positions, price limits, asset volatility and rates ----
    // ---- market information store ----
    int GetMarketInfoRecordB(int32_t token, int32_t marketAuction, ldb_market_info* out) override;
    int GetMarketInfoFieldB(int32_t token, int32_t* out) override;
    int GetSpotFromMktInfo(int32_t token, ldb_market_info* out) override;
    int ReadCMMktInfoByToken(const int32_t* token, ldb_cmmarket_info* out, int16_t index) override;
    int ReadCMMktInfoByToken(CM_MARKET_QUERY query) override;
    int UpdateCMMktInfo(const ldb_cmmarket_info* rec, int16_t index) override;
    int GetYearHighLow(int32_t token, ldb_yearhilo_info* out) override;
    int UpdateYearHighLowData(int32_t token, const ldb_yearhilo_info* rec) override;
    int GetOpenInterest(int32_t token, ldb_openinterest_info* out) override;
    int UpdateOpenInterest(int32_t token, const ldb_openinterest_info* rec, int dayRange) override;
    int UpdateAuctionMktStatus(const uint8_t* msg, size_t msgLen) override;
    // ---- end market information store ----
    // ---- market-watch rows ----
    int IsCompEmpty(ldb_watch_composition* out, int16_t index) override;
    int AddWatchCompLine(ldb_watch_composition rec, int16_t index, int duplicates) override;
    int WriteWatchCompLine(int32_t lineId, ldb_watch_composition rec, int16_t* status, int16_t index,
                           int create) override;
    int WriteWatchRow(int32_t token, int16_t bookType, int32_t further, const ldb_watch_info* row, int16_t index,
                      int create) override;
    int WriteWatchRowWithMarketData(int32_t token, int16_t bookType, int32_t further, const ldb_watch_info* row,
                                    int16_t* status, int16_t index, int fromSecurity, int create) override;
    int AddWatchPlaceholderRow(int unused, int16_t index) override;
    // ---- end market-watch rows ----
    // ---- exercise, give-up and buy-back records and the offline print ----
    int RewriteExPlRec(ldb_expl_info rec, int16_t index) override;
    int SupersedeExPlRec(const ldb_expl_info& next, int16_t index) override;
    int AddFirstExPlRec(const ldb_expl_info& first, int16_t index) override;
    int ReadGiveUpInfo(int16_t index, ldb_gvup_key key, ldb_gvup_info* out) override;
    int RewriteGiveUpInfoLDB(int16_t index, ldb_gvup_key key, const ldb_gvup_info* rec) override;
    int ReadMultipleGvUpInfo(std::vector<ldb_gvup_info>& out, int16_t index) override;
    int UpdateBuyBackLDB(ldb_buyback_info rec) override;
    int ReadOfflnPrintOrder(LdbOrderList& out, const PRINT_SELECTION& selection, int kind, int16_t index,
                            double from, double to) override;
    int ReadOfflnPrintAuctionOrder(LdbOrderList& out, const PRINT_SELECTION& selection, int kind, int16_t index,
                                   double from, double to) override;
    int ReadOfflnPrintSpdOrder(LdbSpreadOrderList& out, const PRINT_SELECTION& selection, int16_t index,
                               double from, double to) override;
    int ReadOfflnPrintExPl(std::vector<std::unique_ptr<ldb_expl_info>>& out, const PRINT_SELECTION& selection,
                           int16_t index, double from, double to) override;
    // ---- end exercise, give-up and buy-back records and the offline print ----

    // ---- masters, indices, assets, descriptors and the master-file upload ----
    // indices, index values and sub-sectors
    int InitialiseIndexDB(ldb_index_info rec) override;
    // The index broadcast as its handler passes it (count at 40, 72-byte entries from 42);
    // entries beyond length are not read.
    int UpdtIndexOnBcast(const uint8_t* msg, size_t length) override;
    // Fills out from entry number entry of that broadcast: name (trailing blanks cut), the ten
    // values, the 8-byte value, the character and the message's log time; clears offsets 60-61
    // and 85-87; keeps the token. An entry beyond length leaves out as it was. Returns out.
    ldb_index_info* CopyData(ldb_index_info* out, const uint8_t* msg, size_t length, int entry);
    int UpdtIndexOnBcastIndices(ldb_index_info rec) override;
    int GetSpotFromIndexInfo(int32_t token, ldb_index_info* out) override;
    int GetIndexValue(int32_t token, ldb_index_info* out) override;
    int GetIndexInfo(int32_t token, ldb_index_info* out) override;
    int HasIndexRecords() override;
    bool IsIndexInfoConsistent() override;
    int ReadIndexInfo(const std::string& name, std::vector<ldb_index_info>& out) override;
    int ReadAllIndexInfo(std::vector<ldb_index_info>& out) override;
    int WriteIndexMapRecord() override;
    int GetAllIndices(std::map<std::string, int32_t>& values, int16_t* count) override;
    int DeleteInvalidIndexInfoData(const std::vector<INDEX_DATA>& rows) override;
    int AddIndexValuesToLDB(ldb_indexvalue_info value) override;
    int ListIndexValues(const char* name, std::vector<GRAPHPOINT>& points, int32_t* count) override;
    int AddSubSectorIndexToLDB(const ldb_subsector_info* rec, int16_t market) override;
    // broadcast map
    int UpdateBcastMapTable(ldb_bcastmap_info rec) override;
    int ReadBcastMapInfo(ldb_bcast_name name, ldb_bcastmap_info* out) override;
    int ReadBcastMapInfo1(ldb_bcast_name name, ldb_bcastmap_info* out) override;
    int ReadBcastMapByName(ldb_bcast_display_name name, ldb_bcastmap_info* out) override;
    int ReadFirstBcastMapInfo(const char* name, ldb_bcastmap_info* out) override;
    // assets, volatility and rates, dividend and interest figures
    int InitialiseAssetDB(ldb_asset_info rec, int32_t flag) override;
    int WriteAssetInfo(ldb_asset_info rec) override;
    int WriteDealPriceFromAssetBcast(ldb_asset_info rec) override;
    int ReadAssetInfo(int32_t token, ldb_asset_info* out) override;
    int GetAssetRecord(int32_t token, ldb_asset_info* out) override;
    int GetAssetByName(const char* name, ldb_asset_info* out) override;
    int32_t GetLastAssetUpdateTime() override;
    int GetAssetVolIntRateFromDB(char code, int32_t token, ldb_assetvolforintrate_info* out) override;
    int GetDivIrate(int32_t key, ldb_inquiryprice_info* out, int16_t market) override;
    // classification records of the exchange reports
    int ReadIndustryIndexFirstRecord(ldb_industry_info* out) override;
    int ReadIndustryRecordGE(const ldb_industry_info* key, ldb_industry_info* out) override;
    int ReadIndustryRecordGT(const ldb_industry_info* key, ldb_industry_info* out) override;
    int ReadSectorRecordGE(const ldb_sector_info* key, ldb_sector_info* out) override;
    int ReadSectorRecordGT(const ldb_sector_info* key, ldb_sector_info* out) override;
    int ReadSubSectorRecordGE(const ldb_subsector_info* key, ldb_subsector_info* out) override;
    int ReadSubSectorRecordGT(const ldb_subsector_info* key, ldb_subsector_info* out) override;
    // security master from the master files (buffers of ldb/masterlines.h; log may be null)
    void LoadDBObjectContract(ldb_security_info* out, const char* buffer) override;
    void LoadDBObjectSecurity(ldb_security_info* out, const char* buffer) override;
    int UpdateContractData(int32_t token, const char* buffer, int status, std::FILE* log) override;
    int UpdateSecurityData(int32_t token, const char* buffer, int status, std::FILE* log) override;
    // participants
    int GetParticpantInfo(int32_t market, const char* code, ldb_participant_info* out) override;
    int32_t GetLastParticipantUpdateTime(int32_t market) override;
    int UpdateParticipantData(int16_t market, const char* id, const char* buffer, int status,
                                      std::FILE* log) override;
    // spread-contract and cross-currency masters
    void LoadDBObjectContract(ldb_spdcontract_info* out, const char* buffer) override;
    void LoadDBObjectCrossCurrContract(ldb_crosscurrency_info* out, const char* buffer) override;
    int UpdateContractData(const char* buffer, int status) override;
    int RewriteSpdContractInfo(const char* buffer, int lineNumber) override;
    int RewriteCrossCurrContractInfo(const char* buffer, int lineNumber) override;
    int InitialiseSpdContractInfo() override;
    int InitCrossCurrencyContractInfo() override;
    int GetSpdContractInfo(const char* instrument, const char* symbol, const char* months,
                                   ldb_spdcontract_info* out) override;
    int GetSpdContractInfo(int32_t token1, int32_t token2, ldb_spdcontract_info* out) override;
    int GetSpreadCombinations(const char* instrument, const char* symbol, const char* symbol2,
                                      int32_t expiry1, int32_t expiry2, LdbSpreadContractList& out) override;
    int GetCrossCurrencyCombinations(const char* instrument, const char* symbol, int32_t expiry1,
                                             int32_t expiry2, LdbCrossCurrencyList& out) override;
    // short descriptors; the writers keep the installed shared list in step
    void SetDescriptorList(IDescriptorList* list) override;
    int GetShortDescription(ldb_descriptor_text text, ldb_shortdescriptor_info* out, int16_t market) override;
    int GetShortDescriptionB(int16_t marketType, int32_t token, ldb_sd_entry* out, int16_t market) override;
    int GetShortDescriptionByToken(int32_t token, ldb_sd_entry* out, int16_t market) override;
    int GetSDInfo(ldb_descriptor_text prefix, std::vector<ldb_sd_entry>& out, int16_t market) override;
    int GetMultipleSDName(const LdbSecurityList& securities, std::vector<std::string>& names,
                                  int16_t marketType, int16_t market) override;
    int GetAllSD(LdbSecurityList& securities, std::vector<ldb_sd_entry>& descriptors, int16_t market) override;
    // 0 added, 6 rewritten, -3 lock refused, -4 not stored (the shared list then unchanged).
    int AddOrRewriteSecDes(int16_t marketType, int32_t token, const char* text, int16_t market) override;
    // 0 deleted, 5 absent, -3 lock refused, -4 not deleted (the shared list then unchanged).
    int DeleteLDBSecDes(int16_t marketType, int32_t token, int16_t market) override;
    // security master: look-ups, download and broadcast writers, symbol maps and expiries
    int LDBSecurityStatusInfo(ldb_contract_key key, ldb_security_info* out) override;
    int ReadSecurityInfoByInstru(ldb_contract_key key, ldb_security_info* out) override;
    int SecInfoExists(ldb_contract_key key, ldb_security_info* out) override;
    int GetTokenNo(const char* symbol, const char* series, int32_t* token) override;
    int GetSecurityRecordB(const char* symbol) override;
    int ReadNextSecurityInfoByToken(ldb_security_info* out) override;
    // The first token, then each request's token until one is 0 or count requests were read.
    int ReadMultipleSec(int32_t firstToken, LdbSecurityList& out, const ldb_token_request* requests,
                                size_t count) override;
    int16_t GetTickerSelection(int32_t token) override;
    int HasSecurityRecordsA() override;
    int HasSecurityRecordsB(int16_t index) override;
    int HasInstrumentRecords() override;
    int LoadSymbolMapsAndExpiries(std::map<std::string, std::string>& lower,
                                          std::map<std::string, std::string>& upper, int32_t threshold) override;
    int ReadMultipleInstrument(LdbInstrumentList& out) override;
    int ValidateInstrument(std::string name, ldb_instrument_info* out) override;
    int WriteInstrumentRecord(const ldb_instrument_download* rec) override;
    int WriteSecurityRecord(const ldb_security_download* download) override;
    int UpdateSpreadLegs(const ldb_security_info* stored, const ldb_security_info* next,
                                 int32_t deleteFlag) override;
    int FillSpreadLegValues(ldb_spdcontract_info* rec) override;
    int UpdateSecurityRecord(int32_t assetToken, int32_t multiplier, int16_t precision) override;
    int UpdateSecurityEligibility(const std::vector<ldb_eligibility_entry>& entries) override;
    int CopyMarketStatuses(const ldb_security_info* block) override;
    int SetNormalMarketStatus(int16_t status, int selector) override;
    int ResetMarketStatuses(int selector, int ignored, int32_t firstToken, int32_t endToken) override;
    int WriteSecInfo(int32_t token, int ignored, const uint8_t* entry) override;
    // participant and spread-contract download writers
    int WriteParticipantRecord(const ldb_participant_download* rec) override;
    int ResetParticipantFilesIfEmpty() override;
    int WriteSpreadContractRecord(const ldb_spdcontract_download* download) override;
    // ---- end masters, indices, assets, descriptors and the master-file upload ----

protected:
    // The shared read and write patterns that the record families build on. Each returns the
    // result codes above.
    // Read lock "r", exact find, read, free.
    int ReadByKey(int16_t index, int rectype, int field, const void* key, void* rec);
    // Begins a transaction and takes the write lock; null (transaction aborted) when refused.
    DB_CONTEXT* BeginWriteLocked(int16_t index, int rectype);
    // Ends a write begun by BeginWriteLocked: commits when every store succeeded, else aborts so
    // that nothing of it stays. True only when the writes are committed.
    bool FinishWrite(DB_CONTEXT* ctx, bool storesOk);
    // The same for one store's engine flag: 0 committed; the flag when the store failed; -4 when
    // the commit failed after a good store.
    int FinishWriteStatus(DB_CONTEXT* ctx, int flag);
    // Transaction, lock "w", find by key: -5 when present, else create; commit.
    int AddUnique(int16_t index, int rectype, int field, const void* key, const void* rec, int storeFail);
    // Transaction, lock "w", find by key: rewrite when present, else create; commit.
    int WriteByKey(int16_t index, int rectype, int field, const void* key, const void* rec, int storeFail);
    // The adds that order rows (10008) and auction rows (10022) share.
    // Transaction, lock "w", new record, commit: 0, or -4 when refused or not stored.
    int AddRowCommitted(int16_t index, int rectype, const void* row);
    // A new record under the caller's lock, or under an exclusive lock of its own (ownLock): the
    // engine's answer, -4 when that lock is refused.
    int AddRowUnderLock(int16_t index, int rectype, const void* row, int ownLock);
    // Transaction, lock "w", new record, commit: the engine's answer, or the refused lock's.
    int AddRowInTransaction(int16_t index, int rectype, const void* row);
    // The latest-state rule of order, auction and spread rows, in one transaction under the
    // write lock: the latest row of next's order number (found by field, a key of order number
    // and row kind) is rewritten with row kind 0 and next is added. 0; -2 when the order has no
    // latest row; -4 when the lock or a store fails. Nothing is stored unless all is.
    template <typename Key, typename Row>
    int DemoteLatestAndAdd(int16_t index, int rectype, int field, const Row* next);
    // Every row of a record type in stored order, under the read lock: 0, LDB_ABSENT when none,
    // LDB_LOCKFAIL when the lock was refused.
    template <typename Row>
    int ReadAllRows(int16_t index, int rectype, std::vector<std::unique_ptr<Row>>& rows);
    // The records of the common database's rectype by field (a key that begins with the token)
    // from the first key of from on, as GetOpenInterestRecordsFrom tells.
    template <typename Rec>
    int ReadRecordsFromToken(int rectype, int field, int32_t from, size_t most, std::vector<Rec>& out,
                             uint64_t* stamp);
    // Every row of one order in the order of field (a key of order number first, of type Key),
    // under the read lock: 0; -2 none; -3 lock refused.
    template <typename Key, typename Row>
    int ReadRowsOfOrder(int16_t index, int rectype, int field, double orderNumber, std::vector<Row>& rows);

    CRDMAppDatabase m_AppDb;
    // Participants' statuses found by GetParticpantInfo, by market and code.
    CKeptReads<std::pair<int32_t, std::string>, char> m_KeptParticipants;
    // Asset records found by token (every trade of a future reads its underlying's price).
    CKeptReads<int32_t, ldb_asset_info> m_KeptAssets;
    // What every order's checks and every watch row read several times: instruments by name,
    // securities by token and by contract (the key's bytes), found or not. A contract asked for
    // and absent is asked again and again (a file naming an unknown one, a trade of a contract the
    // master lacks); its absence is kept like a record, under the table's stamp, so the first
    // write of the table (an upload, a logon download, any other) drops it with the rest.
    template <typename Rec>
    struct KeptLookup {
        int rc = 0;
        Rec rec{};
    };
    CKeptReads<std::string, KeptLookup<ldb_instrument_info>> m_KeptInstruments;
    CKeptReads<int32_t, KeptLookup<ldb_security_info>> m_KeptSecurities;
    CKeptReads<std::string, KeptLookup<ldb_security_info>> m_KeptContracts;
    // Securities by another key (field, exact or not, and the key's bytes): each host answer's
    // line reads its symbol's precision, each trade its contract's token.
    CKeptReads<std::string, KeptLookup<ldb_security_info>> m_KeptSecurityKeys;
    // The instrument of name (up to 8 bytes) into out: 0, LDB_ABSENT, LDB_LOCKFAIL; kept as above.
    int ReadInstrumentKept(const char* name, ldb_instrument_info* out);
    // The few clients a search by account found (the search's texts and the member; every order
    // of a client looks its entry up), and whether the search found any.
    struct KeptClients {
        int rc = 0;
        std::vector<ldb_client_info> found;
    };
    static constexpr size_t kMostClientsKept = 8;
    CKeptReads<std::string, KeptClients> m_KeptClientSearches;
    // Clients read by their whole key (the key's bytes), found or not: a bulk file or an order
    // entry names one account at a time, each looked up more than once.
    CKeptReads<std::string, KeptLookup<ldb_client_info>> m_KeptClients;
    // The client master whole, by its account-and-member key's bytes, read in one walk and kept
    // under the type's stamp: a bulk file names thousands of accounts, each once, and each miss
    // of m_KeptClients would be a statement of its own. The first account asked for after the
    // master changes is read alone (an order after each change walks nothing); another one
    // reads the master whole, and the rest find their client, or its absence, here. A master of
    // more than kMostClientsWhole is not kept whole; its accounts are read one by one.
    struct ClientMaster {
        std::mutex lock;
        uint64_t stamp = 0;    // the stamp the kept master was read under
        uint64_t askedAt = 0;  // the stamp under which asked was read alone
        std::string asked;
        bool whole = false;
        std::unordered_map<std::string, ldb_client_info> byKey;
    };
    static constexpr size_t kMostClientsWhole = 50000;
    ClientMaster m_ClientMaster;
    // The client of key from the master kept whole, read first when it is not kept under stamp:
    // LDB_OK, LDB_ABSENT, LDB_LOCKFAIL, or -1 when the account is to be read alone (the first
    // since a change, a master too large to keep, a walk that failed).
    int ReadClientOfWholeMaster(uint64_t stamp, const ldb_client_key& key, ldb_client_info* out);
    // Whether a client is debarred (the key's bytes), and a contract's order entry limit by
    // database and key, found or not.
    CKeptReads<std::string, int> m_KeptDebarred;
    struct KeptLimit {
        int rc = 0;
        ldb_ord_ent_lim rec{};
    };
    CKeptReads<std::pair<int16_t, std::string>, KeptLimit> m_KeptLimits;
    // Whether the user follows an instrument's price limits (has an order entry limit for it):
    // the download asks once for each of its contracts.
    CKeptReads<std::string, bool> m_KeptLimitFollowing;
    // The stored asset of token, whole: 0, the engine's flag when it is absent, LDB_LOCKFAIL when
    // the read lock is refused.
    int ReadAssetKept(int32_t token, ldb_asset_info* out);
    // Market pictures by token, found or not (every order's reference-price check reads its
    // contract's, and a contract nobody traded yet has none). The broadcasts' store rewrites the
    // table burst by burst, which moves its stamp: between bursts the answer comes from here.
    struct KeptMarket {
        int rc = 0;
        ldb_market_info rec{};
    };
    CKeptReads<int32_t, KeptMarket, 1024> m_KeptMarkets;
    // A new contract's text for the contract-text map, built under the map's lock; kept so that
    // a download of a hundred thousand contracts reuses its memory.
    std::string m_strContractText;
    // The stored picture of token (its first book by key 1047), as ReadByKey answers it.
    int ReadMarketKept(int32_t token, ldb_market_info* out);
    void* m_pApp;
    // The error-line ring that WriteErrorLinesToLog writes out (nothing fills it).
    char m_szErrorLines[5][50] = {};
    int16_t m_nErrorLinePos = 0;

    // ---- orders, securities, contracts and instruments: helpers ----
    enum class OrderRead { Exact, OrNext, OrPrev, After, Before, Next, Prev };
    // One order row by key into row (untouched when none): 0, -2, -3.
    int ReadOrderRow(int16_t index, int field, const void* key, ldb_order_info* row, OrderRead how);
    // The security of a token (without the read lock when lock is false): 0, -2, -3.
    int ReadSecurityRecord(int32_t token, ldb_security_info* out, bool lock);
    // One security by a key, exact or the greatest key not above it: 0, -2, -3. With keySize (the
    // key's bytes), a found security is kept and a read of the same key under the same stamp of
    // the security table is answered from there.
    int ReadSecurityByKey(int field, const void* key, ldb_security_info* out, bool orPrevious, size_t keySize = 0);
    int SelectByContract(ldb_contract_key criteria, LdbSecurityList& out, bool strike);
    int ListAllSecurities(LdbSecurityList& out, bool tradableOnly);
    int ReadCrossCurrency(int field, const void* key, ldb_crosscurrency_info* rec);
    // ---- end orders, securities, contracts and instruments: helpers ----
    // ---- market information, message area, listings, spread and auction rows: helpers ----
    // Merges a market picture into the stored record of its key (or creates it) inside the
    // caller's transaction and write lock; keepOrders keeps the stored order entries, keepDepth
    // the stored depth.
    int MergeMarketInfo(DB_CONTEXT* ctx, int32_t token, int32_t marketAuction, const ldb_market_info* rec,
                        bool keepOrders, bool keepDepth);
    template <typename Row>
    int OutstandingPageWalk(int rectype, int plainKey, int stopKey, int action, const ldb_order_key_contract* filter,
                            void* displayRows, int pageSize, int side, IOSOrdersModel* model, Row* firstRows,
                            Row* lastRows, int selector, const int32_t* sideFlags, const char* caption);
    template <typename Row>
    int OutstandingTotals(int rectype, int plainKey, int stopKey, const ldb_order_key_contract* filter,
                          double* totals, int selector, IOSOrdersModel* model, const char* caption);
    template <typename Row>
    int PrevTradePageWalk(int rectype, int field, int mode, Row* row, IPrevTradeModel* model, int16_t index);
    // ---- end market information, message area, listings, spread and auction rows: helpers ----
    // ---- database life cycle and clients: helpers ----
    // The status record (10007) read under the write lock, changed and rewritten in one
    // transaction: 0, or -2 (lock refused, no record, rewrite failed).
    template <typename Change>
    int RewriteStatusRecord(int16_t index, Change change);
    // Every record in one transaction under the write lock, all or none: the commit's flag,
    // the refused lock's flag, or 1 when a store failed.
    template <typename Rec>
    int StoreAllRecords(int16_t index, int rectype, const std::vector<Rec>& records);
    // The SUOQL time record set to a pair of int32 as the host gives them: 0 rewritten, -2
    // made, else the refused lock's or failed store's flag.
    int StoreSuoqlTimes(int16_t index, const uint8_t* timePair);
    template <typename Rec, typename Same, typename Extra>
    int ModifyMasterRecord(int rectype, int field, const ldb_client_key& key, const Rec& changed, int lockResult,
                           Same same, Extra extra);
    // ---- end database life cycle and clients: helpers ----
    // ---- order and trade store: helpers (order rows and auction rows alike) ----
    // Positions the key as asked (Next/Prev step from this thread's position) and reads.
    template <typename Row>
    int16_t PositionAndRead(DB_CONTEXT* ctx, int field, const void* key, Row* out, OrderRead how);
    // One row into row (untouched when none), under the read lock unless lock is false: 0, -2, -3.
    template <typename Row>
    int ReadFamilyRow(int16_t index, int rectype, int field, const void* key, Row* row, OrderRead how, bool lock);
    template <typename Row>
    int RewriteFamilyRow(int16_t index, int field, const void* key, const Row* row, bool ownTransaction,
                         int lockResult);
    template <typename Row, typename Match>
    int WalkBackToMatch(int16_t index, const ldb_order_key_a& key, Row* row, Match match);
    template <typename Row>
    int ReadFillPair(int16_t index, int32_t fillNumber, Row* first, Row* second, int* found);
    template <typename Row>
    int AddTradeTotals(const ldb_order_key_g* key, Row* row, ITradeTotals* totals, int16_t index);
    template <typename Row>
    int KeepTradeTotals(const ldb_order_key_g& key, ITradeTotals* totals, KEPT_TRADE_TOTALS* kept, int16_t index);
    template <typename Row>
    int ReadNextOfContract(Row* row, int16_t index);
    template <typename Row>
    int TradeKeyStep(const void* key, Row* row, int16_t index, OrderRead how);
    template <typename Row>
    int ReadOpenOrders(int16_t index, int rectype, int field, const void* key, std::vector<std::unique_ptr<Row>>& rows);
    // ---- end order and trade store: helpers ----
    // ---- masters, indices, assets, descriptors and the master-file upload: helpers ----
    template <typename Change>
    int RewriteStoredAsset(int32_t token, Change change);
    template <typename Rec>
    int ReadClassification(int rectype, int field, const Rec* key, Rec* out, int how);
    int MergeSecurityLine(int32_t token, const char* buffer, int status, std::FILE* log, bool contract);
    int DeleteSecurityOfLine(int32_t token, const ldb_security_info& stored, std::FILE* log, bool contract);
    int AddMasterRecordShowingFailure(int rectype, const void* rec);
    // One data file of the common database emptied under its type's write lock.
    int EmptyCommonFile(int rectype, int16_t file);
    // 0 when the record type of the database has a first record; -2 otherwise.
    int HasFirstRecord(int16_t index, int rectype);
    int ReadEntry(int16_t market, int field, const void* key, ldb_sd_entry* out);
    IDescriptorList* m_pDescriptorList = nullptr;
    // Order or auction rows of a print selection in stored order, copied into order-row blocks.
    template <typename Row>
    int SelectRowsForPrint(int rectype, LdbOrderList& out, const PRINT_SELECTION& selection, int kind,
                           int16_t index, double from, double to);
    // The market-watch row of (token, book, further), else the placeholder row, positioned and
    // read into out inside the caller's write: true when one is there.
    bool FindWatchRow(DB_CONTEXT* ctx, int32_t token, int16_t bookType, int32_t further, ldb_watch_info* out);
    // ---- end masters, indices, assets, descriptors and the master-file upload: helpers ----
};
