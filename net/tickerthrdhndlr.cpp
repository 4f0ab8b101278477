#include "net/tickerthrdhndlr.h"

#include <algorithm>
#include <atomic>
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
// Whether tests installed hooks: without them each step goes straight to the database.
std::atomic<bool> gHooksInstalled{false};

std::mutex gSinkLock;
std::map<HWND, std::shared_ptr<ITickerEntrySink>> gSinks;

// The sinks of the live ticker windows of the type, looked up by handle once per message.
int SinksOf(int type, std::shared_ptr<ITickerEntrySink>* out, int max) {
    WINDOW_SNAPSHOT windows[kMaxWindowSlots];
    const int count = gApp.SnapshotWindows(type, windows, std::min(max, kMaxWindowSlots));
    int n = 0;
    std::lock_guard guard(gSinkLock);
    for (int w = 0; w < count; ++w) {
        auto it = gSinks.find(windows[w].hWnd);
        if (it != gSinks.end()) out[n++] = it->second;
    }
    return n;
}

// The installed hook when there is one, else the database object's call (true on success).
template <typename DbCall>
bool RunLockStep(const CTickerThrdHndlr::LockFn& installed, DbCall dbCall) {
    if (gHooksInstalled.load(std::memory_order_acquire)) {
        CTickerThrdHndlr::LockFn hook;
        {
            std::lock_guard guard(gHookLock);
            hook = installed;
        }
        if (hook) return hook();
    }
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
    gHooksInstalled.store(gLockHook || gFreeHook, std::memory_order_release);
}

void CTickerThrdHndlr::PublishTickerSink(HWND tickerWindow, std::shared_ptr<ITickerEntrySink> sink) {
    std::lock_guard guard(gSinkLock);
    // Sinks of windows that have gone without withdrawing them are dropped here.
    std::erase_if(gSinks, [](const auto& entry) {
        if (IsWindow(entry.first)) return false;
        entry.second->Withdraw();
        return true;
    });
    if (!tickerWindow) return;
    auto it = gSinks.find(tickerWindow);
    if (it != gSinks.end() && it->second != sink) {
        it->second->Withdraw();
        gSinks.erase(it);
    }
    if (sink) gSinks[tickerWindow] = std::move(sink);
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
            std::shared_ptr<ITickerEntrySink> sinks[kMaxWindowSlots];
            const int sinkCount = records > 0 ? SinksOf(type, sinks, kMaxWindowSlots) : 0;
            // The securities stay read-locked for ten records at a time, each sink given them together.
            bool held = false;
            for (int i = 0; i < records;) {
                if (!held && !(held = LockSecurities())) {
                    ++i;
                    continue;
                }
                const int n = std::min(kTickerLockBatch, records - i);
                for (int k = 0; k < sinkCount; ++k)
                    if (!sinks[k]->Withdrawn()) sinks[k]->AddTickerEntries(msg + 42 + i * size, n, size);
                i += n;
                if (FreeSecurities()) held = false;
            }
            if (held) FreeSecurities();
        }
    }
    gApp.m_Utility.ReleaseMessage(lParam, 1);
}
