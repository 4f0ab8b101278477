#include "net/tickerthrdhndlr.h"

#include <algorithm>
#include <cstring>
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
    void* data = nullptr;
    if ((market == 0 || market == 1) && gApp.m_Utility.LockMessage(lParam, &data, 1) && data &&
        length >= kHostHeaderLength + 2) {
        auto* msg = static_cast<uint8_t*>(data);
        const int capacity = GetPoolNodeCapacity(reinterpret_cast<const POOL_NODE*>(lParam));
        const int available = std::min(length, capacity);
        if (HostField16(msg, 10) == TC_TICKER_BCAST && available >= kHostHeaderLength + 2) {
            const int16_t count = static_cast<int16_t>(ReadBE16(msg + 40));
            std::memcpy(msg + 40, &count, sizeof count);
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
                const uint8_t* record = msg + 42 + i * size;
                const int windows = gApp.GetWindowCount(type);
                for (int w = 0; w < windows; ++w) {
                    if (auto* sink = dynamic_cast<ITickerEntrySink*>(gApp.GetWindow(type, w))) sink->AddTickerEntry(record);
                }
                if ((i % kTickerLockBatch == kTickerLockBatch - 1 || i == records - 1) && FreeSecurities()) held = false;
            }
            if (held) FreeSecurities();
        }
    }
    gApp.m_Utility.ReleaseMessage(lParam, 1);
}
