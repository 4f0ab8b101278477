// The one helper object of the terminal (reached as gApp.m_Utility) and the small records it shares.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/flattextmap.h"
#include "core/poolnode.h"
#include "core/wire.h"
#include "platform/wintypes.h"

class CWnd;
namespace platform {
class PostTarget;
}
class CMarketSession;
class CPendingMsgQ;
struct POOL_NODE;
struct ldb_order_info;
struct ldb_auction_order_info;
// ---- prices, codes and contract lookups: shared records ----
struct ldb_security_info;
struct ldb_spdcontract_info;
struct ldb_crosscurrency_info;

// A contract named by NUL-terminated texts, as the market watch, the option chain and the
// calculators hand it over (63 bytes).
struct CONTRACT_SELECTION {
    char cMarketLetter[2];
    char cInstrumentName[7];
    char cSymbol[11];
    char cUnused20[11];
    char cSeries[3];
    char cExpiryDate[12];   // "DDMMMYYYY"
    char cStrikePrice[11];
    char cOptionType[3];
    char cCALevel[3];
};
static_assert(sizeof(CONTRACT_SELECTION) == 63);
// One leg's display texts in the widths of an order request's contract texts (47 bytes).
struct LEG_TEXTS {
    char cInstrumentName[7];
    char cSymbol[11];
    char cSeries[3];        // empty for "XX"
    char cExpiryDate[12];   // "DDMMMYYYY"
    char cStrikePrice[11];  // hundredths as digits; empty without an option type
    char cOptionType[3];    // empty for "XX"
};
static_assert(sizeof(LEG_TEXTS) == 47);
// The display texts of a two-leg contract: the market-type letter and both legs.
struct SPREAD_LEG_TEXTS {
    char cMarketLetter[3];
    LEG_TEXTS Legs[2];
};
// ---- end prices, codes and contract lookups: shared records ----
// ---- option pricing and spread arithmetic: shared records ----
// What GetContractImpliedVolatility reads and partly fills. Prices in hundredths; 0 or below
// means "look it up".
struct IMPVOL_INFO {
    int32_t lToken;
    double dUnderlyingPrice;
    double dOptionPrice;
    char cModel;            // 'B' spot model, 'G' currency model, any other the futures model
    int32_t lDomesticRate;  // the currency model's rates, in hundredths of a percent
    int32_t lForeignRate;
    double dFuturesPrice;   // written by the operation
};

// The two legs of a two-leg row (each pair: first leg, second leg) and the pair's own best
// prices, in hundredths and units as the market-by-price records hold them.
struct SPREAD_LEGS_INFO {
    int32_t lToken[2];
    int32_t lLastTradedPrice[2];
    int32_t lVolume[2];
    int32_t lDifference;
    int32_t lBestBuyPrice[2];
    int32_t lBestBuyQty[2];
    int32_t lBestSellPrice[2];
    int32_t lBestSellQty[2];
    int32_t lPairBestBuyPrice;
    int32_t lPairBestBuyQty;
    int32_t lPairBestSellPrice;
    int32_t lPairBestSellQty;
};

// The market watch's result of one two-leg row.
struct CMWThrdHndSpdResult {
    int32_t lLeg1Token;
    int32_t lLeg2Token;
    int32_t iMarketKind;  // 5 quote, 7 ratio quote
    int32_t lLtpDifference;
    int32_t lReserved;
    int32_t lBuyPrice;
    int32_t lBuyQty;
    int32_t lSellPrice;
    int32_t lSellQty;
    int32_t lBuyGap;
    int32_t lBuyGapQty;
    int32_t lSellGap;
    int32_t lSellGapQty;
    int32_t iBothTraded;
    double dBuyRatio;
    int32_t lBuyRatioQty;
    double dSellRatio;
    int32_t lSellRatioQty;
    double dLtpRatio;
};
// ---- end option pricing and spread arithmetic: shared records ----

// The program's own window messages.
inline constexpr UINT WM_SEND_TO_HOST = WM_USER + 200;
inline constexpr UINT WM_HOST_DATA = WM_USER + 201;
// To the order entry window: wParam 0 the queued slices of its order have gone (posted), 1 the
// market logged off or lost its link while they waited (sent). The dialogs that queue their own
// requests (window types 23 and 70) get the 1 too, and drop what they hold.
inline constexpr UINT WM_PENDING_QUEUE_EMPTY = WM_USER + 362;
inline constexpr UINT WM_SEND_CREDIT = WM_USER + 605;
inline constexpr UINT WM_OPEN_WINDOW = WM_USER + 226;
inline constexpr UINT WM_SAVE_USER_SETTINGS = WM_USER + 254;
// To the message area from the channels and the log-off, and the reset a sign-off sends to the
// channel and the main frame.
inline constexpr UINT WM_MESSAGE_TEXT = WM_USER + 205;
inline constexpr UINT WM_SIGN_OFF_RESET = WM_USER + 207;
// Commands of the thread windows.
inline constexpr UINT WM_THREAD_CREATE_BROADCAST = WM_USER + 234;
inline constexpr UINT WM_THREAD_CREATE_INTERACTIVE = WM_USER + 235;
inline constexpr UINT WM_THREAD_CREATE_HANDLER = WM_USER + 236;
inline constexpr UINT WM_THREAD_DESTROY_WINDOW = WM_USER + 237;
inline constexpr UINT WM_THREAD_CREATE_CHILD = WM_USER + 238;
inline constexpr UINT WM_THREAD_OPEN_COMMON_DB = WM_USER + 239;
inline constexpr UINT WM_THREAD_OPEN_INDIVIDUAL_DB = WM_USER + 240;
inline constexpr UINT WM_THREAD_CLOSE_COMMON_DB = WM_USER + 241;
inline constexpr UINT WM_THREAD_CLOSE_INDIVIDUAL_DB = WM_USER + 242;
inline constexpr UINT WM_THREAD_QUIT = WM_USER + 243;
inline constexpr UINT WM_THREAD_DESTROY_KEPT_WINDOW = WM_USER + 258;
// To a window whose colours the colour scheme has just written.
inline constexpr UINT WM_COLOURS_CHANGED = WM_USER + 256;
// To the market watch: add the securities selected in the security list (a drop on its grid).
inline constexpr UINT WM_ADD_SECURITIES_TO_MW = WM_USER + 223;
// To the market watch: add every item of the security list's portfolio list.
inline constexpr UINT WM_MW_ADD_PORTFOLIO = WM_USER + 228;
// To every market watch at the start of an outage: rebuild the rows from the store.
inline constexpr UINT WM_MW_RELOAD = WM_USER + 294;
// To a window whose opacity is set: the opacity 180 to 255 in wParam.
inline constexpr UINT WM_SET_OPACITY = WM_USER + 265;
// The asset window's forward of an asset price broadcast (7213) to the busy market-by-price
// windows (type 5) and the first T-bill one (type 74): wParam = MAKELONG(0, length), lParam = a pool
// node of the receiver's own holding the whole message as an ASSET_PRICE_MESSAGE, its header and
// the token, bid, ask, spot and close in host order, every other byte as received; the receiver
// releases it once. The market watches get the same message from thread 5 with a payload of
// their own (marketwatch/mwresults.h).
inline constexpr UINT WM_UNDERLYING_DATA = WM_USER + 601;

#pragma pack(push, 1)
// 7213 (TC_INDEX_BCAST) as the asset window reads and forwards it; prices in hundredths.
struct ASSET_PRICE_MESSAGE {
    HOST_MSG_HEADER Header;
    int32_t lToken;
    int32_t lBid;
    int32_t lAsk;
    int32_t lSpot;                   // the deal price
    char cUnread[10];
    char cInstrumentName[6];         // not NUL-terminated ("UNDIRD", "UNDIRT", ...)
    int32_t lClose;                  // the previous close
};
#pragma pack(pop)
static_assert(sizeof(ASSET_PRICE_MESSAGE) == 76);
static_assert(offsetof(ASSET_PRICE_MESSAGE, lToken) == 40);
static_assert(offsetof(ASSET_PRICE_MESSAGE, lBid) == 44);
static_assert(offsetof(ASSET_PRICE_MESSAGE, lAsk) == 48);
static_assert(offsetof(ASSET_PRICE_MESSAGE, lSpot) == 52);
static_assert(offsetof(ASSET_PRICE_MESSAGE, cInstrumentName) == 66);
static_assert(offsetof(ASSET_PRICE_MESSAGE, lClose) == 72);

// Price multiplier, precision, tick size and regular lot of one contract.
struct MULTPREC {
    int32_t lMultiplier;
    int32_t lPrecision;
    int32_t lTickSize;
    int32_t lRegularLot;
};
static_assert(sizeof(MULTPREC) == 16);

// Interest-rate futures data of one asset: date text "DDMMMYYYY" and value.
struct IRF_DATA {
    std::string strDate;
    double dValue = 0.0;
};

// What posting needs of a channel window. The session records it when the window enters its
// channel slot, so that posting from any thread never reads the window object.
struct CHANNEL_INFO {
    int nMarket = -1;  // 0 or 1 for an interactive window, -1 for any other
    bool bTcp = false;
};

// What posting needs to know of a channel window; the channel windows implement it.
class IChannelWindowInfo {
public:
    virtual ~IChannelWindowInfo() = default;
    // 0 or 1 for an interactive channel window of that market, -1 for any other channel window.
    virtual int GetMarketIndex() const = 0;
    // True for an interactive channel window whose transport is TCP.
    virtual bool IsTcpInteractive() const = 0;
    CHANNEL_INFO GetChannelInfo() const { return {GetMarketIndex(), IsTcpInteractive()}; }
};

// The market-watch list as one value: entries {number (negative while closed), row count} and
// their names. The session's list belongs to the interface thread; another thread works on a
// copy handed to it.
struct MW_WATCH_LIST {
    std::array<std::array<int32_t, 2>, 5> entries{};
    std::array<std::string, 5> names;
    // Entries whose number is not 0.
    int Count() const;
};

// What the queries of the helper object need of a market watch view; the market watch implements it.
struct ORDER_ACTION_REQUEST;
class CWidgetWnd;
class CEdit;
class CListCtrl;

class IMarketWatchView {
public:
    virtual ~IMarketWatchView() = default;
    // The market-watch number (1 to 5) the view carries.
    virtual int GetMarketWatchNumber() const = 0;
    // Writes the focused data row's token; nothing when no data row is focused.
    virtual void GetFocusedRowToken(int32_t* token) = 0;
    // Column texts of a focused row of market kind 5 (resp. 7) for selector 1 or 2; else empty.
    virtual std::string GetFocusedRowTextKind5(int selector) = 0;
    virtual std::string GetFocusedRowTextKind7(int16_t selector) = 0;
    // Market kind of the focused row.
    virtual int GetFocusedRowMarket() = 0;
    // Copies the focused row's contract; its market kind, 0 when no data row is focused.
    virtual int GetFocusedRowContract(CONTRACT_SELECTION* contract) = 0;
    // Fills an order request from the row of its contract.
    virtual void FillOrderFromRow(ORDER_ACTION_REQUEST* /*order*/) {}
    // The two leg tokens of a focused spread row; 0 when the focused row is no spread.
    virtual int GetFocusedSpreadLegs(int32_t* /*token1*/, int32_t* /*token2*/) { return 0; }
};

// Largest request a pending queue or a pool node carries.
inline constexpr int kMaxRequestLength = 1024;

// The outputs of an option model: greeks per unit of their input (theta per year), and the price.
struct OPTION_MODEL_VALUES {
    double delta, gamma, theta, vega, rho, price;
};

class CUtility {
public:
    CUtility();
    virtual ~CUtility();
    CUtility(const CUtility&) = delete;
    CUtility& operator=(const CUtility&) = delete;

    // ---- message memory, posting and send credit ----
    // Copies the data into a pool node and posts it with wParam = MAKELONG(lowWord, length).
    // 1 when posted; 0 when the window is gone, the length is above 1024 or the post failed.
    BOOL PostToWindow(CWnd* target, UINT msg, WORD lowWord, const void* data, WORD length);
    BOOL PostToWindow(HWND target, UINT msg, WORD lowWord, const void* data, WORD length);
    // As PostToWindow for data that carries a password: the node is zeroed when its last hold goes,
    // whether the handler released it, the window or queue dropped it, or the post failed.
    BOOL PostSecretToWindow(HWND target, UINT msg, WORD lowWord, const void* data, WORD length);
    // Data pointer of a message handle: flag 1 a pool node, flag 0 a movable global block.
    // Inline: every handler of a host message calls it.
    // Writable access: refused (0, *data null) for a broadcast node that more than one window
    // still holds, which the others may be reading; those handlers read it with the const form.
    BOOL LockMessage(LPARAM handle, void** data, int flag) {
        if (!data) return 0;
        if (flag != 1) return LockGlobalMessage(handle, data);
        const auto* node = reinterpret_cast<const POOL_NODE*>(handle);
        if (node != nullptr && node->nRefs.load(std::memory_order_acquire) > 1) {
            *data = nullptr;
            return 0;
        }
        *data = GetPoolNodeBlock(node);
        return *data != nullptr;
    }
    // The same for a handler that only reads: a broadcast node is shared by every window it was
    // routed to, so its bytes are never changed (copy what must change).
    BOOL LockMessage(LPARAM handle, const void** data, int flag) {
        if (!data) return 0;
        if (flag != 1) {
            void* p = nullptr;
            const BOOL ok = LockGlobalMessage(handle, &p);
            *data = p;
            return ok;
        }
        *data = GetPoolNodeBlock(reinterpret_cast<const POOL_NODE*>(handle));
        return *data != nullptr;
    }
    // One read-only pool node holding a copy of the data, posted to each target as PostToWindow
    // posts and held once per window it reached (the last release frees it); the number posted.
    // Not for WM_SEND_TO_HOST.
    int PostSharedToWindows(const platform::PostTarget* const* targets, int count, UINT msg, WORD lowWord,
                            const void* data, WORD length);
    void ReleaseMessage(LPARAM handle, int flag) {
        // Never the manager: the node's pool may have gone with it (a queue ending late).
        if (flag == 1)
            ReleasePoolNodeHold(reinterpret_cast<POOL_NODE*>(handle));
        else
            FreeGlobalMessage(handle);
    }
    // The movable global block's side of LockMessage and ReleaseMessage.
    static BOOL LockGlobalMessage(LPARAM handle, void** data);
    static void FreeGlobalMessage(LPARAM handle);
    // A market's credit-checked sending: the credit test, the pending queue and its draining, and
    // the posting of numbered order requests (COTHostHelperFO::StampAndPost) hold it, so that a
    // request is numbered, queued or posted, and drained in one order whatever thread sends.
    std::recursive_mutex& SendLock(int market) { return m_SendLock[market == 0 ? 0 : 1]; }
    // 1 when the request may be posted now; else 0, and with queueFlag set it joins the queue.
    BOOL CheckSendCredit(const void* data, CPendingMsgQ* queue, WORD length, int market, BOOL queueFlag);
    // Posts queued requests to the market's interactive window while credit lasts; 0 when a post failed.
    BOOL SendPendingRequests(CPendingMsgQ* queue, int market);
    // The derivatives market logged off or lost its link: an order's slices can no longer drain,
    // so the entry-in-progress switch clears and the order entry window hears its entry was cut.
    // User-interface thread.
    void EndOrderEntryWait(int market);
    int GetPackedStringsLength(const std::string* texts, SHORT count);
    // Writes the texts with their NULs back to back into out, which holds capacity bytes; the
    // bytes written, or 0 (nothing written) when they need more than that.
    int PackStrings(const std::string* texts, char* out, SHORT count, size_t capacity);
    // Reads count texts back; a text missing its NUL ends at the end of the available bytes.
    int UnpackStrings(std::string* texts, const char* data, SHORT count, size_t available = SIZE_MAX);
    // Mode 0: stream id of broadcast connection key; mode 1: connection whose id equals key; else -1.
    int GetBroadcastStreamId(int key, int mode);
    // Stream ids of the two broadcast connections as the broadcast window recorded them (mode 1).
    void SetBroadcastStreamIds(int id0, int id1);
    // Decimal number of the text's last two characters (a one-character text whole); empty: defaultId.
    static int StreamIdFromAddressText(const std::string& text, int defaultId);
    // Send credit of a market (0 or 1); the TCP channel's helper sets it from the host's grant.
    SHORT GetSendCredit(int market) const;
    void SetSendCredit(int market, SHORT credit);

    // ---- helper object state ----
    std::atomic<int32_t> m_bOrderWindowWait{0};
    // One entry per contract (a hundred thousand at a busy exchange), looked up, never walked:
    // a flat table, so that the logon's download adds each without an allocation of its own.
    CFlatTextMap<int32_t> m_mapContractToken;
    std::atomic<int16_t> m_nSendCredit[2] = {0, 0};
    std::unordered_map<int32_t, int> m_mapTokenPrec;
    std::map<std::string, int> m_mapSymbolPrec;
    std::unordered_map<int32_t, MULTPREC> m_mapTokenMultPrec;
    std::map<std::string, MULTPREC> m_mapSymbolMultPrec;
    std::map<std::string, std::string> m_mapSymbolExpiry;
    std::map<std::string, int> m_mapBookTypeNames;
    // Guards the maps above while a logon or a security update writes them and other threads read.
    mutable std::recursive_mutex m_mapLock;
    std::recursive_mutex m_SendLock[2];

    // File-name tables of the local database's backup and restore. Position 0 of the
    // two common tables is the database file, the only one of the set that exists under our
    // engine; the other names are record types inside it (core/utility_backup.cpp).
    int32_t m_nCommonFileCount = 0;
    std::vector<std::string> m_pszCommonFiles;
    std::vector<std::string> m_pszCommonBackupFiles;
    std::vector<std::string> m_pszPortfolioFiles;
    std::vector<std::string> m_pszPortfolioFiles2;
    std::vector<std::string> m_pszIndexFiles;
    std::vector<std::string> m_pszIndexBackupFiles;
    std::vector<std::string> m_pszInstrumentFiles;
    std::vector<std::string> m_pszInstrumentBackupFiles;
    std::vector<std::string> m_pszCombinationFiles;
    std::vector<std::string> m_pszCombinationBackupFiles;

    void InitBookTypeNames();
    // Token of the security with this symbol, expiry (exchange seconds) and instrument in the
    // local database; 0 when there is none.
    int32_t GetDatabaseValue(const char* symbol, int32_t expiry, const char* instrument);

    // ---- window-table queries ----
    // Focuses the option chain when it is active, else the first market watch; 1 when one got it.
    BOOL FocusDefaultWindow();

    // ---- wire byte order and header ----
    // Reverses n (1..16) bytes in place: network <-> PC order.
    static void SwapBytes(void* field, int16_t n);
    // Converts lLogTime, nTransactionCode, nErrorCode and nMessageLength of a 40-byte header in
    // place; its own inverse.
    static void SwapHeader(void* msg);
    // The same four fields in the broadcast unpacker's order.
    static void SwapBroadcastHeader(void* msg);
    // 7213 index broadcast: converts the 4-byte fields at 4, 40, 44, 48, 52 and 72 that lie within
    // msgLen bytes; nothing for a null message.
    static void SwapIndexBroadcast(void* msg, size_t msgLen);
    // The unsigned big-endian 64-bit number at p as a double; p is not changed.
    static double BigEndian64ToDouble(const void* p);
    // Hour, minute, second and hundredths of the PC's local clock.
    static void GetLocalTimeFields(BYTE* hour, BYTE* minute, BYTE* second, BYTE* hundredths);
    static void LocalTimeFieldsOf(const SYSTEMTIME& st, BYTE* hour, BYTE* minute, BYTE* second, BYTE* hundredths);
    // Send stamp of a request whose header is already in network order: bytes 15, 17, 19, 21 from
    // the local clock (14, 16, 18, 20 zero) and bytes 22..37 cleared.
    static void StampSendTime(void* msg);
    // Appenders of a wire field (a copy, still in network order) to a message line.
    static void AppendWireShortText(std::string& text, int16_t netValue);
    static void AppendWireLongText(std::string& text, int32_t netValue);
    static void AppendWireDoubleText(std::string& text, double netValue);
    static void AppendWireIntText(int32_t netValue, std::string& text, BOOL noBlank);
    // The host's error text of a response (header in PC order): at most 128 characters from offset
    // 52 (market 0) or 54 (market 1), never past msgLen; with cutAtStop the text ends at its last
    // '.' (empty without one). out holds at least 129 characters.
    static void GetHostErrorText(const void* msg, char* out, int market, BOOL cutAtStop, size_t msgLen);
    static void GetHostErrorTextString(const void* msg, std::string& out, int market, BOOL cutAtStop, size_t msgLen);
    // Fills a zeroed order row from a host order message of msgLen bytes (header in PC order, body
    // in network order; the message is not changed). false, with the row untouched, when the
    // message is too short to hold the order. The earlier state is read from market's database.
    static bool FillContractFromWire(const void* msg, size_t msgLen, ldb_order_info* row, int market = 1);
    // The same for an auction row; returns the value written to iAddlFlags, -1 when too short.
    static int FillGsContractFromWire(const void* msg, size_t msgLen, ldb_auction_order_info* row, int market = 1);
    // "%9.0f" of the amount, "***" above 999999999.
    static void FormatAmountInt(int32_t amount, char* buffer);
    static int16_t BookTypeToMarketType(int16_t bookType);
    // Reads the latest row (order number, 1, 0, 0) of an order into row (an ldb_order_info, or an
    // ldb_auction_order_info when auction); 0 when read. When one is installed it replaces the
    // database object's read (tests; auction rows, which the database object does not read yet).
    using LatestOrderReader = int (*)(double orderNumber, void* row, bool auction, int market);
    static void SetLatestOrderReader(LatestOrderReader reader);

    // ---- CRC-32 ----
    // The reflected CRC-32 table (polynomial 0xEDB88320).
    static void BuildCrc32Table(uint32_t table[256]);
    // Running value after n bytes; no inversion inside.
    static uint32_t UpdateCrc32(int n, uint32_t value, const void* data, const uint32_t table[256]);

    // ---- time and date texts ----
    // Exchange seconds x (0 = now at the settings market's display offset) as "DDMMMYYYY" (out
    // holds 10). 1, or 0 when the conversion fails.
    static int SecondsToDateText(int32_t x, char* out);
    // Calendar fields of x; the last output is always 0. Returns 0.
    static int SplitExchangeSeconds(int32_t x, int* fullYear, int* yearInCentury, int* month, int* day, int* hour,
                                    int* minute, int* second, int* zero);
    // "DDMMMYYYY" (10 chars) and "HH:MM:SS" (9 chars); either output may be null.
    static void FormatDateTime(int32_t x, char* date, char* time);
    // As FormatDateTime; with spaced the date is "DD MMM YYYY" (12 chars).
    static void FormatDateTimeText(int32_t x, char* date, char* time, BOOL spaced);
    // Date "DD MMM YYYY"; time "HH:MM:SS" with withSeconds, else "HH:MM".
    static void FormatDateTimeShort(int32_t x, char* date, char* time, BOOL withSeconds);
    // "HH:MM:SS" of x; x = 0 copies the application clock's text.
    static void SecondsToTimeText(int32_t x, char* out);
    // Exchange seconds of a "DDMMMYYYY" date and "HH:MM[:SS]" time text; a null or blank text takes
    // the fields already in the outputs (date) or 00:00:00 (time). Outputs may be null.
    static int32_t DateTimeTextToSeconds(int16_t* year, int16_t* month, int16_t* day, const char* date, int16_t* hour,
                                         int16_t* minute, int16_t* second, const char* time);
    // The same on the 360-day calendar (30 days each month).
    static int32_t DateTimeTextToSeconds360(int16_t* year, int16_t* month, int16_t* day, const char* date,
                                            int16_t* hour, int16_t* minute, int16_t* second, const char* time);
    static int32_t ExpiryTextToSeconds(const char* date);
    static int32_t AddExpiryTimeOfDay(int32_t seconds);
    // Today's 00:00 in exchange seconds; 1, or 0 when the date of now cannot be had.
    static int GetTodaySeconds(int32_t* out);
    static int32_t TimeTextToSecondsToday(const char* time);
    static double GetYearsBetween(const char* dateA, const char* dateB);
    static double GetYearsToDate(const char* date);
    // Replaces a leading month abbreviation by its two-digit number and a NUL.
    static void MonthAbbrevToDigits(char* text);
    // "JAN".."DEC"; three blanks for a month out of range.
    static const char* MonthAbbrevText(int month);
    // "05MAR2012" -> "05 March 2012".
    static void GetMonthFullName(std::string& date);
    static int ParseTwoPartTime(const char* text);
    // "MM:SS" of a count of seconds (out holds 8).
    static void SecondsToMinSecText(int16_t seconds, char* out);
    // Exchange-clock "HH:MM:SS" of a calendar time; nothing for 0 or less.
    static void FormatDuration(int32_t calendarTime, char* out);
    // The PC's date as MM/DD/YY.
    static std::string GetSystemDateText();
    // "JAN12FEB12": month and two-digit year of each; empty when either is negative.
    static std::string GetSpreadMonthsText(int32_t a, int32_t b);
    static int32_t AddSixMonthsToDateText(std::string& date, int16_t* year, int16_t* month, int16_t* day);
    static void BuildCouponDates(const char* firstCoupon, const char* maturity, std::vector<int32_t>& dates);
    // The last half-yearly coupon date ("DDMMMYYYY") on or before date, of coupon day and month "DDMMM".
    static std::string GetCouponDateNear(const char* couponDayMonth, const char* date);
    // Next working day after date, skipping weekends and the session's holiday list.
    static std::string GetNextWorkingDay(const char* date);
    static std::string GetNextWorkingDay(const char* date, const std::vector<int32_t>& holidays);
    // Typed date -> "DDMMMYYYY" (out holds 10); with yearRange the year lies in 1982..2047. 1 or 0.
    static int NormalizeDateText(const char* typed, char* out, int yearRange);
    // Typed time -> "HH:MM:SS" (out holds 9). 1 or 0.
    static int NormalizeTimeText(const char* typed, char* out);
    // Exchange seconds x less the PC's calendar time now.
    static int64_t GetExchangeTimeOffset(int32_t x);

    // ---- text and number texts ----
    // Character tests on one character code (1 or 0).
    static int IsDigit(int c);
    static int IsAlpha(int c);
    static int IsAlphaNumeric(int c);
    static int IsUpper(int c);
    static int IsGraphic(int c);
    static int IsSpace(int c);
    static int IsZeroOrOne(int value);
    static int IsAllBlanks(const char* text, int n);
    // 1 when a field of size bytes is empty or, ignoring case, the placeholder text of stringId
    // that a form leaves in a field not filled (the field then holds that text exactly); else 0.
    static int IsEmptyOrPlaceholder(char* text, size_t size, UINT stringId);
    // Trimming, padding and cutting of blank-padded texts (a blank is character 32 only).
    static void TrimLeft(char* text);
    static void TrimRight(char* text);
    static int TrimRightInPlace(char* text);
    static void TrimRightString(std::string& text);
    static void TrimRightIfBlanks(std::string& text);
    static void TrimRightCopy(std::string& text);
    // Leaves exactly n blanks after the last non-blank character; text must have room for n more.
    static void SetTrailingBlanks(char* text, int n);
    // NUL over the first blank of the first n bytes; its position, or n when none.
    static int CutAtFirstBlank(char* text, int n);
    static int GetLengthToNul(const std::string& text);
    static void AppendBlanks(std::string& text, int n);
    static void AppendZeroDigits(std::string& text, int n);
    static void AppendZeros(std::string& text, int first, int last);
    static void PrependBlanks(std::string& text, int n);
    // n blanks in front, in place; text must have room for n more.
    static void PadLeftInPlace(char* text, int n);
    static void KeepDigitsOnly(std::string& text);
    static std::string TrimmedLastSeven(char* text);
    static int CountChar(const std::string& text, char c);
    static std::string TextToString(const char* text, int unused = 0);
    // Splitting and joining of delimited texts.
    static void SplitCommaList(const std::string& text, std::vector<std::string>& fields);
    static void SplitCsvLine(const std::string& text, std::vector<std::string>& fields);
    static std::string JoinWithCommas(const std::vector<std::string>& fields);
    // Field n (from 0) of a text whose fields each end with sep; an empty field ends the search.
    static int GetDelimitedField(int n, const std::string& text, std::string& out, char sep);
    static int ParseRectText(const std::string& text, RECT* rect);
    static void SplitAtPoint(std::string& integerPart, std::string& decimals, const std::string& number);
    static void JoinAtPoint(const std::string& integerPart, const std::string& decimals, std::string& out);
    static void MakeNumberPairKey(int32_t a, int32_t b, std::string& out);
    // Number texts typed by the user; a limit of 0 or less means none.
    static int IsValidDecimalText(const char* text, int maxIntegerDigits, int maxDecimals);
    static int IsValidIntegerText(const char* text, int maxDigits);
    static int SanitizeNumberText(std::string& text, int maxIntegerDigits, int maxDecimals, BOOL minusAllowed,
                                  int pointAllowed);
    // The keystroke check of a numeric edit field on its text and caret (just after the character
    // typed): 0 nothing, 1 the keystroke was undone, 2 the text was cleared.
    static int RestrictDecimalText(std::string& text, int& caret, int maxIntegerDigits, int maxDecimals);
    static int IsShortDigitText(const char* text);
    static int ParseDouble(const char* text, double* value);
    static int ParseInteger(const char* text, int32_t* value);
    static int32_t IntegerPartOf(double value);
    static int32_t ToTenThousandths(double value);
    // value's text in radix (2..36) into the n-byte buffer when it has at most n - 2 characters.
    static int IntToTextChecked(int value, char* buffer, int n, int radix);
    // Comparisons of prices through their rounded texts.
    static int CompareRounded2(double a, double b);
    static int CompareRounded4(double a, double b);
    static int CompareDecimals(double a, double b);
    static int CompareTrimmedCodes(const char* a, const char* b);
    // 1 for an empty text; else the text in upper case and, when it equals the string-table text
    // of id in upper case, replaced by that text in its own spelling (1); 0 otherwise.
    static int MatchStringResource(std::string& text, UINT id);
    // Extensions are lower case with their point (".txt").
    static int HasFileExtension(const std::string& fileName, const std::vector<std::string>& extensions);
    // Tests on a 296-byte security record.
    static int IsFirstMarketEligible(const void* security);
    static int IsMarketStatusThree(const void* security, int index);
    static int IsFlagTextOne(const void* security);
    static int IsTodayInSecurityWindow(const void* security);
    static int IsTodayInSecurityWindow(const void* security, int32_t today);
    // The PC's local time with a strftime format.
    static void FormatCurrentTime(std::string& out, const char* format);

    // ---- prices and precision ----
    // Prices are counts of hundredths. A text too wide for its field is "***".
    // Mode 0: "%10.2f" up to 999999.99; mode 1: width 7 with the given decimals up to 9999999.99
    // (decimals -1: six); any other mode writes nothing.
    static void FormatPrice(double price, char* buffer, int decimals, int16_t mode);
    static void FormatPriceField(int32_t price, char* buffer, int decimals, int16_t mode);
    // "%8.2f" up to 999999.99.
    static void FormatPrice8(double price, char* buffer);
    // The text snprintf's "%*.*f" gives a count of hundredths (32 bits) as units (decimals -1:
    // six), its digits written straight from the count when it has 2 decimals or more or none to
    // round: the feed paths format every changed price this way. Returns the length; -1 (and "")
    // when the text would not fit, out holding kFixedTextSize characters.
    static constexpr int kFixedTextSize = 64;
    static int FormatHundredths(int64_t hundredths, int width, int decimals, char* out);
    // The same of a value in units: without printf when it is whole or lies on a hundredth.
    static int FormatFixed(double value, int width, int decimals, char* out);
    // "%9.0f" of an amount in units, up to 999999999.
    static void FormatAmount(double amount, char* buffer);
    // price / 100 (an "FUTIRT" quote turned into its price first) times the multiplier, divided
    // by 100000 when flag is set, rounded to 2 decimals with halves away from zero.
    static double ScalePrice(double multiplier, int32_t price, const char* instrument, int flag);
    static double ScaleByMultiplier(double multiplier, int32_t price, int flag);
    // The divisor from hundredths to units: 100.
    static void GetPriceDivisor(int unused, double* divisor);
    // Rounds a price in units to a tick given in millionths of the unit (a remainder of half a
    // tick or more rounds up); a tick of 0 or below leaves the price as it is. Result in units.
    static double RoundToTickSize(double price, int32_t tickSize);
    // The same for a tick given in hundredths (tick 25 is 0.25): the price counted in hundredths
    // through its "%.2f" text. Result in units.
    static double RoundToTickHundredths(double price, int32_t tickSize);
    // The value's "%.4f" text without its point, read as a 32-bit number (value x 10000).
    static int32_t PriceToTenThousandths(double value);
    // A count (of hundredths, millionths ...) rounded to the nearest multiple of a tick in the
    // same unit, half a tick or more up; a tick of 0 or below leaves the count. A price is on its
    // tick when this leaves it unchanged.
    static int64_t RoundToTickMultiple(int64_t count, int32_t tick);
    // Halves away from zero; the sign is kept.
    static double RoundToDecimals(double value, int decimals);
    // A value in units as a count of hundredths, rounded to the nearest (halves away from zero):
    // 2.01 is 201, where truncating x 1000 / 10 gives 200. Clamped to the 32-bit range.
    static int32_t ToHundredths(double value);
    static double RoundTo4Decimals(double value);
    // a x b rounded to a whole number, halves away from zero.
    static void MultiplyAndRound(double a, double b, int32_t* result);
    // Fixed-width digits of a decimal text, in place: 7 integer digits (sign and 7 when
    // negative) and the decimals without the point; a text without a point gains "00".
    static void PriceTextToDigits(std::string& text);
    // Market type code 7 ("C") clears the price.
    static void ClearPriceForMarketTypeC(int marketType, int32_t* price);
    // Keeps the first 128 characters up to and with the last '.'; empty without a point.
    static void CutAfterLastPoint(std::string& name);
    // Default annual interest rate in percent, from the asset record of asset token -1.
    static double GetDefaultInterestRate();
    // Lookups in the maps filled at logon; precision 2 and multiplier 1000 when unknown.
    int GetTokenPrecision(int32_t token) const;
    int GetSymbolPrecision(const std::string& symbol) const;
    void GetTokenMultPrec(int32_t token, MULTPREC* out) const;
    void GetSymbolMultPrec(const std::string& symbol, MULTPREC* out) const;
    std::string GetTokenZeroes(int32_t token) const;
    std::string GetSymbolZeroes(const std::string& symbol) const;
    // The map key of a symbol: its first 10 characters without trailing blanks.
    static std::string SymbolMapKey(const std::string& symbol);
    // Fill the maps from the security master and the asset records (at logon); entries are
    // added over the existing ones.
    void LoadSecurityMaps();
    void LoadMultPrecMaps();
    // The session's interest-rate-futures data of every asset.
    void LoadIrfData();
    // ---- end prices and precision ----

    // ---- trading codes and contract lookups ----
    int GetBookTypeOfName(const std::string& name) const;
    static int GetMarketTypeOfBook(int bookType);
    static std::string GetMarketTypeLetter(int marketType);
    static int GetMarketTypeFromLetter(const std::string& letter);
    static int GetBookTypeFromMarketText(const std::string& text);
    // buffer holds at least 4 characters; unknown codes leave it unchanged.
    static void GetOrderTypeAbbreviation(int bookType, int flag, char* buffer);
    static void GetBookTypeAbbreviation(int bookType, char* buffer);
    static char TypeCodeToLetter(int code);
    static std::string GetNorDirPvrText(int code);
    static int GetNorDirPvrCode(const std::string& text);
    // buffer holds at least 14 characters.
    static void GetFilterLetter(char* buffer, int code, int mode);
    static std::string GetBocColText(int16_t code, const std::string& text);
    static std::string GetUploadStatusText(int code);
    static int IsUnlistedInstrumentName(const std::string& name);
    // Instrument number from the instrument master; -1 when absent.
    static int16_t GetInstrumentNumber(const char* instrumentName);
    // Instrument number from the session's instrument map; -1 when absent.
    static int16_t LookupInstrumentNumber(const std::string& instrumentName);
    // The number the session's name map holds for the name; -1 when absent.
    static int16_t GetSymbolIndex(const std::string& name) { return LookupInstrumentNumber(name); }
    static int IsInstrumentNumberAbove200(const std::string& instrumentName);
    // 10010 (up to 200), 10011 (201..1000), 10012 (1001 and above), 10014 (not in the master).
    static int16_t GetInstrumentGroupCode(const std::string& instrumentName);
    // Instrument + symbol + "MMMYYYY" of the expiry, and for options the strike and option type.
    std::string BuildContractText(const std::string& instrument, const std::string& symbol, int32_t expiry,
                                  int32_t strike, const std::string& optionType) const;
    // The same text with the symbol's price precision already in hand (the logon's download has
    // it in the record it stores).
    static std::string BuildContractText(std::string_view instrument, std::string_view symbol, int32_t expiry,
                                         int32_t strike, std::string_view optionType, int precision);
    // The same into text, which a caller building many keeps (its memory is reused).
    static void BuildContractTextInto(std::string& text, std::string_view instrument, std::string_view symbol,
                                      int32_t expiry, int32_t strike, std::string_view optionType, int precision);
    void LoadContractTokenMap();
    // 16 blank-padded characters (instrument 6, symbol 10) -> "INSTR SYMBOL" padded to 17;
    // the position of the terminator. out holds at least 18 characters.
    static int FormatInstrumentAndSymbol(const char* area, char* out);
    // Expiry date text of a symbol ("DDMMMYYYY"); empty when unknown.
    std::string LookupSymbolText(const std::string& symbol) const;
    // The security of a contract given as texts; 1 found, 0 not.
    static int ParseContractFields(const std::string& instrument, const std::string& symbol,
                                   const std::string& expiry, const std::string& strike,
                                   const std::string& optionType, ldb_security_info* security);
    static void GetContractPriceFormat(const std::string& symbol, const std::string& instrument,
                                       const std::string& expiry, int* width, int* precision);
    // The futures contract of an option (or of a futures name) into *token; 0 when an "OPTFUT"
    // option is not found, else 1.
    static int LookupFuturesOfOption(CONTRACT_SELECTION contract, int32_t* token);
    // The display texts of both legs of a spread contract (which carries a series per leg), and
    // of a cross-currency contract (which carries none).
    static void FillSpreadLegTexts(const ldb_spdcontract_info& contract, SPREAD_LEG_TEXTS* out);
    static void FillSpreadLegTextsB(const ldb_crosscurrency_info& contract, SPREAD_LEG_TEXTS* out);
    // The spot price text of the contract's underlying asset; text is unchanged when there is none.
    static void GetUnderlyingSpotText(const CONTRACT_SELECTION& contract, std::string& text);
    // The options calculator's name for the same: the underlying asset's price text of the
    // contract the record names; text unchanged when there is none.
    static void GetTokenOfContractTexts(const CONTRACT_SELECTION* contract, std::string& text) {
        if (contract != nullptr) GetUnderlyingSpotText(*contract, text);
    }
    // ---- end trading codes and contract lookups ----

    // ---- folders and paths ----
    // Folder (or registry key path) of a kind for a market; never fails. A drive setting that is
    // not one letter gives a path that maps nowhere.
    static std::string GetPath(int16_t market, int16_t kind);
    // Database folder of a market, or of the backup root when backup is 1; ends with a backslash
    // unless a file name is given.
    static std::string GetDatabaseFolder(int market, const std::string& fileName, int perUser, int backup);
    // The current market's data folders; 1 when all exist afterwards.
    int CreateUserDataFolders();
    // Deletes a folder with everything in it; a link is removed, never followed.
    static void DeleteFolderTree(const std::string& path);
    // Compares the OS version with the marker "OsVer" and clears the themes on a change; 1.
    int CheckOsVersionChange();
    // Drive letters of the settings; empty when the setting is not a single letter.
    static std::string GetLogDrive(int market);
    // A drive setting as it may enter a path: exactly one letter, else empty.
    static std::string DriveLetter(const char* field, size_t width);
    static std::string GetReportDrive(int market);
    static std::string GetBackupDrive();
    // Decimal user id of a market's session.
    static std::string GetUserIdText(int market);
    // A Windows path of the terminal as a path of this machine; empty when it maps nowhere.
    static std::string ToLocalPath(const std::string& windowsPath);
    // A path as a dealer gives it: one of this machine (a file dialog's) as it is, a Windows path
    // of the terminal mapped into the data folder; empty when it maps nowhere.
    static std::string UserFilePath(const std::string& path);
    // The platform version the marker compares (major, minor); (0, 0) takes the widget toolkit's
    // major version the terminal was built with.
    static void SetOsVersionOverride(int major, int minor);
    // ---- end folders and paths ----

    // ---- logs, message boxes and text files ----
    // Appends an entry to the application log.
    static void LogApplicationError(const std::string& message);
    // Appends an entry to the self-trade-prevention log of market 1's user.
    static void LogSelfTradePrevention(std::string text);
    // String-table text of id, formatted with value, plus the suffix; caption "ZORT-CO".
    static int ShowMessageBox(CWnd* parent, uint16_t stringId, UINT type, int value, const char* suffix = nullptr);
    // 1 after a line (or the end) was read; the line keeps its line break.
    static int ReadLine(std::FILE* file, std::string& text);
    // path: a Windows path of the terminal (mapped into the data folder), or a path of this
    // machine as the file dialogs give it.
    static int ReadFileLines(const std::string& path, std::vector<std::string>& lines);
    static int WriteLine(std::FILE* file, const std::string& text);
    static int WriteFileLines(const std::string& path, const std::vector<std::string>& lines);
    // Texts of the string table used by the helper object ("" for an unknown id).
    static std::string LoadStringText(UINT id);
    // ---- end logs, message boxes and text files ----

    // ---- local database files: backup, restore and rebuild ----
    // 0 when the common database was copied into its backup folder; 1 when nothing was to be
    // copied or a copy failed (the previous backup then stays whole).
    int CloseAndBackUpCommonDatabase(int market);
    // 0 restored and reopened with a security master; 1 no complete backup, a reopen failed or
    // no security record; 2 a copy failed (the database then stays as it was).
    int RestoreCommonDatabase(int market);
    void DeleteCommonBackupFiles(int market);
    // 1 the user's database folder already holds files; 2 made from INITIAL; 0 no access.
    int CreateUserDatabase(int market);
    void RebuildClientInfoFiles(int market);
    void RebuildDebarredClientFiles(int market);
    void RebuildUserDatabase(int market);
    // The individual database's file set that a new user's database is made from: the database
    // file alone, the one file the engine keeps (the old engine's data and key files of the set
    // are record types inside it).
    static const std::vector<std::string>& IndividualFileSet();
    // Test equipment: told the mark of a carry-over (RebuildClientInfoFiles, RebuildUserDatabase)
    // once its records are committed, before the backup's leftovers are removed.
    using CarriedOverHook = std::function<void(const std::string& mark)>;
    static void SetCarriedOverHookForTests(CarriedOverHook hook);
    // Copies a file of this machine over another, flushed to disk; false when any step failed
    // (a partial destination is removed).
    static bool CopyFileDurably(const std::string& from, const std::string& to);
    // Test equipment: asked before each file of a backup or restore is copied; 0 copy,
    // 1 the copy fails, 2 the process is taken to die there (nothing is cleaned up).
    using FileCopyHook = std::function<int(const std::string& name)>;
    static void SetFileCopyHookForTests(FileCopyHook hook);
    // ---- end local database files ----

    // ---- saving settings at log-off and switching markets ----
    // Save mode 1 to 6 of a market's log-off (may ask the user).
    int AskSaveSettings(int market);
    // 1 when everything was saved and every window told; 0 when a market watch refused or a post failed.
    int SaveUserSettings(int16_t market, int mode);
    void SaveDefaultFromMW(int market);
    // The whole log-off of a market announced by the host.
    void HandleMarketLoggedOff(int market);
    // One market's log-off once its settings are saved: the logged-off notice to the message
    // window, the market role handed over (or the window order list emptied when it was the
    // last one), its session ended, its interactive channel reset and the full message window
    // cleared and hidden.
    void LogOffMarket(int market);
    // No market is left: the main frame resets and the logon window comes back.
    void ReturnToLogonAfterLogOff();
    // Hands the market role to the other market; returns the leaving market's (reset) session.
    // The leaving market's unfinished message-area download ends, and the message window's panes
    // are cleared and drawn again.
    CMarketSession& SelectMarket(int market);
    // The application's permission check of a window type; 0 when there is none.
    int IsFunctionAllowed(int windowType);
    // "Color_<settings user id>_<market name>".
    std::string GetColorSchemeKey();
    // What the log-off needs of the application shell, installed by it.
    struct LogoffShell {
        // Enables, shows and focuses the logon window with the logged-off accelerators.
        std::function<void()> returnToLogonWindow;
        // The theme's saving of the current layout.
        std::function<void(int mode, int market)> saveCurrentLayout;
        std::function<int(int windowType)> checkWindowPermission;
        // Takes the logged-on menu off the main frame and redraws its menu bar.
        std::function<void()> removeLoggedOnMenu;
        // Lets the application refresh the full message window.
        std::function<void()> refreshFullMessageWindow;
        // Clears and hides the full message window when it is visible (a market logged off).
        std::function<void()> hideFullMessageWindow;
        // Clears the message window's panes and draws them again from their lines (the current
        // market changed).
        std::function<void()> refreshMessageWindows;
        // A market logged off changes what the commands allow: the toolbar follows it now.
        std::function<void()> commandStatesChanged;
    };
    static LogoffShell GetLogoffShell();
    static void SetLogoffShell(LogoffShell shell);
    // ---- end saving settings at log-off ----

    // ---- window-table and market-watch list queries ----
    // 1 when the window is alive.
    static int IsValidWindow(CWnd* wnd);
    // Slot of the pointer among the registered windows of the type, -1 when none.
    static int FindWindowSlot(int type, CWnd* wnd);
    static void ClearZOrderList();
    // Entries of the market-watch list whose number is not 0.
    static int CountMarketWatchEntries();
    static int GetFirstFreeMarketWatchSlot();
    static int GetNextMarketWatchNumber();
    static int GetOpenMarketWatchIds(std::vector<int>& ids);
    static int GetClosedMarketWatchIds(std::vector<int>& ids, const std::array<std::array<int32_t, 2>, 5>& list);
    static int GetFreeMarketWatchNumbers(std::vector<int>& numbers);
    static int FindMarketWatchEntry(int number);
    static int GetMarketWatchEntryValue(int number);
    static int GetMarketWatchName(int number, std::string& name);
    // Reopens the named market watch, or adds a new one (name empty); its number, -1 when the
    // name is unknown, 100 when five are in use.
    static int AddMarketWatchEntry(const std::string& name, int value);
    // 0 when there is no entry, another entry has that name, or the name holds ',' or ':'
    // (the separators of the stored list).
    static int RenameMarketWatch(int number, const std::string& name);
    static int UpdateMarketWatchEntry(int value, int second);
    // The same on a copy of the list (a negative number closes, second -1 removes, else the row count).
    static int UpdateMarketWatchEntry(MW_WATCH_LIST& list, int value, int second);
    // The session's list, read and replaced on the interface thread only.
    static MW_WATCH_LIST CopyMarketWatchList();
    static void SetMarketWatchList(const MW_WATCH_LIST& list);
    // A row of a market-watch file: number, row position, token, market kind, value, state.
    struct MW_ROW_RECORD {
        int16_t nWatchNumber;
        int16_t nRow;
        int32_t lToken;
        int32_t lMarketKind;
        int32_t lValue;
        int32_t lState;
    };
    static int IsValidMarketWatchEntry(const MW_ROW_RECORD* row);
    // The same against a list of that many defined watches.
    static int IsValidMarketWatchEntry(const MW_ROW_RECORD* row, int definedWatches);
    // Appends the separated fields of text (line breaks removed); 0 when it held one field or none.
    static int SplitFields(std::vector<std::string>& fields, std::string text, const std::string& separator);
    // Scales a rectangle by the layout factors (-1 leaves a side, 0 takes the session's factor,
    // y 1000 moves it down by the vertical factor); 0 for an empty rectangle.
    static int ScaleRect(RECT* rect, float xFactor, float yFactor);
    // 1 when the window is alive and its frame is shown.
    static int IsVisibleWindow(CWnd* wnd);
    // The first visible market watch and its slot; null and -1 when none is.
    static CWnd* GetVisibleMarketWatch();
    static int GetVisibleMarketWatchIndex();
    // The view of the most recently activated frame when it is shown and takes the focus on show.
    static CWnd* GetActiveChildView();
    // The topmost shown view of a window type; without a focus list, slots from the last down
    // to 1 (never 0).
    static CWnd* GetTopWindowOfKind(int16_t type);
    // The topmost shown depth window, looking past order, trade and option-chain windows.
    static CWnd* GetTopDepthWindow();
    // The market-watch slot whose view carries the number, -1 when none.
    static int FindMarketWatchByNumber(int number);
    // Queries on the focused row of the visible market watch (see IMarketWatchView); with no
    // visible market watch: nothing written, empty texts, -1.
    static void GetMarketWatchSelectionData(int32_t* token);
    static std::string GetMarketWatchText(int selector);
    static std::string GetMarketWatchValueText(int16_t selector);
    static int GetMarketWatchSelection();
    // The leg tokens of the visible market watch's focused spread row; 0 when it is none.
    static int GetMarketWatchSpreadLegs(int32_t* token1, int32_t* token2);
    static int FindContractInMarketWatch(CONTRACT_SELECTION* contract);
    // The market watch's selected contract: written when its selection changes, copied out here.
    int GetSelectedContract(CONTRACT_SELECTION* out) const;
    void SetSelectedContract(const CONTRACT_SELECTION& contract);
    CONTRACT_SELECTION m_SelectedContract{};
    mutable std::mutex m_selectedContractLock;

    // Destroys the registered windows of a type: those of other threads by their thread, frames
    // of this thread here (never the main frame); the type is left without entries. Returns type.
    static int16_t DestroyWindowsOfType(int16_t type);
    // Makes the option chain (hidden, its entry free for reuse) when it has no window.
    static void EnsureOptionChainWindow();
    // Shows the logon window over the main frame (the whole screen while that is minimised) and
    // gives it the focus.
    static void ShowLogonWindow();
    // Moves rect (screen coordinates) up or down so that its bottom lies on the top of the frame of
    // the type's first window; its height stays.
    static void PlaceRectAboveWindow(int type, RECT* rect);
    // Toolbar, menu and caption heights and 1.
    static int GetTopBarsHeight();
    // 1 when the window (any thread's; a hidden target never) is visible.
    static int IsWindowHandleVisible(HWND hwnd);
    // What the window helpers ask of the application shell, installed by it.
    struct ShellServices {
        std::function<bool()> createOptionChain;
    };
    static void SetShellServices(ShellServices services);
    static ShellServices GetShellServices();
    // ---- end window-table and market-watch list queries ----

    // ---- control helpers ----
    // Enables or disables the controls first..last of a dialog; last + 1.
    static int EnableControls(CWidgetWnd* dialog, int first, int last, BOOL enable);
    // Item data of list rows: blocks made here, so that freeing takes only blocks of that size
    // that are still alive (data that is no such block is left alone).
    static LPARAM AllocListItemData(size_t size);
    static void FreeListItemData(int controlId, CWidgetWnd* dialog);
    static void FreeListItemBlocks(int controlId, CWidgetWnd* dialog);
    static int GetMaxColumnTextLength(CListCtrl* list, int column);
    struct LIST_PRINT_REQUEST {
        CListCtrl* list = nullptr;
        std::vector<std::string>* lines = nullptr;
        int firstRow = 0;
        int16_t firstColumn = 0;
        int lastRow = 0;
        int lastColumn = 0;
        BOOL header = FALSE;
        BOOL clear = FALSE;
        std::string separator;
        BOOL align = FALSE;
    };
    // The rows of a list control as padded lines; 0 for a negative first row or column.
    static int PrintListControl(const LIST_PRINT_REQUEST& request);
    // Moves the control's parent one pixel smaller and back, so that its frame is drawn again.
    static void RefreshControlFrame(CWidgetWnd* control);
    // Undoes the keystroke just typed into the edit (the character before the caret) when the text
    // breaks the limits of integer and decimal digits; called after every change of the text.
    static void RestrictDecimalInput(CEdit* edit, int maxIntegerDigits, int maxDecimals);
    // Puts the placeholder "DDMMMYYYY" into an edit: 0, or -1 for no edit.
    static int ResetDateEdit(CWidgetWnd* edit);
    // The target edit shows the expiry text of the symbol typed in the source edit: 0; -1 when
    // either is no edit (nothing changes) or the symbol has no expiry text (the target is reset).
    int ShowSymbolTextInEdit(CWidgetWnd* source, CWidgetWnd* target) const;
    static void SetControlExStyle(CWidgetWnd* parent, CWidgetWnd* control, DWORD exStyle);
    static void SetCursorShape(int cursorId);
    static void Beep();
    // opacity: its low 8 bits, 0 transparent to 255 opaque.
    static void SetWindowTransparency(CWidgetWnd* wnd, int opacity);
    // WM_NOTIFY with a CTRLNOTIFY of that code whose first field carries value (a window handle).
    static LRESULT SendNotify(CWnd* wnd, UINT code, LPARAM value);
    static LRESULT SendGridNotify(CWnd* wnd, LPARAM value);
    // SendNotify to the active child view; that view, or null when there is none.
    static CWnd* NotifyActiveView(UINT code, LPARAM value);
    // ---- end control helpers ----

    // ---- option pricing, greeks and implied volatility ----
    // Prices in currency units, rates and volatilities as annual fractions, t in years; greeks
    // per unit of their input (theta per year, vega per 1.00 of volatility). Refusals and failed
    // searches give 0.
    static double NormalCdf(double u);
    static double NormalDensity(double u);
    static double NormalDensityApprox(double u);
    static double GetCallPrice(double s, double k, double r, double v, double t);
    static double GetPutPrice(double s, double k, double r, double v, double t);
    static double GetFuturesCallPrice(double f, double k, double r, double v, double t);
    static double GetFuturesPutPrice(double f, double k, double r, double v, double t);
    static double GetCurrencyCallPrice(double s, double k, double rd, double rf, double v, double t);
    static double GetCurrencyPutPrice(double s, double k, double rd, double rf, double v, double t);
    // v in price units per square root of a year.
    static double GetNormalCallPrice(double s, double k, double r, double v, double t);
    static double GetNormalPutPrice(double s, double k, double r, double v, double t);
    static double GetCallImpliedVolatility(double s, double k, double r, double t, double price);
    static double GetPutImpliedVolatility(double s, double k, double r, double t, double price);
    static double GetFuturesCallImpliedVolatility(double f, double k, double r, double t, double price);
    static double GetFuturesPutImpliedVolatility(double f, double k, double r, double t, double price);
    static double GetCurrencyCallImpliedVolatility(double s, double k, double rd, double rf, double t, double price);
    static double GetCurrencyPutImpliedVolatility(double s, double k, double rd, double rf, double t, double price);
    static double GetNormalCallImpliedVolatility(double s, double k, double r, double t, double price);
    static double GetNormalPutImpliedVolatility(double s, double k, double r, double t, double price);
    // Rate in percent, strike in hundredths; a type beginning 'P' is a put.
    static double GetImpliedVolatilityByNewton(double price, double ratePercent, double s, int32_t strike, double t,
                                               const std::string& optionType);
    // The greeks and price of a European option once d1 is known (r a fraction, k in price units):
    // the spot model, or the futures model (futures true) whose rate discounts the price alone.
    // N(d1) and N(d2) are 1 above the cut-off of 6 and 0 below -6, the density 0 outside it.
    static OPTION_MODEL_VALUES PriceFromD1(bool futures, double v, double r, double u, double k, double t, double d1,
                                           bool put);
    // base * base for the exponent 2, else the library's power.
    static double RaiseToPower(double base, int32_t exponent);
    static void GetOptionGreeks(double v, double r, double s, int32_t strike, double t, const std::string& optionType,
                                double* delta, double* gamma, double* theta, double* vega, double* rho, double* price);
    static void GetMarketWatchGreeks(double v, double r, double s, int32_t strike, double t,
                                     const std::string& optionType, double* delta, double* gamma, double* theta,
                                     double* vega, double* rho);
    // 1 when computed; 0 when refused (outputs untouched) or too deep in the money (outputs 0).
    static int GetCurrencyCallGreeks(double s, double k, double rd, double rf, double t, double v, double* delta,
                                     double* gamma, double* theta, double* vega, double* rho, double* price);
    static int GetCurrencyPutGreeks(double s, double k, double rd, double rf, double t, double v, double* delta,
                                    double* gamma, double* theta, double* vega, double* rho, double* price);
    // A contract's last traded price: its market-information record, else its market snapshot of
    // the book; false when neither exists.
    static bool GetContractLastPrice(int32_t token, int16_t book, int32_t* price);
    // The implied volatility of an option contract of the local database, in percent.
    static double GetContractImpliedVolatility(IMPVOL_INFO* info);
    static int32_t LeastCommonMultiple(int32_t a, int32_t b);
    // ---- end option pricing, greeks and implied volatility ----

    // ---- bond, treasury-bill and spread arithmetic ----
    // 91-day bill, per 100 of face value, 365-day year.
    static double TBillPriceToDiscount(double p);
    static double TBillDiscountToPrice(double d);
    static double TBillPriceToDiscountQuote(double p);
    static double TBillDiscountQuoteToPrice(double q);
    static double TBillPriceToQuote(double p);
    static double TBillQuoteToPrice(double f);
    static double TBillYieldToPrice(double y);
    static double TBillYieldToDiscountQuote(double y);
    static double TBillYieldToQuote(double y);
    static double TBillPriceToYield(double p);
    static double TBillDiscountQuoteToYield(double q);
    static double TBillQuoteToYield(double f);
    // Yield to maturity in percent, half-yearly compounding; dates on the 360-day calendar, the
    // last remaining coupon date being the maturity.
    static double GetBondYield(double couponPercent, double cleanPrice, const char* settlement, const char* lastCoupon,
                               const std::vector<int32_t>& couponDates, int unused);
    // Annualised continuous carry in hundredths of a percent.
    static double ComputeCarryRate(int32_t deduction, int32_t spot, int32_t futures, double years);
    static void ComputeSpreadQuotes(const SPREAD_LEGS_INFO* legs, CMWThrdHndSpdResult* result);
    static void ComputeSpreadRatios(const SPREAD_LEGS_INFO* legs, CMWThrdHndSpdResult* result);
    // The best buy and sell of the pair's own book as the local database keeps it, into the
    // lPairBest fields; false (nothing written) when it keeps none.
    static bool ReadSpreadBook(int32_t token1, int32_t token2, SPREAD_LEGS_INFO* legs);
    // 1 when filled from the local database; 0 (nothing written) for a token below 1001.
    static int GetSpreadQuote(int32_t token1, int32_t token2, CMWThrdHndSpdResult* result);
    static int GetSpreadRatioQuote(int32_t token1, int32_t token2, CMWThrdHndSpdResult* result);
    // ---- end bond, treasury-bill and spread arithmetic ----

private:
    std::atomic<int> m_nBroadcastStreamIds[2] = {-1, -1};
};

// A new pool node holding a copy of the data (NUL after it when the block has room), or null.
POOL_NODE* CopyToMessageNode(const void* data, WORD length);
// Capacity in bytes of a pool node's data block; 0 for a null node.
int GetPoolNodeCapacity(const POOL_NODE* node);
// Release callback for posts that carry a pool node in lParam.
void ReleasePostedPoolNode(UINT msg, WPARAM wParam, LPARAM lParam);

// ---- text helpers outside the object ----
// True when 0 < value <= 1000.
int IsBetween1And1000(int value);
// printf format of a floating column: width and precision of -1 are not given; force7 sets width 7.
void BuildFloatFormat(std::string& out, int width, int precision, BOOL force7);
