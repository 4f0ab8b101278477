/*
 * Carries slips from the code that posts them to the print window and chooses the formatter for
 * each. A poster copies the slip into a heap block and gives it to a window message; WindowProc
 * prints or queues it, then frees the block. Host confirmations pass through a queue and obey the
 * online print switch, while row slips are printed straight from their message in the layout it
 * names. The formatter object belongs to the session, and the window only borrows it.
 */
#include "printing/printhandler.h"

#include <atomic>
#include <cstring>

#include "core/utility.h"
#include "ldb/ldb_order_info.h"
#include "net/slipposter.h"
#include "net/threadwnd.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "printing/offlineprint.h"
#include "printing/onlineprint.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

namespace {

constexpr UINT kPrintJobErrorString = 11002;

// Blocks allocated and not yet freed. It is atomic because a block can be made on one thread and
// freed on another.
std::atomic<long> gLiveSlipBlocks{0};

// The block is zeroed first and at most size bytes are copied: a message of 200 bytes in a block
// of 212 leaves the last 12 zero, and a longer one is cut. The caller owns the result until a post
// succeeds.
uint8_t* NewSlipBlock(const uint8_t* source, size_t copy, size_t size) {
    auto* block = new uint8_t[size]();
    if (source != nullptr) std::memcpy(block, source, std::min(copy, size));
    ++gLiveSlipBlocks;
    return block;
}

// A null block returns before the counter is touched, so the count stays in step with the
// allocations.
void FreeSlipBlock(uint8_t* block) {
    if (block == nullptr) return;
    delete[] block;
    --gLiveSlipBlocks;
}

// A post the print window never handled (it went away): its block is freed here.
void ReleaseSlipPost(UINT msg, WPARAM wParam, LPARAM lParam) {
    FreeSlipBlock(reinterpret_cast<uint8_t*>(msg == WM_PRINT_RECORD ? lParam : wParam));
}

// Ties a window message to its queue kind and record size. Poster and receiver use the same entry,
// so the block allocated is as large as the copy QueueSlip later takes from it.
struct QueueMessage {
    UINT msg;
    int kind;
    size_t bytes;
};
// A new kind of queued slip needs an entry here and a case in PrintQueuedSlips. Its size must fit
// the record of OT_PRINT_INFO.
constexpr QueueMessage kQueueMessages[] = {
    {WM_QUEUE_CM_ORDER_SLIP, kQueueCMOrder, kSlipCMOrderBytes},
    {WM_QUEUE_ORDER_SLIP, kQueueOrder, kSlipOrderBytes},
    {WM_QUEUE_CM_TRADE_SLIP, kQueueCMTrade, kSlipCMTradeBytes},
    {WM_QUEUE_TRADE_SLIP, kQueueTrade, kSlipTradeBytes},
    {WM_QUEUE_SPREAD_SLIP, kQueueSpread, kSlipSpreadBytes},
    {WM_QUEUE_CM_SIDE_TRADE_SLIP, kQueueCMSideTrade, kSlipCMSideTradeBytes},
    {WM_QUEUE_GIVEUP_SLIP, kQueueGiveUp, kSlipGiveUpBytes},
    {WM_QUEUE_EXERCISE_SLIP, kQueueExercise, kSlipExerciseBytes},
};

// Null means the message is not a queued slip. WindowProc then passes it on to the base class, and
// PostQueued refuses it.
const QueueMessage* QueueMessageOf(UINT msg) {
    for (const QueueMessage& q : kQueueMessages)
        if (q.msg == msg) return &q;
    return nullptr;
}

void DeleteSessionPrintHandler(COTPrintHandler* handler) { delete handler; }

// The poster the host-message dispatch hands its confirmations to.
class CPrintSlipPoster : public CSlipPoster {
public:
    void PostOrderSlip(const uint8_t* p, size_t n) override { CPrintThrdHndlr::PostOrderSlip(p, n); }
    void PostTradeSlip(const uint8_t* p, size_t n) override { CPrintThrdHndlr::PostTradeSlip(p, n); }
    void PostExerciseSlip(const uint8_t* p, size_t n) override { CPrintThrdHndlr::PostExerciseSlip(p, n); }
    void PostSpreadOrderSlip(const uint8_t* p, size_t n) override { CPrintThrdHndlr::PostSpreadOrderSlip(p, n); }
    void PostGiveUpSlip(const uint8_t* p, size_t n) override { CPrintThrdHndlr::PostGiveUpSlip(p, n); }
    // The leading :: is needed, since without it the method would call itself without end.
    void LoadOnlinePrintSettings() override { ::LoadOnlinePrintSettings(); }
};

}  // namespace

size_t QueuedSlipBytes(int kind) {
    for (const QueueMessage& q : kQueueMessages)
        if (q.kind == kind) return q.bytes;
    return 0;
}

// The kind is the index, so the sizes must keep the order of the kinds. Kinds outside 0 to 13 give
// 0.
size_t DirectSlipBytes(int kind) {
    static constexpr size_t kBytes[] = {
        kSlipCMOrderBytes,    kSlipOrderRowBytes, kSlipOrderBytes,      kSlipOrderRowBytes, kSlipCMTradeBytes,
        kSlipOrderRowBytes,   kSlipTradeBytes,    kSlipOrderRowBytes,   kSlipSpreadBytes,   kSlipSpreadRowBytes,
        kSlipCMSideTradeBytes, kSlipGiveUpBytes,  kSlipGiveUpRowBytes,  kSlipExerciseRowBytes};
    return kind >= 0 && kind < 14 ? kBytes[kind] : 0;
}

// ---- the formatter ----

COTPrintHandler::~COTPrintHandler() = default;

// Returns 1 if the slip was queued, else 0. The record must hold the full size of its kind; it is
// copied, so the caller may free it at once.
int COTPrintHandler::QueueSlip(int kind, const uint8_t* record, int printNow) {
    // Printing switched off between the post and now: nothing is queued.
    if (gApp.m_bOnlinePrint.load() == 0) return 0;
    const size_t bytes = QueuedSlipBytes(kind);
    if (bytes == 0 || record == nullptr) return 0;
    OT_PRINT_INFO info{};
    info.kind = kind;
    std::memcpy(info.record, record, bytes);
    m_PrintQueue.push_back(info);
    // This prints the whole queue, including slips that were waiting before this one. Without the
    // flag a slip stays until a later one carries it or WM_PRINT_QUEUED_SLIPS arrives.
    if (printNow != 0) PrintQueuedSlips();
    return 1;
}

void COTPrintHandler::PrintQueuedSlips() {
    // Each element leaves before it prints: a box or a nested loop inside a slip finds the queue
    // without it, and a failed slip neither repeats nor holds up the others.
    while (!m_PrintQueue.empty()) {
        const OT_PRINT_INFO info = m_PrintQueue.front();
        m_PrintQueue.pop_front();
        switch (info.kind) {
        case kQueueCMTrade: PrintRecord(kPrintCMTrade, info.record); break;
        case kQueueTrade: PrintRecord(kPrintTrade, info.record); break;
        case kQueueCMOrder: PrintRecord(kPrintCMOrder, info.record); break;
        case kQueueOrder: PrintRecord(kPrintOrder, info.record); break;
        case kQueueCMSideTrade: PrintRecord(kPrintCMSideTrade, info.record); break;
        case kQueueSpread: PrintRecord(kPrintSpread, info.record); break;
        case kQueueGiveUp: PrintRecord(kPrintGiveUp, info.record); break;
        // Called directly because PrintRecord handles exercise slips only in their row form.
        case kQueueExercise: PrintExerciseSlip(info.record); break;
        default: break;
        }
    }
}

// No length is passed, so the caller must make sure that the record is as long as its kind
// requires. Unknown kinds are ignored.
void COTPrintHandler::PrintRecord(int kind, const uint8_t* record) {
    if (record == nullptr) return;
    switch (kind) {
    case kPrintCMOrder: PrintCMOrderSlip(record); break;
    case kPrintCMOrderRow: {
        ldb_order_info row;
        // The row is copied into a real structure because the record is plain bytes with no
        // promise of the structure's alignment.
        std::memcpy(&row, record, sizeof row);
        PrintCMOrderRowSlip(&row);
        break;
    }
    case kPrintOrder: PrintOrderSlip(record); break;
    case kPrintOrderRow: {
        ldb_order_info row;
        std::memcpy(&row, record, sizeof row);
        PrintOrderRowSlip(&row);
        break;
    }
    case kPrintCMTrade: PrintCMTradeSlip(record); break;
    case kPrintCMTradeRow: {
        ldb_order_info row;
        std::memcpy(&row, record, sizeof row);
        PrintCMTradeRowSlip(&row);
        break;
    }
    case kPrintTrade: PrintTradeSlip(record); break;
    case kPrintTradeRow: {
        ldb_order_info row;
        std::memcpy(&row, record, sizeof row);
        PrintTradeRowSlip(&row);
        break;
    }
    case kPrintSpread: PrintSpreadSlip(record); break;
    case kPrintSpreadRow: PrintSpreadRowSlip(record); break;
    case kPrintCMSideTrade: PrintCMSideTradeSlip(record); break;
    case kPrintGiveUp: PrintGiveUpSlip(record); break;
    case kPrintGiveUpRow: PrintGiveUpRowSlip(record); break;
    case kPrintExerciseRow: PrintExerciseRowSlip(record); break;
    default: break;
    }
}

// The two fonts differ only in weight, 300 and 700. Either pointer may be null if the caller needs
// just one of them.
void COTPrintHandler::CreateSlipFonts(CFont* light, CFont* bold) {
    if (light) light->CreateFont(0, 0, 0, 0, 300, 0, 0, 0, 0, 0, 0, 0, 0x51, "");
    if (bold) bold->CreateFont(0, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0x51, "");
}

namespace {

// A raw slip the file printer's spooler could not write: its box, as for a job that did not start.
void ReportSpoolFailure(const std::string&) { COTPrintHandler::ShowPrintJobError(); }

}  // namespace

void COTPrintHandler::ShowPrintJobError() {
    const std::string text = LoadString(kPrintJobErrorString);
    // Logged before the box is posted, so the failure is on record even while the box has yet to
    // appear. The text is then captured by value, because this function has returned by the time
    // the box opens.
    CUtility::LogApplicationError("Slip not printed: " + text);
    // The box waits on the GUI thread; thread 3 goes on dispatching orders and trades meanwhile.
    platform::PostToGuiThread([text] { AfxMessageBox(text, MB_OK | MB_ICONWARNING); });
}

// Makes the formatter on first use and stores its deleter with it.
COTPrintHandler* GetPrintHandler() {
    if (gApp.m_pPrintHandler == nullptr) {
        gApp.m_pPrintHandler = new COTPrintHandler;
        gApp.m_pDeletePrintHandler = DeleteSessionPrintHandler;
    }
    return gApp.m_pPrintHandler;
}

// The pointer is cleared so that the next GetPrintHandler makes a new object. A print window keeps
// the pointer it got in its constructor, so it must have stopped handling slips before this is
// called.
void DeletePrintHandler() {
    delete gApp.m_pPrintHandler;
    gApp.m_pPrintHandler = nullptr;
}

// ---- the print window ----

CPrintThrdHndlr::CPrintThrdHndlr() : m_pPrintHandler(GetPrintHandler()) {}

CPrintThrdHndlr::~CPrintThrdHndlr() {
    // The slips this window printed are in the spool folder before it goes.
    platform::WaitForSpooler();
    // The session may already be gone, hence the test. It forgets this window before the window is
    // destroyed.
    if (SessionExists()) gApp.ClearPrintThread(this);
    if (GetSafeHwnd() != nullptr) DestroyWindow();
}

void CPrintThrdHndlr::Install() {
    CThreadWnd::RegisterHandlerFactory(WT_PRINT_THREAD_HANDLER, [] { return new CPrintThrdHndlr; });
    // Static because its address is handed over and must stay valid after this function returns.
    static CPrintSlipPoster poster;
    InstallSlipPoster(&poster);
    COTOnlinePrint::Install();
    COTOfflinePrint::Install();
    platform::SetSpoolFailureHandler(&ReportSpoolFailure);
}

LRESULT CPrintThrdHndlr::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PRINT_RECORD) {
        auto* block = reinterpret_cast<uint8_t*>(lParam);
        // Set before PrintRecord, because the row formatters read it from there. The low word of
        // wParam is the kind, the high word the layout.
        m_pPrintHandler->m_RowTabular = HIWORD(wParam) != 0 ? 1 : 0;
        m_pPrintHandler->PrintRecord(LOWORD(wParam), block);
        FreeSlipBlock(block);
        return 0;
    }
    if (msg == WM_PRINT_QUEUED_SLIPS) {
        m_pPrintHandler->PrintQueuedSlips();
        return 0;
    }
    if (const QueueMessage* q = QueueMessageOf(msg)) {
        auto* block = reinterpret_cast<uint8_t*>(wParam);
        // Here the block is in wParam and lParam says whether to print at once. QueueSlip copies
        // what it keeps, so the block is freed even if the slip was refused.
        m_pPrintHandler->QueueSlip(q->kind, block, static_cast<int>(lParam));
        FreeSlipBlock(block);
        return 0;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}

// Returns 0 if printing is off or the input is unusable, and 1 otherwise. A 1 does not prove
// delivery: a slip dropped for want of a window is logged and gives 1 too.
int CPrintThrdHndlr::PostQueued(UINT msg, const uint8_t* record, size_t length, int printNow) {
    if (gApp.m_bOnlinePrint.load() == 0) return 0;
    const QueueMessage* q = QueueMessageOf(msg);
    if (q == nullptr || record == nullptr) return 0;
    uint8_t* block = NewSlipBlock(record, length, q->bytes);
    const HWND window = gApp.GetPrintThreadHandle();
    // Once the post succeeds the block belongs to the message and must not be touched here. If it
    // fails, the block is still ours to free.
    if (window == nullptr ||
        !PostMessageOwned(window, msg, reinterpret_cast<WPARAM>(block), printNow, ReleaseSlipPost)) {
        FreeSlipBlock(block);
        // The code is read low byte first: 0x19 and 0x08 give 0x0819, which is 2073. Messages too
        // short to hold it are logged as 0.
        CUtility::LogApplicationError("Slip of transaction " + std::to_string(length >= 12 ? record[10] | (record[11] << 8) : 0) +
                                      " dropped: no print window");
    }
    return 1;
}

// This and the four wrappers below differ only in the message, which selects the record size and
// the queue kind in the table.
int CPrintThrdHndlr::PostOrderSlip(const uint8_t* msg, size_t length, int printNow) {
    return PostQueued(WM_QUEUE_ORDER_SLIP, msg, length, printNow);
}
int CPrintThrdHndlr::PostTradeSlip(const uint8_t* msg, size_t length, int printNow) {
    return PostQueued(WM_QUEUE_TRADE_SLIP, msg, length, printNow);
}
int CPrintThrdHndlr::PostSpreadOrderSlip(const uint8_t* msg, size_t length, int printNow) {
    return PostQueued(WM_QUEUE_SPREAD_SLIP, msg, length, printNow);
}
int CPrintThrdHndlr::PostGiveUpSlip(const uint8_t* msg, size_t length, int printNow) {
    return PostQueued(WM_QUEUE_GIVEUP_SLIP, msg, length, printNow);
}
int CPrintThrdHndlr::PostExerciseSlip(const uint8_t* msg, size_t length, int printNow) {
    return PostQueued(WM_QUEUE_EXERCISE_SLIP, msg, length, printNow);
}

// Posts a slip that bypasses the queue and does not look at the online print switch. Returns false
// if nothing was posted. The row must have length readable bytes.
bool CPrintThrdHndlr::PostRecord(int kind, const uint8_t* row, size_t length, int tabular) {
    if (row == nullptr) return false;
    // A negative value asks for the session's offline setting; 0 is one line and a positive value
    // tabular.
    if (tabular < 0) tabular = gApp.m_bOfflineTabularSlip.load();
    uint8_t* block = NewSlipBlock(row, length, std::max<size_t>(length, 1));
    const HWND window = gApp.GetPrintThreadHandle();
    const auto param = static_cast<WPARAM>(MAKEWPARAM(static_cast<WORD>(kind), tabular != 0 ? 1 : 0));
    if (window == nullptr ||
        !PostMessageOwned(window, WM_PRINT_RECORD, param, reinterpret_cast<LPARAM>(block),
                          ReleaseSlipPost)) {
        FreeSlipBlock(block);
        return false;
    }
    return true;
}

void CPrintThrdHndlr::PostCMOrderRowSlip(const uint8_t* row, int tabular) {
    PostRecord(kPrintCMOrderRow, row, kSlipOrderRowBytes, tabular);
}
void CPrintThrdHndlr::PostOrderRowSlip(const uint8_t* row, int tabular) {
    PostRecord(kPrintOrderRow, row, kSlipOrderRowBytes, tabular);
}
void CPrintThrdHndlr::PostCMTradeRowSlip(const uint8_t* row, int tabular) {
    PostRecord(kPrintCMTradeRow, row, kSlipOrderRowBytes, tabular);
}

void CPrintThrdHndlr::PostTradeRowSlip(const uint8_t* row, int tabular) {
    // Tested here because the row is copied before PostRecord can make its own test.
    if (row == nullptr) return;
    uint8_t copy[kSlipOrderRowBytes];
    std::memcpy(copy, row, sizeof copy);
    // These slips show no remarks.
    std::memset(copy + 128, 0, 26);
    PostRecord(kPrintTradeRow, copy, sizeof copy, tabular);
}

void CPrintThrdHndlr::PostSpreadRowSlip(const uint8_t* row, int tabular) {
    PostRecord(kPrintSpreadRow, row, kSlipSpreadRowBytes, tabular);
}

void CPrintThrdHndlr::PostGiveUpRowSlip(const uint8_t* row, int tabular) {
    if (row == nullptr) return;
    uint8_t copy[kSlipGiveUpRowBytes];
    std::memcpy(copy, row, sizeof copy);
    int16_t book = 0;
    int32_t expiry = 0;
    // The two fields are moved through properly typed variables, since a byte array need not be
    // aligned for them. The expiry goes back into the copy after the helper has had the chance to
    // change it for this book type.
    std::memcpy(&book, copy + 62, sizeof book);
    std::memcpy(&expiry, copy + 32, sizeof expiry);
    CUtility::ClearPriceForMarketTypeC(book, &expiry);
    std::memcpy(copy + 32, &expiry, sizeof expiry);
    PostRecord(kPrintGiveUpRow, copy, sizeof copy, tabular);
}

void CPrintThrdHndlr::PostExerciseRowSlip(const uint8_t* row, int tabular) {
    PostRecord(kPrintExerciseRow, row, kSlipExerciseRowBytes, tabular);
}

// Returns to zero once each posted slip has been handled or released, so a value that keeps
// growing points to blocks that are not freed.
long CPrintThrdHndlr::LiveBlocks() { return gLiveSlipBlocks.load(); }
