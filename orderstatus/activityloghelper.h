// CActivityLogHelper: the model behind the activity log inquiry window (window type 37). It takes
// the window's filter, finds the contract's token, decides whether the log is read from the local
// database (the dealer's own orders) or asked of the host (1050/1051), and turns the host's
// records or the local order and trade rows into display rows, four activities to a page.
//
// The window owns one helper per inquiry and reads the row count, the rows, the book type, the
// local-read flag and the error text directly. A page request while an answer is awaited is
// dropped; the pending flag is set only once the request was posted, so a refused post leaves
// the next key free to try again. GUI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ldb/lookupkeys.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"

// The filter the window collects (102 bytes; texts NUL-terminated).
#pragma pack(push, 1)
struct ACTIVITY_LOG_FILTER {
    char cBookLetter[2];       // "N", "O", "D" or "A"
    char cInstrumentName[7];
    char cSymbol[22];
    char cSeries[3];
    char cExpiryDate[12];      // "DDMMMYYYY"
    char cStrikePrice[11];     // "-1" for futures
    char cOptionType[6];       // "CE", "PE"; "XX" for futures
    char cPosition[6];         // "ALL", "OPEN" or "CLOSE"
    char cUserId[8];
    char cMemberCode[6];
    char cBranch[8];
    char cFor[11];             // "ALL", "CLIENT A/C", "ALL CLIENT", "PRO" or an account
};
#pragma pack(pop)
static_assert(sizeof(ACTIVITY_LOG_FILTER) == 102);
static_assert(offsetof(ACTIVITY_LOG_FILTER, cInstrumentName) == 2);
static_assert(offsetof(ACTIVITY_LOG_FILTER, cSymbol) == 9);
static_assert(offsetof(ACTIVITY_LOG_FILTER, cSeries) == 31);
static_assert(offsetof(ACTIVITY_LOG_FILTER, cExpiryDate) == 34);
static_assert(offsetof(ACTIVITY_LOG_FILTER, cStrikePrice) == 46);
static_assert(offsetof(ACTIVITY_LOG_FILTER, cOptionType) == 57);
static_assert(offsetof(ACTIVITY_LOG_FILTER, cPosition) == 63);
static_assert(offsetof(ACTIVITY_LOG_FILTER, cUserId) == 69);
static_assert(offsetof(ACTIVITY_LOG_FILTER, cMemberCode) == 77);
static_assert(offsetof(ACTIVITY_LOG_FILTER, cBranch) == 83);
static_assert(offsetof(ACTIVITY_LOG_FILTER, cFor) == 91);

// Flags of a row (ACTIVITY_ROW::iFlags).
inline constexpr uint16_t kActAllOrNone = 0x1;
inline constexpr uint16_t kActIoc = 0x2;
inline constexpr uint16_t kActGtc = 0x4;
inline constexpr uint16_t kActDay = 0x8;
inline constexpr uint16_t kActMinFill = 0x8000;

// One activity as the window shows it (128 bytes); a field its source does not carry stays zero.
struct ACTIVITY_ROW {
    int32_t lUserId;
    char cParticipant[12];
    char cPad16[8];
    double dOrderNumber;
    int16_t iBuySell;          // 1 buy, 2 sell
    char cPad34[2];
    int32_t lQuantity;
    int32_t lPrice;            // positive for display
    char cPad44[2];
    uint16_t iFlags;
    int32_t lGoodTillDate;     // exchange seconds
    int32_t lDisclosedQty;
    int32_t lMinFillQty;
    int32_t lTriggerPrice;
    int32_t lTradeNumber;
    char cActivity[3];         // two characters, blank-padded
    char cPad71;
    int32_t lActivityTime;     // exchange seconds
    char cContinuation[8];     // the host's key, opaque
    char cPad84[6];
    char cPriceType;           // '1' at the opening, '2' market, ' ' other
    char cPad91[25];
    int16_t iRecordKind;
    char cOpenClose;
    char cCoverUncover;
    int16_t iProClient;        // 1 client, 2 pro
    int16_t iBookCode;         // 0 none, 1 COL, 2 BOC, 3 BOC-COL
    int16_t iOrderType;        // 3 stop loss
    char cPad126[2];
};
static_assert(sizeof(ACTIVITY_ROW) == 128);
static_assert(offsetof(ACTIVITY_ROW, cParticipant) == 4);
static_assert(offsetof(ACTIVITY_ROW, dOrderNumber) == 24);
static_assert(offsetof(ACTIVITY_ROW, iBuySell) == 32);
static_assert(offsetof(ACTIVITY_ROW, lQuantity) == 36);
static_assert(offsetof(ACTIVITY_ROW, lPrice) == 40);
static_assert(offsetof(ACTIVITY_ROW, iFlags) == 46);
static_assert(offsetof(ACTIVITY_ROW, lGoodTillDate) == 48);
static_assert(offsetof(ACTIVITY_ROW, lDisclosedQty) == 52);
static_assert(offsetof(ACTIVITY_ROW, lMinFillQty) == 56);
static_assert(offsetof(ACTIVITY_ROW, lTriggerPrice) == 60);
static_assert(offsetof(ACTIVITY_ROW, lTradeNumber) == 64);
static_assert(offsetof(ACTIVITY_ROW, cActivity) == 68);
static_assert(offsetof(ACTIVITY_ROW, lActivityTime) == 72);
static_assert(offsetof(ACTIVITY_ROW, cContinuation) == 76);
static_assert(offsetof(ACTIVITY_ROW, cPriceType) == 90);
static_assert(offsetof(ACTIVITY_ROW, iRecordKind) == 116);
static_assert(offsetof(ACTIVITY_ROW, cOpenClose) == 118);
static_assert(offsetof(ACTIVITY_ROW, cCoverUncover) == 119);
static_assert(offsetof(ACTIVITY_ROW, iProClient) == 120);
static_assert(offsetof(ACTIVITY_ROW, iBookCode) == 122);
static_assert(offsetof(ACTIVITY_ROW, iOrderType) == 124);

// The wire of 1050 and 1051.
namespace actlog_wire {
inline constexpr int16_t kRequestCode = 1050;
inline constexpr int16_t kAnswerCode = 1051;
inline constexpr size_t kRequestLength = 88;
// Body offsets of the request (from the message start: 40 more).
inline constexpr size_t kToken = 40;
inline constexpr size_t kBookType = 44;
inline constexpr size_t kMember = 46;         // 5, blank-padded
inline constexpr size_t kBranch = 52;
inline constexpr size_t kUser = 54;
inline constexpr size_t kAccount = 58;        // 10
inline constexpr size_t kUserType = 68;       // one digit
inline constexpr size_t kPosition = 69;
inline constexpr size_t kContinuationNumber = 70;
inline constexpr size_t kContinuationKey = 78;
inline constexpr size_t kPageLetter = 86;
// The answer: the count, then records of 74 bytes.
inline constexpr size_t kCount = 40;
inline constexpr size_t kRecords = 42;
inline constexpr size_t kRecordLength = 74;
inline constexpr int kRowsPerPage = 4;
}  // namespace actlog_wire

// The page kinds.
enum ActivityPage : int { kActPagePrevious = 1, kActPageNext = 2, kActPageFirst = 3, kActPageLast = 4 };

// Start's results; RequestPage's and ReadLocalPage's: -1 the page follows (or is there).
inline constexpr int kActNoSecurity = 1;
inline constexpr int kActBadToken = 2;
// RequestPage: the channel refused the post (string 65109).
inline constexpr int kActNotSent = 65109;

class CActivityLogHelper {
public:
    CActivityLogHelper() = default;
    CActivityLogHelper(const CActivityLogHelper&) = delete;
    CActivityLogHelper& operator=(const CActivityLogHelper&) = delete;

    // ---- the operations, in their slot order ----
    // One answer 1051 (header in host order, body as received): 0 rows replaced (or kept, with
    // m_bNoFurtherPage set, when a page up or down found nothing beyond them), 1 an error (its
    // text in m_strErrorText, the rows kept).
    virtual int OnAnswer(const uint8_t* msg, size_t length) = 0;
    // Sends 1050 for a page; 0 sent or dropped while one is pending, kActNotSent when the channel
    // refused it.
    virtual int RequestPage(int kind) = 0;
    virtual int ReadLocalPage(int kind) = 0;
    // 0 started (read or sent), kActNoSecurity, kActBadToken; kActNotSent when the first request
    // could not be posted.
    virtual int Start(const ACTIVITY_LOG_FILTER& filter) = 0;
    // 1 the record became the row at the fill cursor, 2 stop, 3 skip.
    virtual int MatchLocalRecord(const ldb_order_info& record, const ldb_order_key_activity& key) = 0;
    virtual ~CActivityLogHelper() = default;

    // ---- what the window reads ----
    int m_nRowCount = -1;
    ACTIVITY_ROW m_Rows[actlog_wire::kRowsPerPage]{};
    int m_nBookType = -1;
    int m_bLocalRead = 1;
    std::string m_strErrorText;
    int m_nFillCursor = 0;
    ACTIVITY_LOG_FILTER m_Filter{};
    int m_nLastRow = -1;
    int m_nFirstRow = -1;
    char m_cPosition = 'A';
    int m_bRequestPending = 0;
    // The page kind of the pending request.
    int m_nRequestedPage = 0;
    // Set when the last page up or down found nothing beyond the rows shown: they stay shown.
    int m_bNoFurtherPage = 0;
    ldb_security_info m_Security{};
    uint8_t m_Request[actlog_wire::kRequestLength]{};
};

class CActivityLogHelperFO : public CActivityLogHelper, public IActivityLogHelper {
public:
    int OnAnswer(const uint8_t* msg, size_t length) override;
    int RequestPage(int kind) override;
    int ReadLocalPage(int kind) override;
    int Start(const ACTIVITY_LOG_FILTER& filter) override;
    int MatchLocalRecord(const ldb_order_info& record, const ldb_order_key_activity& key) override;

    // The database's call-back during a scan (GetActivityRecord): MatchLocalRecord at the cursor.
    int TakeRow(ldb_order_key_activity key, ldb_order_info row) override;

    // The contract key of the filter (strike -1 and "XX" for a future named with strike "-1").
    static ldb_contract_key ContractKeyOf(const ACTIVITY_LOG_FILTER& filter);
    // The row of a 74-byte answer record (numbers big-endian).
    static void ConvertHostRecord(const uint8_t* record, ACTIVITY_ROW* row);
    // The row of a local order or trade record.
    static void ConvertLocalRecord(const ldb_order_info& record, ACTIVITY_ROW* row);
    // Whether the CO session reads this filter's log locally (user type, rights, branch, user).
    static int ReadsLocally(const ACTIVITY_LOG_FILTER& filter);

private:
    void BuildRequest();
    // One scan from key in direction; the rows it matched.
    int Scan(ldb_order_key_activity key, int forward);
};
