// COCData: the option chain's data object, a member of the chain window (window type 77) and used
// only on its thread. It subscribes the chain's contracts, underlying and futures at the
// market-watch thread, keeps what that thread forwards in four small price sources and says which
// one the last message changed; it sets a chain up from the local database (contracts, strikes,
// rates, each contract's values and implied volatility); and it keeps the chain's settings and
// writes its export file.
//
// Market data arrives as thread 5's delivery to the chain (marketwatch/mwresults.h): WM_HOST_DATA
// with wParam the held result set and lParam the shared broadcast node (header in host order,
// body big-endian). OnMarketData reads the node and never writes it, and releases both once.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/utility.h"
#include "ldb/lookupkeys.h"
#include "ldb/records.h"
#include "marketwatch/mwresults.h"
#include "platform/wintypes.h"

class CMWResultSet;
struct CMWThrdHndResult;

// The underlying's capital-market book (7208 of market 0): its price and the implied volatilities
// thread 5 worked out for the chain's contracts against it.
class COCDataMBPCM {
public:
    virtual ~COCDataMBPCM() = default;
    void Clear();

    int32_t lToken = 0;
    int32_t lPrice = 0;  // hundredths, as received
    std::map<int32_t, double> mapImpliedVolatility;  // contract token -> percent
};

struct OC_MBP_FO_ENTRY {
    int32_t lToken = 0;
    int32_t lTradedQty = 0;
    int32_t lBidQty = 0;
    double dBidPrice = 0;
    int32_t lOfferQty = 0;
    double dOfferPrice = 0;
    double dLtp = 0;                 // -1 for market type 2
    double dImpliedVolatility = 0;   // -1 when thread 5 had none
    int32_t iMarketType = 0;
    int32_t iMarketKind = 0;
    double dChangeInLtp = 0;
};

// The contracts' own books (7208 of market 1), normal market only.
class COCDataMBPFO {
public:
    static constexpr int kEntries = mwwire::kChainBookRecords;
    virtual ~COCDataMBPFO() = default;
    void Clear();

    int32_t nCount = 0;
    std::array<OC_MBP_FO_ENTRY, kEntries> entries{};
};

struct OC_ROUND_ROBIN_ENTRY {
    int32_t lToken = 0;
    int32_t iMarketKind = 0;
    int32_t lBidQty = 0;
    double dBidPrice = 0;
    int32_t lOfferQty = 0;
    double dOfferPrice = 0;
    double dLtp = 0;
    int32_t lOpenInterest = 0;
    double dImpliedVolatility = 0;  // -1 when thread 5 had none
    double dChangeInLtp = 0;
};

// The market-watch round robin (7201 of market 1).
class COCDataRoundRobinFO {
public:
    static constexpr int kEntries = mwwire::kChainRoundRobinRecords;
    virtual ~COCDataRoundRobinFO() = default;
    void Clear();

    int32_t nCount = 0;
    std::array<OC_ROUND_ROBIN_ENTRY, kEntries> entries{};
};

struct OC_TICKER_ENTRY {
    int32_t lToken = 0;
    int32_t iMarketType = 0;
    int32_t lOpenInterest = 0;
};

// The ticker (7202 of market 1): open interest.
class COCDataTickerFO {
public:
    static constexpr int kEntries = mwwire::kChainTickerRecords;
    virtual ~COCDataTickerFO() = default;
    void Clear();

    int32_t nCount = 0;
    std::array<OC_TICKER_ENTRY, kEntries> entries{};
};

// Strike (hundredths) -> the chain's contract of that side; the records are the window's.
using OcStrikeMap = std::map<int32_t, ldb_security_info*>;

// The values of one contract for its row.
struct OC_CONTRACT_VALUES {
    double dLtp = 0;
    int32_t lTradedQty = 0;
    int32_t lBidQty = 0;
    double dBidPrice = 0;
    int32_t lOfferQty = 0;
    double dOfferPrice = 0;
    double dImpliedVolatility = 0;  // percent; -1 when none can be worked out
    int32_t lOpenInterest = 0;      // -1 when not known
};

class COCData {
public:
    // Which source the last message changed.
    enum : int32_t { kNoUpdate = -1, kUpdateCM = 0, kUpdateFO = 1, kUpdateRoundRobin = 2, kUpdateTicker = 3 };
    // Underlying tokens up to this one are assets.
    static constexpr int32_t kLastAssetToken = 1000;

    COCData();
    ~COCData();
    COCData(const COCData&) = delete;
    COCData& operator=(const COCData&) = delete;

    // ---- market data (ocdata.cpp) ----
    // Thread 5's WM_HOST_DATA to the chain: takes both holds and releases them.
    void OnMarketData(WPARAM wParam, LPARAM lParam);
    // The first row of the result array with that token and market kind; -1 when none or no array.
    static int FindResultRow(int32_t token, int32_t marketKind, const std::vector<CMWThrdHndResult>* rows);
    // The market kind of a book's market type: 1 and 2 -> 1, 5 -> 2, 6 -> 3, 7 -> 4, else 0.
    static int32_t MapMarketType(int16_t marketType);

    int32_t GetUnderlyingToken() const { return m_lUnderlyingToken; }
    void SetUnderlyingToken(int32_t token) { m_lUnderlyingToken = token; }
    int32_t GetFuturesToken() const { return m_lFuturesToken; }
    void SetFuturesToken(int32_t token) { m_lFuturesToken = token; }
    double GetFuturesPrice() const { return m_dFuturesPrice; }
    // A futures price a trade's notice brought, in hundredths, used for that token in place of
    // the stored one until cleared (0): the store may not have written it yet.
    void SetNoticedFuturesPrice(int32_t token, int32_t price) {
        m_lNoticedFuturesToken = price > 0 ? token : 0;
        m_lNoticedFuturesPrice = price > 0 ? price : 0;
    }
    char GetPricingModel() const { return m_chPricingModel; }
    void SetPricingModel(char model) { m_chPricingModel = model; }
    int32_t GetDomesticRate() const { return m_lDomesticRate; }
    int32_t GetForeignRate() const { return m_lForeignRate; }

    int32_t GetLastUpdateKind() const { return m_nLastUpdateKind; }
    bool IsUpdated() const { return m_bUpdated != 0; }
    bool IsFuturesPriceUpdated() const { return m_bFuturesPriceUpdated != 0; }
    const COCDataMBPCM& CMSource() const { return m_CM; }
    const COCDataMBPFO& FOSource() const { return m_FO; }
    const COCDataRoundRobinFO& RoundRobinSource() const { return m_RoundRobin; }
    const COCDataTickerFO& TickerSource() const { return m_Ticker; }

    // ---- subscriptions at the market-watch thread (ocdata.cpp); false when nothing was posted ----
    bool SubscribeContract(const ldb_security_info* security);
    bool UnsubscribeContract(int32_t token);
    bool SubscribeUnderlying();
    bool UnsubscribeUnderlying();
    bool SubscribeFutures();
    bool UnsubscribeFutures();

    // ---- the chain from the local database (ocdata_contracts.cpp) ----
    // 1 with only the option instruments (codes 1001 and above) left; 0 when none could be read.
    int GetOptionInstruments(LdbInstrumentList& instruments);
    // Appends the contracts of the instrument, symbol and expiry; 1 when the selection ran.
    int GetChainContracts(LdbSecurityList& contracts, const char* instrument, const char* symbol,
                          const char* expiryText);
    // 1 when the database still holds the record's contract.
    int ContractExists(const ldb_security_info& security, ldb_security_info* work);
    // The ascending distinct strikes of the selection's symbol with each side's contract; 0 when
    // count is 0 or less or strikes is null.
    int BuildStrikeList(int count, const LdbSecurityList& contracts, OcStrikeMap& calls, OcStrikeMap& puts,
                        std::vector<int32_t>* strikes, int* strikeCount, const CONTRACT_SELECTION& selection);
    // Removes the strike from the list and both maps; 0 when the list is null.
    static int RemoveStrike(OcStrikeMap& calls, OcStrikeMap& puts, std::vector<int32_t>* strikes, int* strikeCount,
                            int32_t strike);
    // 0 with the record, -2 when there is no such contract.
    int FindContract(const char* instrument, const char* symbol, const char* expiryText, const char* optionType,
                     const char* strikeText, ldb_security_info* security);
    // The domestic and foreign rates of the chain's settings.
    void LoadRates(int32_t underlyingToken);
    // 1 with the contract's values; 0 for a null record.
    int GetContractValues(const ldb_security_info* security, OC_CONTRACT_VALUES* values,
                          const CONTRACT_SELECTION& selection);
    // 1 with the implied volatility in percent; 0 when none can be worked out. Prices and the
    // strike in hundredths; the underlying and option price looked up when not given.
    int ComputeImpliedVolatility(int32_t token, int32_t underlyingToken, int32_t optionPrice,
                                 int32_t underlyingPrice, int32_t strike, const char* optionType,
                                 int32_t expirySeconds, double* result, int32_t futuresPrice);
    double GetLastPrice(int32_t token);
    int GetUnderlyingPrice(double* price);
    static int GetOptionSide(const char* optionType);
    int IsContractTradable(const ldb_security_info* security);
    // The futures contract's token of an option chain; 0 when none.
    int32_t FindFuturesOf(const ldb_security_info& security, const CONTRACT_SELECTION& selection);

    // ---- settings and export (ocdata_settings.cpp) ----
    // Under the derivatives market's user key: the chain opens and closes there whatever market
    // is current in between.
    int ReadColumnSettings(std::string& text);
    int ReadGridHighlight();
    int ReadGridVisible();
    int ReadResolution(std::string& text);
    int WriteColumnSettings(const std::string& text);
    int WriteGridHighlight(int flag);
    int WriteGridVisible(int flag);
    int WriteResolution(const std::string& text);
    // Creates or empties the file and writes each line with CR LF; 0 when it could not be opened
    // or a line could not be written.
    static int WriteLinesToFile(const std::string& path, const std::vector<std::string>& lines);

private:
    void OnRoundRobin(const uint8_t* msg, int first, int count, const std::vector<CMWThrdHndResult>* rows);
    void OnTicker(const uint8_t* msg, int first, int count, const std::vector<CMWThrdHndResult>* rows);
    void OnCMMarketByPrice(const uint8_t* msg, int first, int count, const std::vector<CMWThrdHndResult>* rows);
    void OnFOMarketByPrice(const uint8_t* msg, int first, int count, const std::vector<CMWThrdHndResult>* rows);
    // Records a message's records that its source's table cannot hold (once per source).
    void NoteOverflow(int source, int left);
    int32_t UnderlyingPriceOf(int32_t underlyingToken);
    int32_t PriceOfToken(int32_t token);

    int32_t m_lUnderlyingToken = 0;
    int32_t m_lFuturesToken = 0;
    double m_dFuturesPrice = 0;
    int32_t m_lNoticedFuturesToken = 0;
    int32_t m_lNoticedFuturesPrice = 0;
    char m_chPricingModel = 'B';
    int32_t m_lDomesticRate = 0;
    int32_t m_lForeignRate = 0;
    COCDataMBPCM m_CM;
    COCDataMBPFO m_FO;
    COCDataRoundRobinFO m_RoundRobin;
    COCDataTickerFO m_Ticker;
    int32_t m_nLastUpdateKind = kNoUpdate;
    int32_t m_bUpdated = 0;
    int32_t m_bFuturesPriceUpdated = 0;
    std::array<bool, 4> m_bOverflowNoted{};
};
