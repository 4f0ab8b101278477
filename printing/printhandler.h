// The print window and the slip formatter. Confirmation slips print on worker thread 3, the thread
// that dispatches the host's order and trade answers: the dispatch hands each confirmation to the
// installed slip poster, which copies it into a heap block and posts it to the print window; the
// window queues it with the formatter and prints the queue at once, after the host message that
// posted it was handled whole. Offline rows (the offline print dialog, GUI thread) are posted to the
// same window and print at once, without the queue. Every block belongs to the window once posted
// and is freed after handling, whether or not anything printed.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/winuser.h"
#include "printing/printhelper.h"

struct OT_ORDER_SLIP_INFO;
struct OT_TRADE_SLIP_INFO;
struct OT_SPREAD_SLIP_INFO;
struct OT_GIVEUP_SLIP_INFO;
struct EXPL_SLIP_TEXTS;
struct ldb_order_info;

inline constexpr UINT WM_PRINT_RECORD = WM_USER + 1000;
inline constexpr UINT WM_PRINT_QUEUED_SLIPS = WM_USER + 1001;
inline constexpr UINT WM_QUEUE_CM_ORDER_SLIP = WM_USER + 1002;
inline constexpr UINT WM_QUEUE_ORDER_SLIP = WM_USER + 1003;
inline constexpr UINT WM_QUEUE_CM_TRADE_SLIP = WM_USER + 1004;
inline constexpr UINT WM_QUEUE_TRADE_SLIP = WM_USER + 1005;
inline constexpr UINT WM_QUEUE_SPREAD_SLIP = WM_USER + 1006;
inline constexpr UINT WM_QUEUE_CM_SIDE_TRADE_SLIP = WM_USER + 1007;
inline constexpr UINT WM_QUEUE_GIVEUP_SLIP = WM_USER + 1008;
inline constexpr UINT WM_QUEUE_EXERCISE_SLIP = WM_USER + 1009;

// Direct kinds (wParam of WM_PRINT_RECORD).
enum PrintDirectKind : int {
    kPrintCMOrder = 0,
    kPrintCMOrderRow = 1,
    kPrintOrder = 2,
    kPrintOrderRow = 3,
    kPrintCMTrade = 4,
    kPrintCMTradeRow = 5,
    kPrintTrade = 6,
    kPrintTradeRow = 7,
    kPrintSpread = 8,
    kPrintSpreadRow = 9,
    kPrintCMSideTrade = 10,
    kPrintGiveUp = 11,
    kPrintGiveUpRow = 12,
    kPrintExerciseRow = 13,
};

// Queued kinds (OT_PRINT_INFO::kind).
enum PrintQueuedKind : int32_t {
    kQueueCMTrade = 1,
    kQueueTrade = 2,
    kQueueCMOrder = 3,
    kQueueOrder = 4,
    kQueueCMSideTrade = 5,
    kQueueSpread = 6,
    kQueueGiveUp = 7,
    kQueueExercise = 8,
};

// Record sizes that travel to the print window.
inline constexpr size_t kSlipCMOrderBytes = 212;
inline constexpr size_t kSlipOrderBytes = 316;
inline constexpr size_t kSlipCMTradeBytes = 150;
inline constexpr size_t kSlipTradeBytes = 296;
inline constexpr size_t kSlipSpreadBytes = 480;
inline constexpr size_t kSlipCMSideTradeBytes = 134;
inline constexpr size_t kSlipGiveUpBytes = 122;
inline constexpr size_t kSlipExerciseBytes = 160;
inline constexpr size_t kSlipOrderRowBytes = 312;
inline constexpr size_t kSlipSpreadRowBytes = 384;
inline constexpr size_t kSlipGiveUpRowBytes = 88;
inline constexpr size_t kSlipExerciseRowBytes = 112;

// One queued print request: the queued kind and the record at the start of its bytes.
struct OT_PRINT_INFO {
    int32_t kind;
    uint8_t record[480];
};
static_assert(sizeof(OT_PRINT_INFO) == 484);

// The record size of a queued kind, of a direct kind; 0 outside their ranges.
size_t QueuedSlipBytes(int kind);
size_t DirectSlipBytes(int kind);

class COTPrintHandler {
public:
    COTPrintHandler() = default;
    virtual ~COTPrintHandler();
    COTPrintHandler(const COTPrintHandler&) = delete;
    COTPrintHandler& operator=(const COTPrintHandler&) = delete;

    // Appends a copy of the record (the kind's size) while online printing is on, and prints the
    // queue when printNow is set. 1 when queued, 0 when printing is off or the kind unknown.
    int QueueSlip(int kind, const uint8_t* record, int printNow);
    // Prints and empties the queue in arrival order; each element leaves before it prints.
    void PrintQueuedSlips();
    size_t QueuedSlips() const { return m_PrintQueue.size(); }
    // The print operation of a direct kind (outside 0 to 13 nothing).
    void PrintRecord(int kind, const uint8_t* record);
    // The format of the offline row being printed, as its post carried it.
    std::atomic<int32_t> m_RowTabular{0};

    // The order kinds.
    void PrintCMOrderSlip(const uint8_t* msg);
    void PrintCMOrderRowSlip(const ldb_order_info* row);
    void PrintOrderSlip(const uint8_t* msg);
    void PrintOrderRowSlip(const ldb_order_info* row);
    // The order formatters.
    void PrintCMOrderOneLine(const OT_ORDER_SLIP_INFO& slip);
    void PrintCMOrderTabular(const OT_ORDER_SLIP_INFO& slip);
    void PrintOrderOneLine(const OT_ORDER_SLIP_INFO& slip);
    void PrintOrderTabular(const OT_ORDER_SLIP_INFO& slip);

    // The trade kinds.
    void PrintTradeSlip(const uint8_t* msg);
    void PrintTradeRowSlip(const ldb_order_info* row);
    void PrintCMTradeRowSlip(const ldb_order_info* row);
    void PrintCMTradeSlip(const uint8_t* msg);
    void PrintCMSideTradeSlip(const uint8_t* msg);
    // The trade formatters.
    void PrintTradeOneLine(const OT_TRADE_SLIP_INFO& slip);
    void PrintCMTradeOneLine(const OT_TRADE_SLIP_INFO& slip);
    void PrintTradeTabular(const OT_TRADE_SLIP_INFO& slip);
    void PrintCMTradeTabular(const OT_TRADE_SLIP_INFO& slip);

    // The spread and multi-leg kinds (a host message of 480 bytes, a local spread row of 384).
    void PrintSpreadSlip(const uint8_t* msg);
    void PrintSpreadRowSlip(const uint8_t* row);
    void PrintSpreadOneLine(const OT_SPREAD_SLIP_INFO& slip);
    void PrintSpreadTabular(const OT_SPREAD_SLIP_INFO& slip);

    // The give-up kinds (a host message of 122 bytes, a local give-up row of 88).
    void PrintGiveUpSlip(const uint8_t* msg);
    void PrintGiveUpRowSlip(const uint8_t* row);
    void PrintGiveUpOneLine(const OT_GIVEUP_SLIP_INFO& slip);
    void PrintGiveUpTabular(const OT_GIVEUP_SLIP_INFO& slip);

    // The exercise kinds: a host confirmation of 160 bytes (body big-endian), a local exercise row
    // of 112; the formatters and the text block take the record by value (numbers in host order,
    // expiry and strike big-endian).
    void PrintExerciseSlip(const uint8_t* msg);
    void PrintExerciseRowSlip(const uint8_t* row);
    void PrintExerciseOneLine(std::array<uint8_t, 160> record);
    void PrintExerciseTabular(std::array<uint8_t, 160> record);
    void FormatExerciseTexts(EXPL_SLIP_TEXTS* texts, std::array<uint8_t, 160> record);

    // The light (300) and bold (700) slip fonts: height 0, fixed pitch, no face.
    void CreateSlipFonts(CFont* light, CFont* bold);
    // "Error - cannot start print job", shown on the GUI thread; returns at once.
    static void ShowPrintJobError();

    COTPrintHelper m_PrintHelper;

private:
    // The market's tabular or one-line formatter, as the switch says now.
    void PrintOrder(const OT_ORDER_SLIP_INFO& slip, bool cm, const std::atomic<int32_t>& tabular);
    void PrintTrade(const OT_TRADE_SLIP_INFO& slip, bool cm, const std::atomic<int32_t>& tabular);
    void PrintSpread(const OT_SPREAD_SLIP_INFO& slip, const std::atomic<int32_t>& tabular);
    void PrintGiveUp(const OT_GIVEUP_SLIP_INFO& slip, const std::atomic<int32_t>& tabular);
    void PrintExercise(const std::array<uint8_t, 160>& record, const std::atomic<int32_t>& tabular);

    std::list<OT_PRINT_INFO> m_PrintQueue;
};

// The session's formatter, made on the first call (by the print window on thread 3).
COTPrintHandler* GetPrintHandler();
// Deletes it (the session object does this when it goes).
void DeletePrintHandler();

// The print window (kind 1001), a hidden window on thread 3.
class CPrintThrdHndlr : public CWnd {
public:
    CPrintThrdHndlr();
    ~CPrintThrdHndlr() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Registers the window's factory, installs the slip poster and the Online Print command.
    static void Install();

    // The online posts (thread 3): 0 while printing is off (nothing copied or posted), else 1, also
    // when no print window takes the copy (then logged and dropped). length bytes are copied, the
    // rest of the kind's record zero.
    static int PostOrderSlip(const uint8_t* msg, size_t length, int printNow = 1);
    static int PostTradeSlip(const uint8_t* msg, size_t length, int printNow = 1);
    static int PostSpreadOrderSlip(const uint8_t* msg, size_t length, int printNow = 1);
    static int PostGiveUpSlip(const uint8_t* msg, size_t length, int printNow = 1);
    static int PostExerciseSlip(const uint8_t* msg, size_t length, int printNow = 1);
    // Any queueing message (WM_QUEUE_...), as the posts above.
    static int PostQueued(UINT msg, const uint8_t* record, size_t length, int printNow);

    // The offline posts (any thread): printing on or off, one WM_PRINT_RECORD each. Each post
    // carries its slip format (tabular non-zero; -1: the offline switch as it stands now), so that
    // a later run with another format leaves the slips still waiting as they were asked.
    static void PostCMOrderRowSlip(const uint8_t* row, int tabular = -1);
    static void PostOrderRowSlip(const uint8_t* row, int tabular = -1);
    static void PostCMTradeRowSlip(const uint8_t* row, int tabular = -1);
    static void PostTradeRowSlip(const uint8_t* row, int tabular = -1);
    static void PostSpreadRowSlip(const uint8_t* row, int tabular = -1);
    static void PostGiveUpRowSlip(const uint8_t* row, int tabular = -1);
    static void PostExerciseRowSlip(const uint8_t* row, int tabular = -1);
    // WM_PRINT_RECORD of kind (low word) and format (high word) with a copy of length bytes (a kind
    // outside 0 to 13 still goes, so that the window frees it).
    static bool PostRecord(int kind, const uint8_t* row, size_t length, int tabular = -1);

    // Heap blocks posted and not yet freed (all threads).
    static long LiveBlocks();

private:
    COTPrintHandler* m_pPrintHandler;
};
