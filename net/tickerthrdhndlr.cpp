#include "net/tickerthrdhndlr.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "net/networkprotocol.h"
#include "session/appsession.h"

namespace {

constexpr int kWtCMTicker = 2;
constexpr int kWtCOTicker = 3;
constexpr int16_t kCommonDatabase = -1;

std::mutex gHookLock;
CTickerThrdHndlr::LockFn gLockHook;
CTickerThrdHndlr::LockFn gFreeHook;

std::mutex gSinkLock;
std::map<HWND, std::shared_ptr<ITickerEntrySink>> gSinks;

std::shared_ptr<ITickerEntrySink> SinkOf(HWND window) {
    std::lock_guard guard(gSinkLock);
    auto it = gSinks.find(window);
    return it == gSinks.end() ? nullptr : it->second;
}

// Gives the record to the sink of each live ticker window of the type, by handle only.
void HandToTickers(int type, const uint8_t* record) {
    WINDOW_SNAPSHOT windows[kMaxWindowSlots];
    const int count = gApp.SnapshotWindows(type, windows, kMaxWindowSlots);
    for (int w = 0; w < count; ++w) {
        if (std::shared_ptr<ITickerEntrySink> sink = SinkOf(windows[w].hWnd)) sink->AddTickerEntry(record);
    }
}

// The installed hook when there is one, else the database object's call (true on success).
template <typename DbCall>
bool RunLockStep(const CTickerThrdHndlr::LockFn& installed, DbCall dbCall) {
    CTickerThrdHndlr::LockFn hook;
    {
        std::lock_guard guard(gHookLock);
        hook = installed;
    }
    if (hook) return hook();
    CRazeVuroDB* db = gApp.m_pDB;
    return db && (dbCall(*db) & 0xFFFF) == 0;
}

bool LockSecurities() {
    return RunLockStep(gLockHook,
                       [](CRazeVuroDB& db) { return db.LDBRecLock(kSecurityRecordType, "r", kCommonDatabase); });
}

bool FreeSecurities() {
    return RunLockStep(gFreeHook,
                       [](CRazeVuroDB& db) { return db.LDBRecFree(kSecurityRecordType, kCommonDatabase); });
}

}  // namespace

void CTickerThrdHndlr::SetSecurityLockHooks(LockFn lock, LockFn free) {
    std::lock_guard guard(gHookLock);
    gLockHook = std::move(lock);
    gFreeHook = std::move(free);
}

void CTickerThrdHndlr::PublishTickerSink(HWND tickerWindow, std::shared_ptr<ITickerEntrySink> sink) {
    std::lock_guard guard(gSinkLock);
    // Sinks of windows that have gone without withdrawing them are dropped here.
    std::erase_if(gSinks, [](const auto& entry) { return !IsWindow(entry.first); });
    if (!tickerWindow) return;
    if (sink)
        gSinks[tickerWindow] = std::move(sink);
    else
        gSinks.erase(tickerWindow);
}

LRESULT CTickerThrdHndlr::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_HOST_DATA) {
        OnHostData(wParam, lParam);
        return 0;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}

void CTickerThrdHndlr::OnHostData(WPARAM wParam, LPARAM lParam) {
    const int market = LOWORD(wParam) & 0xFF;
    const int length = HIWORD(wParam);
    const void* data = nullptr;
    if ((market == 0 || market == 1) && gApp.m_Utility.LockMessage(lParam, &data, 1) && data &&
        length >= kHostHeaderLength + 2) {
        // Read only: the same node is every routed window's.
        const auto* msg = static_cast<const uint8_t*>(data);
        const int capacity = GetPoolNodeCapacity(reinterpret_cast<const POOL_NODE*>(lParam));
        const int available = std::min(length, capacity);
        if (HostField16(msg, 10) == TC_TICKER_BCAST && available >= kHostHeaderLength + 2) {
            const int16_t count = static_cast<int16_t>(ReadBE16(msg + 40));
            const int size = market == 0 ? kTickerRecordCM : kTickerRecordCO;
            // Only records that lie within the message are read.
            const int records = std::min<int>(count, (available - 42) / size);
            const int type = market == 0 ? kWtCMTicker : kWtCOTicker;
            bool held = false;
            for (int i = 0; i < records; ++i) {
                if (!held) {
                    held = LockSecurities();
                    if (!held) continue;
                }
                HandToTickers(type, msg + 42 + i * size);
                if ((i % kTickerLockBatch == kTickerLockBatch - 1 || i == records - 1) && FreeSecurities()) held = false;
            }
            if (held) FreeSecurities();
        }
    }
    gApp.m_Utility.ReleaseMessage(lParam, 1);
}
