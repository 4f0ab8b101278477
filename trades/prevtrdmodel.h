// The previous-trades models: the data side of a previous trades inquiry. A model pages the user's
// trades of one contract, four a page, buys before sells (each side by trade time and fill number),
// out of the market's order and trade store, keeps the buy and sell totals of every trade that
// passes the filter and the contract's trade statistics, and asks the host (1060 / 1140) where the
// local store cannot answer for this user. The window (type 33) builds the filter, calls
// StartInquiry and the four page operations, reads what the model left in its members and shows
// the message id (0 nothing, -1 a request went to the host, else a string-table id).
//
// The local database walks the store and calls the model back (IPrevTradeModel for the page scan,
// ITradeTotals for the totals), on the window's thread, under the store's read lock. The two
// markets share one engine (CPrevTrdEngine): the capital market's auction rows carry the same
// fields at the same places, so they are read through the derivatives row's layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "inquiry/primaryinquiry.h"
#include "ldb/razevurodb.h"
#include "ldb/storekeys.h"

class CWnd;

// The filter the window builds and passes by value; the model reads and writes the selection
// record through its pointer.
struct PREVTRD_FILTER {
    INQUIRY_CONTRACT* pSelection = nullptr;
    char cBrokerId[6] = {};   // 5 characters
    char cBranch[5] = {};     // decimal text
    char cUserId[6] = {};     // decimal text
    char cAccount[10] = {};   // an account, "PRO", "ALL" or "ALL CLIENT"; empty: none entered
    char cOpenClose = 'A';    // 'O', 'C', 'A'
    char cCoverUncover = 'A'; // 'V', 'U', 'A'
    int32_t lStartTime = 0;   // exchange seconds; 0 none
    int32_t lEndTime = 0;
};

// One displayed trade of a page (local pages of both markets, and the host's derivatives rows).
struct PRVTRD_ROW_FO {
    double dOrderNumber;
    int16_t iBuySell;
    char cOpenClose;
    char cCoverUncover;
    int16_t iSecondWord;
    char cParticipant[13];
    char cGiveupFlag;
    char cAccount[10];
    int32_t lFillNumber;
    int32_t lFillQty;
    int32_t lFillPrice;       // hundredths
    int32_t lTradeTime;
    uint8_t HostRowKey[8];    // only the host's rows carry one
    char cBrokerId[6];
    int32_t lUserId;
    int16_t iBranch;
    int32_t nValid;           // 0 marks an empty row
    int32_t lUserId2;
};

// A capital-market row of a host answer; only the window fills these.
struct PRVTRD_ROW_CM {
    double dOrderNumber;
    int16_t iBuySell;
    int16_t iProClient;
    char cAccount[12];
    int32_t lTradeNumber;
    int32_t lTradeQty;
    int32_t lTradePrice;
    int32_t lTradeTime;
    uint8_t HostRowKey[8];
    char cMember[11];
    int32_t nValid;
};

struct PRVTRD_TOTALS {
    int32_t nBuyCount;
    int32_t nBuyQty;
    double dBuyValue;         // rupees
    double dBuyAverage;
    int32_t nSellCount;
    int32_t nSellQty;
    double dSellValue;
    double dSellAverage;
};

// The contract's trade statistics, shaped like answer 1141 of the derivatives channel.
#pragma pack(push, 1)
struct PRVTRD_STATS {
    uint8_t Header[40];
    int32_t lToken;
    int16_t iMarketType;
    int32_t lLastTradedPrice;
    int32_t lLastTradedQty;
    int32_t lLastTradedTime;
    int32_t lTotalTradedQty;
    int32_t lFiller;
};
#pragma pack(pop)
static_assert(sizeof(PRVTRD_STATS) == 66);
static_assert(offsetof(PRVTRD_STATS, lLastTradedPrice) == 46);
static_assert(offsetof(PRVTRD_STATS, lTotalTradedQty) == 58);

struct PRVTRD_STATS_KEY {
    int32_t lToken;
    int16_t iBookCode;
    int16_t iAuctionNumber;
};

// The previous-trades display window (type 34) as a model hands it a page.
class IPrevTradesDisplay {
public:
    virtual ~IPrevTradesDisplay() = default;
    // Lays the grids out for a market (true: derivatives).
    virtual void LayOutFor(bool derivatives) = 0;
    // Takes the model (the window then owns the page it shows) and shows the page.
    virtual void ShowPage(class CPrimaryOTInq* model, const char* contractText, const PRVTRD_TOTALS& totals,
                          const PRVTRD_STATS& stats, const PRVTRD_ROW_FO* rows, int16_t status, int flag) = 0;
    virtual void ShowPageCM(class CPrimaryOTInq* model, const char* contractText, const PRVTRD_TOTALS& totals,
                            const PRVTRD_STATS& stats, const PRVTRD_ROW_CM* rows, int16_t status) = 0;
    // The model is being deleted: the window lets go of it (its keys then page nothing).
    virtual void ModelGone(const class CPrimaryOTInq* model) = 0;
};

// Wire offsets of request 1060 (90 bytes) and 1140 (48 bytes), the header included.
namespace prevtrd_wire {
inline constexpr size_t kTradesLength = 90;
inline constexpr size_t kStatsLength = 48;
inline constexpr size_t kToken = 40;
inline constexpr size_t kMarketType = 44;
inline constexpr size_t kBrokerId = 46;
inline constexpr size_t kBranch = 52;
inline constexpr size_t kUserId = 54;
inline constexpr size_t kAccount = 58;
inline constexpr size_t kAuction = 68;
inline constexpr size_t kEndTime = 70;
inline constexpr size_t kStartTime = 74;
inline constexpr size_t kRowKey = 78;
inline constexpr size_t kBuySell = 86;
inline constexpr size_t kOpenClose = 87;
inline constexpr size_t kDirection = 88;
inline constexpr size_t kCoverUncover = 89;
inline constexpr size_t kStatsAuction = 46;
}  // namespace prevtrd_wire

class CPrimaryOTInq : public IPrevTradeModel, public ITradeTotals {
public:
    CPrimaryOTInq();
    // Lets go of the display window that holds this model, when it still exists.
    ~CPrimaryOTInq() override;

    // ---- the eight pairs: the derivatives variant, then the capital market's ----
    virtual int OnPageRecordFO(const ldb_order_info& rec, int mode, int countOnly) = 0;
    virtual int OnPageRecordCM(const ldb_order_info& rec, int mode, int countOnly) = 0;
    virtual int OnScanEndStartFO(const ldb_order_info& rec) = 0;
    virtual int OnScanEndStartCM(const ldb_order_info& rec) = 0;
    virtual int OnScanEndMode5FO(const ldb_order_info& rec) = 0;
    virtual int OnScanEndMode5CM(const ldb_order_info& rec) = 0;
    virtual int OnScanEndNextFO(const ldb_order_info& rec) = 0;
    virtual int OnScanEndNextCM(const ldb_order_info& rec) = 0;
    virtual int OnScanEndLastFO(const ldb_order_info& rec) = 0;
    virtual int OnScanEndLastCM(const ldb_order_info& rec) = 0;
    virtual int OnScanEndFirstFO(const ldb_order_info& rec) = 0;
    virtual int OnScanEndFirstCM(const ldb_order_info& rec) = 0;
    virtual int OnScanEndMode1FO(const ldb_order_info& rec) = 0;
    virtual int OnScanEndMode1CM(const ldb_order_info& rec) = 0;
    virtual int IsTradeInFilterFO(const ldb_order_key_g& key, const ldb_order_info& rec) = 0;
    virtual int IsTradeInFilterCM(const ldb_order_key_g& key, const ldb_order_info& rec) = 0;

    virtual int StartInquiry(PREVTRD_FILTER filter, int flag) = 0;
    virtual int ShowFirstPage() = 0;
    virtual int ShowLastPage() = 0;
    virtual int ShowPreviousPage() = 0;
    virtual int ShowNextPage() = 0;
    // Hands the page to a free display window (type 34); 0 and "Can not display more tasks"
    // when none is free.
    virtual int ShowTradesWindowFO(const char* contractText, const PRVTRD_TOTALS& totals, const PRVTRD_STATS& stats,
                                   const PRVTRD_ROW_FO* rows, int16_t status, int flag);
    virtual int ShowTradesWindowCM(const char* contractText, const PRVTRD_TOTALS& totals, const PRVTRD_STATS& stats,
                                   const PRVTRD_ROW_CM* rows, int16_t status);

    // ---- what the database's scans call ----
    ldb_order_key_prevtrade& KeyValue() override;
    int16_t RowCount() const override { return m_nRows; }
    bool Mode5Forward() const override { return m_bReadForward != 0; }
    int OnRow(const ldb_order_info& row, int mode, int zero) override;
    int OnRow(const ldb_auction_order_info& row, int mode, int zero) override;
    int OnEnd(int mode, bool auction) override;
    bool CountsRow(const ldb_order_key_g& key, const ldb_order_info& row) override;
    bool CountsRow(const ldb_order_key_g& key, const ldb_auction_order_info& row) override;
    bool LaterRowsMayCount(const ldb_order_key_g& key, const ldb_order_info& row) override;
    bool LaterRowsMayCount(const ldb_order_key_g& key, const ldb_auction_order_info& row) override;

    // ---- shared operations ----
    void ClearPage();
    void SetMessage(int id);
    void ClearRows();
    static int ContractDiffers(const ldb_contract_key& key, const ldb_security_info& security);
    static int16_t MarketTypeToBookCode(int marketType);
    int ReadBoundaryTradeFO(const ldb_order_key_trade& key, ldb_order_info* rec);
    int ReadBoundaryTradeCM(const ldb_order_key_trade& key, ldb_auction_order_info* rec);
    void BuildContractText();
    // The auction row holds the order row's fields at the same places: read through that layout.
    static ldb_order_info OrderRowOf(const ldb_auction_order_info& row);

    // ---- members the window and the display read ----
    CWnd* m_pTradesWnd = nullptr;
    int32_t m_bForward = 0;
    int32_t m_bFirst = 0;
    int32_t m_bReadForward = 0;
    int32_t m_bBackward = 0;
    int32_t m_bLast = 0;
    int32_t m_bAtTop = 0;
    int32_t m_bAtEnd = 0;
    int32_t m_bSeekFirstContract = 0;
    int16_t m_nRows = 0;
    int16_t m_nSellRows = 0;
    int16_t m_nBuyRows = 0;
    int16_t m_nFillIndex = 0;
    int32_t m_nFirstBuyTime = 0, m_nLastBuyTime = 0, m_nFirstSellTime = 0, m_nLastSellTime = 0;
    int32_t m_nFirstBuyNo = 0, m_nLastBuyNo = 0, m_nFirstSellNo = 0, m_nLastSellNo = 0;
    PRVTRD_ROW_CM m_CMRows[4];
    PRVTRD_ROW_FO m_FORows[4];
    PRVTRD_TOTALS m_Totals{};
    char m_ContractText[63] = {};
    int16_t m_nSecurityStatus = 0;
    int32_t m_bAllContracts = 0;
    int32_t m_bAllSymbols = 0;
    int32_t m_bRequestPending = 0;
    int32_t m_nMessageId = 0;
    ldb_order_key_trade m_FOKey{};
    ldb_order_key_trade m_CMKey{};
    PRVTRD_STATS_KEY m_StatsKey{};
    uint8_t m_StatsRequest[prevtrd_wire::kStatsLength] = {};
    PRVTRD_STATS m_TradeStats{};
    PREVTRD_FILTER m_Filter{};
    uint8_t m_TradesRequest[prevtrd_wire::kTradesLength] = {};
    PRVTRD_ROW_FO m_SavedFirstRow{};

protected:
    virtual bool IsCapitalMarket() const = 0;
    template <typename Row>
    int ReadBoundaryTrade(const ldb_order_key_trade& key, Row* rec);
    // The last record a scan read (the end-of-keys callbacks and the statistics take it).
    ldb_order_info m_LastRead{};
};

// The paging, totals, statistics and requests both markets share; the markets differ where the
// capital market's contracts are named by symbol and series and carry an auction number.
class CPrevTrdEngine : public CPrimaryOTInq {
public:
    int StartInquiry(PREVTRD_FILTER filter, int flag) override;
    int ShowFirstPage() override;
    int ShowLastPage() override;
    int ShowPreviousPage() override;
    int ShowNextPage() override;

    // Who is answered from the local store (the derivatives session's values).
    static bool NeedsHost(int16_t userType, int market, int16_t requestBranch, int32_t requestUser);
    bool NeedsHost(int16_t userType) const;
    bool LocalStoreCovers() const;
    // The account, open/close rules of the page and totals filters.
    bool PassesAccount(const ldb_order_info& rec) const;
    void FillTradesRequestFilter();
    int SendTradesRequest();
    int SendPageRequest(int direction);
    int PostTradesRequest();
    // known: the selection's contract as just looked up, read again when null.
    int SendStatsRequest(const ldb_security_info* known = nullptr);
    int PostStatsRequest();
    void ComputeTotals();
    void LoadContractStatus(const ldb_order_info& rec);
    void FillTradeStats(const ldb_market_info& info, int marketType);
    bool IsSameContract(const ldb_order_info& rec) const;
    // Of a row of the contract (IsSameContract): whether the page shows it.
    bool IsPageTrade(const ldb_order_info& rec) const;
    void AcceptTrade(const ldb_order_info& rec, int countOnly, int mode);
    void AddRow(const ldb_order_info& rec);
    void CountRowSide(const ldb_order_info& rec);
    // The page's first and last buy and sell keys, from its rows.
    void RecomputeBoundaryKeys();
    int MoveToAdjacentContract(int direction);
    void SetContractFromCandidate(const ldb_order_info& rec);
    int SeekAdjacentContractOnEmptyPage(int direction);
    void SetKeyContractFromRecord(ldb_order_key_trade& key, const ldb_order_info& rec);
    // Strike texts in rupees to hundredths, rounded to the nearest ("0.29" is 29).
    static int32_t StrikeTextToHundredths(const char* text);

    // The common page scan's callbacks (the market's variants call these).
    int PageRecord(const ldb_order_info& rec, int mode, int countOnly);
    int ScanEndStart();
    int ScanEndMode5();
    int ScanEndNext();
    int ScanEndLast();
    int ScanEndFirst();
    int ScanEndMode1();
    int TradeInFilter(const ldb_order_key_g& key, const ldb_order_info& rec) const;

protected:
    ldb_order_key_trade& Key() { return IsCapitalMarket() ? m_CMKey : m_FOKey; }
    const ldb_order_key_trade& Key() const { return IsCapitalMarket() ? m_CMKey : m_FOKey; }
    INQUIRY_CONTRACT& Selection() const;
    int MarketType() const;
    int16_t AuctionNumber() const;
    int16_t RequestBranch() const;
    int32_t RequestUser() const;
    // The store of the market, read through the derivatives row's layout.
    int Scan(int mode);
    int ReadGT(const ldb_order_key_trade& key, ldb_order_info* rec);
    int ReadLT(const ldb_order_key_trade& key, ldb_order_info* rec);
    int ReadNext(ldb_order_info* rec);
    int ReadPrev(ldb_order_info* rec);
    int ReadBoundary(const ldb_order_key_trade& key, ldb_order_info* rec);
    // The contract's security record: the derivatives lookup at level 99 (another contract fails),
    // the capital market's by symbol and series at level 0.
    int LookUpSelection(ldb_security_info* security);
    int LookUpContract(ldb_contract_key key, ldb_security_info* security);
    ldb_contract_key SelectionSecurityKey() const;
    ldb_contract_key SecurityKeyOf(const INQUIRY_CONTRACT& selection) const;
    void BuildKeyFromSelection(const ldb_security_info& security);
    void BuildPageKey();
    void SetLastSellFromPage();
    bool HasSymbol() const;
    bool HasExpiry() const;
    // The page operations' common start: -1 the local part runs, else the host part's result.
    int PageRoad(int direction, bool* needsHost);
    int HostPart(int direction, bool needsHost);
    int FinishLocalPage(int direction);
    int StartInquiryCM();
    int LocalStart(bool needsHost, int16_t userType, const ldb_security_info& security);
    void MoveShortPageUp();
    struct PrevTrdSessionIds {
        int16_t branch = 0;
        int32_t user = 0;
    };
    static PrevTrdSessionIds SessionIds();

    int32_t m_nFirstRequestReady = 0;  // a first 1060 was built and turned to network order
    // The totals of the last count and what they were counted for: every page reads them, so a
    // page of the same contract and filter reads again only the trade rows the store wrote since.
    struct PrevTrdTotalsBasis {
        ldb_order_key_g key{};
        PREVTRD_FILTER filter{};
        int32_t user = 0;
        int16_t branch = 0;
        int16_t auction = 0;
        bool operator==(const PrevTrdTotalsBasis& other) const;
    };
    PrevTrdTotalsBasis m_TotalsBasis;
    KEPT_TRADE_TOTALS m_KeptTotals;
    int32_t m_bStarted = 0;            // a local inquiry got past its checks: the page keys may scan
    // The selection's security key as last worked out, with the selection it came from: every page
    // asks for it a few times, and its expiry and strike are parsed from texts.
    struct PrevTrdKeyedSelection {
        bool set = false;
        bool capital = false;
        INQUIRY_CONTRACT selection{};
        ldb_contract_key key{};
    };
    mutable PrevTrdKeyedSelection m_KeyedSelection;
    std::string m_strWalkOptionType;   // the walk's option filter; "AL" any
};

class CFOPrevTrd : public CPrevTrdEngine {
public:
    CFOPrevTrd();
    int OnPageRecordFO(const ldb_order_info& rec, int mode, int countOnly) override;
    int OnPageRecordCM(const ldb_order_info&, int, int) override { return 1; }
    int OnScanEndStartFO(const ldb_order_info&) override { return ScanEndStart(); }
    int OnScanEndStartCM(const ldb_order_info&) override { return 1; }
    int OnScanEndMode5FO(const ldb_order_info&) override { return ScanEndMode5(); }
    int OnScanEndMode5CM(const ldb_order_info&) override { return 1; }
    int OnScanEndNextFO(const ldb_order_info&) override { return ScanEndNext(); }
    int OnScanEndNextCM(const ldb_order_info&) override { return 1; }
    int OnScanEndLastFO(const ldb_order_info&) override { return ScanEndLast(); }
    int OnScanEndLastCM(const ldb_order_info&) override { return 1; }
    int OnScanEndFirstFO(const ldb_order_info&) override { return ScanEndFirst(); }
    int OnScanEndFirstCM(const ldb_order_info&) override { return 1; }
    int OnScanEndMode1FO(const ldb_order_info&) override { return ScanEndMode1(); }
    int OnScanEndMode1CM(const ldb_order_info&) override { return 1; }
    int IsTradeInFilterFO(const ldb_order_key_g& key, const ldb_order_info& rec) override { return TradeInFilter(key, rec); }
    int IsTradeInFilterCM(const ldb_order_key_g&, const ldb_order_info&) override { return 1; }

protected:
    bool IsCapitalMarket() const override { return false; }
};

class CCMPrevTrd : public CPrevTrdEngine {
public:
    CCMPrevTrd();
    int OnPageRecordFO(const ldb_order_info&, int, int) override { return 1; }
    int OnPageRecordCM(const ldb_order_info& rec, int mode, int countOnly) override;
    int OnScanEndStartFO(const ldb_order_info&) override { return 1; }
    int OnScanEndStartCM(const ldb_order_info&) override { return ScanEndStart(); }
    int OnScanEndMode5FO(const ldb_order_info&) override { return 1; }
    int OnScanEndMode5CM(const ldb_order_info&) override { return ScanEndMode5(); }
    int OnScanEndNextFO(const ldb_order_info&) override { return 1; }
    int OnScanEndNextCM(const ldb_order_info&) override { return ScanEndNext(); }
    int OnScanEndLastFO(const ldb_order_info&) override { return 1; }
    int OnScanEndLastCM(const ldb_order_info&) override { return ScanEndLast(); }
    int OnScanEndFirstFO(const ldb_order_info&) override { return 1; }
    int OnScanEndFirstCM(const ldb_order_info&) override { return ScanEndFirst(); }
    int OnScanEndMode1FO(const ldb_order_info&) override { return 1; }
    int OnScanEndMode1CM(const ldb_order_info&) override { return ScanEndMode1(); }
    int IsTradeInFilterFO(const ldb_order_key_g&, const ldb_order_info&) override { return 1; }
    int IsTradeInFilterCM(const ldb_order_key_g& key, const ldb_order_info& rec) override { return TradeInFilter(key, rec); }

protected:
    bool IsCapitalMarket() const override { return true; }
};
