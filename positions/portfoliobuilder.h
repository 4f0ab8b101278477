// The portfolio monitor's positions: the dealer's trades of the day, the carried-forward
// positions and the host's net position of a participant, gathered one row per contract and
// completed with the last price, mark to market, transaction cost, profit or loss and the option
// figures. The builder is a plain object the monitor holds; it reads the local database of the
// thread it runs on and posts its one request (1771) to the CO channel.
//
// Sums are exact: a row keeps its bought and sold values as 64-bit hundredths of a rupee (price
// in hundredths x quantity x multiplier), so no order of trades moves a paisa; the rupee doubles
// of the row are made from them once, when the row is completed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ldb/records.h"
#include "ldb/ldb_order_info.h"

// What the monitor's controls ask for (48 bytes, copied by value).
struct ST_PM_FILTER {
    char cAccount[12];      // CLIENTS with an account chosen; empty: all accounts
    int32_t nSelection;     // 0 ALL, 1 PROPRIETARY, 2 CLIENTS, 3 PARTICIPANT; -1 empty combo
    int32_t nReserved;
    int32_t nCumulative;    // 1 "Cumulative Position", carried for PARTICIPANT only
    int32_t nBranchId;
    int32_t nUserId;
    char cParticipant[16];  // up to 12 characters
};
static_assert(sizeof(ST_PM_FILTER) == 48);

enum PmSelection : int32_t { kPmAll = 0, kPmProprietary = 1, kPmClients = 2, kPmParticipant = 3 };
enum PmModel : int16_t { kPmBlackScholes = 1, kPmGarmanKohlhagen = 2 };

// One row of the monitor: a contract's quantities, values (rupees) and option figures.
struct ST_NET_POS_DATA {
    std::string strInstrument;  // "FUTCUR", "OPTCUR", ...
    std::string strSymbol;
    std::string strExpiry;      // "DDMMMYYYY"
    std::string strStrike;      // paise as "%ld"; "-1" for futures
    std::string strOptionType;  // "CE", "PE", "XX"
    int32_t lBuyQty = 0;
    double dBuyAvgPrice = 0;
    double dBuyValue = 0;
    int32_t lSellQty = 0;
    double dSellAvgPrice = 0;
    double dSellValue = 0;
    int32_t lNetQty = 0;
    double dNetValue = 0;       // sold - bought - transaction cost
    double dMarkToMarket = 0;
    double dTransactionCost = 0;
    double dProfitLoss = 0;
    double dLastTradedPrice = 0;
    double dImpliedVolatility = 0;  // percent
    double dDelta = 0, dGamma = 0, dVega = 0, dTheta = 0, dRho = 0;
    int16_t iDaysToExpiry = 0;
    double dYearsToExpiry = 0;
    int32_t lToken = 0;
    int32_t lUnderlyingToken = 0;
    // The exact sums the values are made from: hundredths of a rupee.
    int64_t llBuyHundredths = 0;
    int64_t llSellHundredths = 0;

    // Every number 0; the five texts stay.
    void ClearNumbers();
};

// Rows by the key text "%s%s%s%ld%s" of instrument, symbol, expiry text, strike and option type,
// compared byte by byte (case-sensitive, ascending): the order the monitor shows them in.
using PmPositionMap = std::map<std::string, ST_NET_POS_DATA>;
// Cumulative records by "%s%s%s%ld%s%d%s%s" of the contract, pro/client, account and participant.
using PmAccountMap = std::map<std::string, ldb_netpos_info>;

// Upload refusals of a net-position line, in the order they are checked.
enum PmUploadError : int {
    kPmErrTooManyFields = 2200,
    kPmErrContract = 2201,
    kPmErrBuyQty = 2202,
    kPmErrBuyValue = 2203,
    kPmErrSellQty = 2204,
    kPmErrSellValue = 2205,
    kPmErrUser = 2206,
    kPmErrBranch = 2207,
    kPmErrProClient = 2208,
    kPmErrAccount = 2209,
    kPmErrParticipant = 2210,
};

// One square-off line: 230 characters and CR LF.
inline constexpr size_t kPmSquareOffLine = 232;

class CPortfolioPositionBuilder {
public:
    CPortfolioPositionBuilder();

    // The map filled from the trades (and the carried positions when cumulative is 1), each row
    // completed. A participant asked of the host comes later, through ParseNetPositionAnswer.
    void LoadPositions(const ST_PM_FILTER& filter, PmPositionMap& map, int16_t model, int32_t domesticRate,
                       const std::string& underlying, int16_t cumulative);
    // The stored carried-forward positions of the filter, added in; 0.
    int AddCumulativePositions(const ST_PM_FILTER& filter, PmPositionMap& map);
    // 0 trades added, 1 the participant asked of the host, 2 refused (participant with cumulative).
    int AddTodaysTrades(const ST_PM_FILTER& filter, PmPositionMap& map);
    void AggregateTrades(const std::vector<ldb_order_info>& trades, PmPositionMap& map);
    void CompletePosition(ST_NET_POS_DATA& row, int16_t model, int32_t domesticRate, const std::string& underlying);
    // A host row or one added by hand: no averages, net figures as they came.
    void CompleteHostPosition(ST_NET_POS_DATA& row, int16_t model, int32_t domesticRate,
                              const std::string& underlying);
    // 0 found (sec filled), else the lookup's status.
    static int FindContractToken(const std::string& instrument, const std::string& symbol, const std::string& expiry,
                                 const std::string& optionType, const std::string& strike, ldb_security_info* sec);
    // Rupees; 0.0 when the market record is absent.
    static double GetLastTradedPrice(int32_t token);
    // Builds and posts 1771 for the filter; false when it could not be posted.
    bool SendNetPositionRequest(const ST_PM_FILTER& filter);
    // A host message of length bytes: -1 error (text set; none for a page nobody here waits
    // for), 1 end of the series, 0 rows added (and the next page asked for).
    int ParseNetPositionAnswer(const uint8_t* msg, size_t length, std::string& error,
                               std::vector<ST_NET_POS_DATA>& rows);

    // Option valuation of one row (time to expiry always; implied volatility and sensitivities
    // for options).
    void ComputeOptionRisk(ST_NET_POS_DATA& row, int16_t model, int32_t domesticRate, const std::string& underlying);
    // Rupees; 0.0 when no price is found.
    double GetUnderlyingPrice(ST_NET_POS_DATA& row, const std::string& underlying);
    void LoadAssetRates(int32_t underlyingToken);
    static void ComputeGreeksFromPrice(ST_NET_POS_DATA& row, int16_t model, double s, int32_t domesticRate,
                                       int32_t assetRate);
    static void ComputeGreeksFromVolatility(ST_NET_POS_DATA& row, int16_t model, double s, int32_t domesticRate,
                                            int32_t assetRate);
    // Values, cost and net figures of an edited scenario row; cost group 1 proprietary, 2 client.
    void RecomputeScenarioRow(ST_NET_POS_DATA& row, int participant, int costGroup);

    // ---- the portfolio files ----
    // Trades added per contract and account into records valued in lakhs.
    static void AggregateTradesByAccount(const std::vector<ldb_order_info>& trades, PmAccountMap& map);
    // The day's trades and the carried positions, one line per contract and account: 1 written,
    // 0 the file cannot be opened.
    int SaveNetPositionFile(const std::string& path);
    // 0 stored; -1 unreadable, -2 no lines, -3 no result file, -4 some lines refused (nothing
    // stored), -5 the store failed (the old set kept), -6 neither ".txt" nor ".csv".
    int UploadNetPositionFile(const std::string& path);
    // 1 accepted (rec filled), 0 refused (error set).
    int ParseNetPositionLine(const std::vector<std::string>& fields, ldb_netpos_info* rec, int* error);
    // Market orders closing the rows' net positions; duration 0 Day, 1 IOC. 0 written, 1 the
    // file cannot be opened, 2 no line written, 3 no rows.
    int16_t WriteSquareOffFile(const std::vector<ST_NET_POS_DATA>& rows, const ST_PM_FILTER& filter,
                               const std::string& path, int duration);
    // The square-off line of a record's net position (net not 0).
    static std::string SquareOffLine(const ldb_netpos_info& rec, int32_t netQty, int duration);
    // The user id and branch Save writes and Upload expects.
    static int32_t SessionUserId();
    static int32_t SessionBranch();

    int32_t AssetVolatility() const { return m_lAssetVolatility; }
    int32_t AssetRate() const { return m_lAssetRate; }
    int32_t ContinuationToken() const { return m_lContinuationToken; }
    // The key text of a contract.
    static std::string PositionKey(const std::string& instrument, const std::string& symbol,
                                   const std::string& expiry, const std::string& strike,
                                   const std::string& optionType);
    // Total percentage of a cost group: 0 pro buy, 1 pro sell, 2 client buy, 3 client sell.
    double CostPercent(int group) const;
    // Typed rupees (or percent) to hundredths, rounded to the nearest.
    static int32_t TextToHundredths(const std::string& text);
    // A host series has shown rows and waits for its closing page.
    bool SeriesOpen() const { return m_nAnswerRows != 0; }
    // A page of the open series is owed by the host.
    bool AwaitingPage() const { return m_bAwaitingPage; }

private:
    // The cost records one pass has read, by instrument: a load reads each once, not once a trade.
    using CostsRead = std::map<std::string, ldb_transaction_cost_inst>;
    void ReadTransactionCost(const char* instrument);
    // m_cost made the instrument's, read the first time this pass names it.
    void UseTransactionCost(const std::string& instrument, CostsRead& read);
    static ST_NET_POS_DATA& RowFor(PmPositionMap& map, const std::string& instrument, const std::string& symbol,
                                   const std::string& expiry, int32_t strike, const std::string& optionType);

    int32_t m_lContinuationToken = 0;
    ldb_transaction_cost_inst m_cost{};
    int32_t m_lAssetVolatility = 0;
    int32_t m_lAssetRate = 0;
    int32_t m_nAnswerRows = 0;
    // Whether the host owes a page of the open series, and how many answers are owed to
    // requests of series since left (dropped unread when they come).
    bool m_bAwaitingPage = false;
    int32_t m_nAbandonedAnswers = 0;
    ST_PM_FILTER m_savedFilter{};
    uint8_t m_request[80] = {};
};
