// The outstanding-orders model behind the outstanding orders inquiry window (type 28): for one
// contract, or for every contract of an instrument in turn, pages of at most four buy and four
// sell orders, best first, with the contract's market statuses and totals.
//
// The rows come from one of two sources, chosen by the "CO" user type when the first page is
// asked for: the dealer's own order rows in the local database, read four a side in the order of
// the order index (the database walks and calls back into the model's row tests), or the host's
// outstanding-orders inquiry 1040/1041, one page per request, paged with a cursor.
//
// The model lives on the window's thread and uses that thread's database context; the window
// owns it and deletes it through the virtual destructor. It keeps a pointer to the window's
// filter, and the contract walk rewrites the filter's contract selection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "inquiry/primaryinquiry.h"
#include "ldb/ldb_order_info.h"
#include "ldb/razevurodb.h"

// One displayed order. Prices are hundredths, always positive here.
struct RECORD_DATA {
    int32_t lUserId;
    int16_t iBookType;         // 1..7
    int16_t iMitFlag;          // 1: the stop-loss order is market-if-touched (local rows only)
    char cAccountNumber[11];
    int32_t lPrice;            // 0 for orders without a price
    int32_t lTriggerPrice;     // stop-loss orders only
    double dOrderNumber;
    int32_t lQuantity;         // the quantity still open
    int32_t lTimeStamp;        // priority time, the second sort key
    char cBookTypeText[3];     // "RL", "ST", "SL" ("MT"), "NT", "OL", "RD", "AU"
    int16_t iSortTag;          // carried back to the host in the paging cursor
    char cPriceType;           // '1' at the open, '2' market, else '0' (local rows only)
    char cPriceText[13];
    char cOpenClose;
    char cCoverUncover;
};

inline constexpr int kOsRowsPerSide = 4;

// What the window shows of one page.
struct OUTSTANDING_PAGE {
    char cTitle[100];          // TAB-separated header line
    int16_t iBuyCount;
    int16_t iSellCount;
    RECORD_DATA Buy[kOsRowsPerSide];
    RECORD_DATA Sell[kOsRowsPerSide];
    double dTotalBuy;
    double dTotalSell;
    int32_t lMarketIndex;      // always 1
};

// The window's filter; the model reads it and keeps a pointer to it.
struct OUTSTANDING_FILTER {
    INQUIRY_CONTRACT* pContract;  // the window's contract selection, rewritten by the contract walk
    char cMemberId[6];
    int16_t iBranchId;
    int32_t lUserId;
    char cAccount[11];            // "ALL", "ALL CLIENT", a client, or the member code for PRO
    char cOpenClose;              // '0' both, '1' open, '2' close
    int16_t iOrderType;           // 0 all, 1 COL, 2 BOC, 3 BOC-COL
};

// The outstanding-orders inquiry request 1040 and its answer 1041: offsets in the message.
namespace os_wire {
inline constexpr size_t kRequestLength = 150;
inline constexpr size_t kUserType = 40;
inline constexpr size_t kToken = 42;
inline constexpr size_t kBookDigit = 46;
inline constexpr size_t kOpenClose = 50;
inline constexpr size_t kMemberId = 51;
inline constexpr size_t kBranchId = 56;
inline constexpr size_t kUserId = 58;
inline constexpr size_t kAccount = 62;
inline constexpr size_t kMemberIdAgain = 72;
inline constexpr size_t kAuctionNumber = 84;
inline constexpr size_t kCursorPrice = 86;      // buy, then sell at +4
inline constexpr size_t kCursorTag = 94;        // buy, then sell at +2
inline constexpr size_t kCursorTime = 98;       // buy, then sell at +4
inline constexpr size_t kCursorNumber = 106;    // buy, then sell at +8
inline constexpr size_t kDirection = 122;

inline constexpr size_t kAnswerToken = 40;
inline constexpr size_t kBuyCount = 44;
inline constexpr size_t kSellCount = 46;
inline constexpr size_t kStatuses = 48;         // four int16
inline constexpr size_t kBuyEntries = 56;
inline constexpr size_t kSellEntries = 224;
inline constexpr size_t kEntryLength = 42;
inline constexpr size_t kTotalBuy = 392;
inline constexpr size_t kTotalSell = 400;
inline constexpr size_t kAnswerLength = 408;
inline constexpr size_t kErrorText = 54;

// Entry fields.
inline constexpr size_t kEntryUser = 0;
inline constexpr size_t kEntryBook = 6;
inline constexpr size_t kEntryOpenClose = 7;
inline constexpr size_t kEntryAccount = 9;
inline constexpr size_t kEntryPrice = 20;
inline constexpr size_t kEntryTag = 24;
inline constexpr size_t kEntryTime = 26;
inline constexpr size_t kEntryNumber = 30;
inline constexpr size_t kEntryQuantity = 38;
}  // namespace os_wire

// Messages of the model (string ids in `result`).
inline constexpr int kOsNotValidContract = 10060;
inline constexpr int kOsTokenNotValid = 10061;
inline constexpr int kOsEndOfList = 61235;
inline constexpr int kOsFirstPage = 65088;
inline constexpr int kOsNoOrders = 65090;
inline constexpr int kOsAllNotAllowed = 65091;
inline constexpr int kOsNotSent = 65109;
inline constexpr int kOsAllBooksOwnOnly = 65187;
inline constexpr int kOsWaitForHost = -1;

// The paging keys (virtual-key codes).
inline constexpr int kOsKeyPageUp = 33;
inline constexpr int kOsKeyPageDown = 34;
inline constexpr int kOsKeyEnd = 35;
inline constexpr int kOsKeyHome = 36;

class COSOrders {
public:
    COSOrders() = default;
    COSOrders(const COSOrders&) = delete;
    COSOrders& operator=(const COSOrders&) = delete;

    // ---- the twelve operations, in their order ----
    virtual ~COSOrders() = default;
    // Validates the filter, chooses the source and builds the first page (or sends the first
    // request): 1, or 0 with the message in result.
    virtual int Load(OUTSTANDING_FILTER* filter, int* result, OUTSTANDING_PAGE* page);
    // The host's answer as received (header in host order, body big-endian) and its length.
    // errorText holds at least 129 characters.
    virtual int ProcessReply(const void* msg, size_t length, int* result, OUTSTANDING_PAGE* page,
                             char* errorText) = 0;
    // Page Up, Page Down, End, Home; other keys do nothing.
    virtual void Page(int key, OUTSTANDING_PAGE* page, int* changed, int* result, OUTSTANDING_FILTER* filter);
    virtual void NextPage(int key, OUTSTANDING_PAGE* page, int* changed, int* result) = 0;
    virtual void PreviousPage(int key, OUTSTANDING_PAGE* page, int* changed, int* result) = 0;
    virtual void FirstPage(int key, OUTSTANDING_PAGE* page, int* changed, int* result) = 0;
    virtual void LastPage(int key, OUTSTANDING_PAGE* page, int* changed, int* result) = 0;
    // Up to four rows of one side (1 buy, 2 sell) appended in display order.
    virtual void ReadNextRows(std::vector<RECORD_DATA>& /*rows*/, int /*side*/) {}
    virtual void ReadPreviousRows(std::vector<RECORD_DATA>& /*rows*/, int /*side*/) {}
    virtual void ReadFirstRows(std::vector<RECORD_DATA>& /*rows*/, int /*side*/) {}
    virtual void ReadLastRows(std::vector<RECORD_DATA>& /*rows*/, int /*side*/) {}

    bool IsHostMode() const { return m_bHostMode; }
    // The selection's expiry as the keys hold it: its date at 14:30:00 in exchange seconds.
    static int32_t ExpiryOf(const INQUIRY_CONTRACT& c);
    // The selection's strike in hundredths, read exactly from its decimal text; -1 for futures.
    static int32_t StrikeOf(const INQUIRY_CONTRACT& c);
    // The last request built, in the form it was posted (header in host order).
    const uint8_t* LastRequest() const { return m_Request; }

protected:
    // The state a page is built in; the caller's page gets a copy.
    struct PageState {
        int16_t count[3] = {};                 // by side
        RECORD_DATA rows[3][kOsRowsPerSide] = {};
        int16_t status[4] = {};                // normal, odd lot, retail debt (spot), auction
        char letter[4][14] = {};
        double total[3] = {};
    };

    // ---- what the variants supply ----
    virtual bool IsCapitalMarket() const = 0;
    // Finds the selected contract's security record: its contract code and token kept; false
    // when there is none (always for all contracts).
    bool FindContract(ldb_security_info* out);
    virtual void BuildTitle(char* title) const = 0;
    // The local first page: both sides' first rows, the statuses and the totals. With all
    // contracts the first contract with a matching order is found first (its message in result
    // when there is none; the page then comes out empty).
    virtual void StartLocal(int* result) = 0;

    // ---- host inquiry (shared by both variants) ----
    // Builds and posts the request of the key (0: the first request); result -1 or a message id.
    void SendHostRequest(int key, int* result);
    int ReadHostReply(const void* msg, size_t length, int* result, OUTSTANDING_PAGE* page, char* errorText);

    // ---- helpers ----
    void CopyPage(OUTSTANDING_PAGE* page) const;
    void CopySide(OUTSTANDING_PAGE* page, int side) const;
    void WriteTotals(OUTSTANDING_PAGE* page) const;
    void SetStatuses(const int16_t status[4]);
    // The text of a side's row price: "ATA", "ATO", "Market" or the formatted price.
    void SetPriceText(RECORD_DATA& r, int side) const;
    // The book digit of a market type's status: 0 normal .. 3 auction.
    int MarketTypeSlot() const;
    const INQUIRY_CONTRACT& Selection() const { return *m_pFilter->pContract; }

    PageState m_Page;
    int m_nPrecision = 2;
    uint8_t m_Request[os_wire::kRequestLength] = {};
    bool m_bAllContracts = false;
    bool m_bHostMode = false;
    OUTSTANDING_FILTER* m_pFilter = nullptr;
    // Host cursors: a side's first and last row of the last answer that brought 1 to 3 of it.
    RECORD_DATA m_HostFirst[3] = {};
    RECORD_DATA m_HostLast[3] = {};
    bool m_bHostRemembered[3] = {};
    int m_nHostEnd = 0;
    int m_nHostHome = 0;
    char m_cDirection = ' ';
    // End and first-page flags by side - 1, as the database reads them.
    int32_t m_lEnd[2] = {0, 0};
    int32_t m_lFirstPage[2] = {1, 1};
    // From the "CO" session at construction.
    int32_t m_lUserId = 0;
    int16_t m_nBranchId = 0;
    int16_t m_nUserType = 0;
    int32_t m_nControl = 0;
    int16_t m_nSpecialTerms = 0;
    int m_nBookType = 0;
    int16_t m_nAuctionNumber = 0;
    int16_t m_nContractCode = 0;
    int32_t m_lToken = 0;

    void TakeSession();
};

// The local side of both variants: the order rows of one record type and their walks.
template <typename Row>
class COSOrdersLocal : public COSOrders, public IOSOrdersModel {
public:
    COSOrdersLocal() { TakeSession(); }

    int ProcessReply(const void* msg, size_t length, int* result, OUTSTANDING_PAGE* page, char* errorText) override {
        return ReadHostReply(msg, length, result, page, errorText);
    }
    void NextPage(int key, OUTSTANDING_PAGE* page, int* changed, int* result) override;
    void PreviousPage(int key, OUTSTANDING_PAGE* page, int* changed, int* result) override;
    void FirstPage(int key, OUTSTANDING_PAGE* page, int* changed, int* result) override;
    void LastPage(int key, OUTSTANDING_PAGE* page, int* changed, int* result) override;
    void ReadNextRows(std::vector<RECORD_DATA>& rows, int side) override;
    void ReadPreviousRows(std::vector<RECORD_DATA>& rows, int side) override;
    void ReadFirstRows(std::vector<RECORD_DATA>& rows, int side) override;
    void ReadLastRows(std::vector<RECORD_DATA>& rows, int side) override;

    // ---- the database's call-backs ----
    int MatchOrderRowByType(const ldb_order_key_contract& key, const Row& row, int side, int* stop,
                            int mode) override;
    void AddRecordData(const Row& row, int side, void* rows) override;
    int MatchOrderRowToContract(const ldb_order_key_contract& key, const Row& row, int* stop) override;
    int IsOrderRowFilteredOut(const ldb_order_key_contract& key, const Row& row, const char* optionType) override;
    using IOSOrdersModel::AddRecordData;
    using IOSOrdersModel::IsOrderRowFilteredOut;
    using IOSOrdersModel::MatchOrderRowByType;
    using IOSOrdersModel::MatchOrderRowToContract;

protected:
    void StartLocal(int* result) override;
    void LoadLocalPage();
    // The page key of the selection with the contract code; status group, price and time 0.
    ldb_order_key_contract ContractKey() const;
    // Runs one walk of a side; the rows appended to rows.
    void Walk(int mode, const ldb_order_key_contract& key, std::vector<RECORD_DATA>& rows, int side);
    void ComputeTotals();
    // Moves to the first (1), previous (2) or next (3) contract with a matching order: 0, or the
    // database's failure with its message in result.
    int MoveToContract(int mode, int* result);
    bool SameContract(const ldb_order_key_contract& key, const Row& row) const;
    bool BookPasses(int16_t book) const;
    bool AccountAndPositionPass(const Row& row) const;
    int32_t SortPrice(const Row& row) const { return m_nBookType == 3 ? row.lTriggerPrice : row.lPrice; }
    // The stop-loss index orders by the trigger's size: the cursor keeps it positive, the rows do not.
    int64_t IndexPrice(const Row& row) const {
        const int64_t p = SortPrice(row);
        return m_nBookType == 3 && p < 0 ? -p : p;
    }
    void ReplaceSide(OUTSTANDING_PAGE* page, int side, const std::vector<RECORD_DATA>& rows);
    using RowRead = void (COSOrdersLocal::*)(std::vector<RECORD_DATA>&, int);
    // Both sides' rows of one read, replacing the page's.
    void ReadBothSides(OUTSTANDING_PAGE* page, RowRead read);
    // FindContract for the selection as it stands, also with all contracts.
    bool FindSelectedContract(ldb_security_info* out);
    // The contract's four market statuses and their letters.
    void ReadStatuses();

    // Local cursors by side (index 1 buy, 2 sell): copies of the order rows.
    Row m_First[3] = {};
    Row m_Last[3] = {};
    // The side's last row before a forward scan (its first before a backward one), against which
    // the rows already on the page are told.
    Row m_Boundary{};
};

// The derivatives book ("CO"): futures and options, order rows 10008.
class COSOrdersFO : public COSOrdersLocal<ldb_order_info> {
protected:
    bool IsCapitalMarket() const override { return false; }
    void BuildTitle(char* title) const override;
};

// The capital-market books: securities with series "GS" and no expiry, auction rows 10022.
class COSOrdersCM : public COSOrdersLocal<ldb_auction_order_info> {
protected:
    bool IsCapitalMarket() const override { return true; }
    void BuildTitle(char* title) const override;
};
