#include "net/tickerthrdhndlr.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "net/networkprotocol.h"
#include "session/appsession.h"

namespace {

constexpr int kWtCMTicker = 2;
constexpr int kWtCOTicker = 3;
constexpr int16_t kCommonDatabase = -1;

int RecordSize(int market) { return market == 0 ? kTickerRecordCM : kTickerRecordCO; }

std::mutex gHookLock;
CTickerThrdHndlr::LockFn gLockHook;
CTickerThrdHndlr::LockFn gFreeHook;
// Whether tests installed hooks: without them each step goes straight to the database.
std::atomic<bool> gHooksInstalled{false};

std::mutex gSinkLock;
std::map<HWND, std::shared_ptr<ITickerEntrySink>> gSinks;
// Moves whenever a sink is published or withdrawn.
std::atomic<uint64_t> gSinkChanges{1};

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
    gSinkChanges.fetch_add(1, std::memory_order_acq_rel);
    if (!tickerWindow) return;
    auto it = gSinks.find(tickerWindow);
    if (it != gSinks.end() && it->second != sink) {
        it->second->Withdraw();
        gSinks.erase(it);
    }
    if (sink) gSinks[tickerWindow] = std::move(sink);
}

CTickerThrdHndlr::Sinks& CTickerThrdHndlr::SinksOf(int market) {
    static_assert(kMostTickers == kMaxWindowSlots);
    Sinks& s = m_sinks[market];
    // Counts read before the lookup: a change meanwhile is taken at the next message.
    const uint32_t table = CAppSession::GetWindowTableChanges();
    const uint64_t sinks = gSinkChanges.load(std::memory_order_acquire);
    if (s.taken && table == s.tableSeen && sinks == s.sinksSeen) return s;
    s = Sinks{true, table, sinks};
    WINDOW_SNAPSHOT windows[kMaxWindowSlots];
    const int count = gApp.SnapshotWindows(market == 0 ? kWtCMTicker : kWtCOTicker, windows, kMaxWindowSlots);
    std::lock_guard guard(gSinkLock);
    for (int w = 0; w < count; ++w) {
        auto it = gSinks.find(windows[w].hWnd);
        if (it != gSinks.end()) s.sink[s.count++] = it->second;
    }
    return s;
}

LRESULT CTickerThrdHndlr::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_HOST_DATA) {
        OnHostData(wParam, lParam);
        return 0;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}

void CTickerThrdHndlr::GiveSpans(Sinks& sinks, int size) {
    if (m_spans.empty()) return;
    for (int k = 0; k < sinks.count; ++k)
        if (!sinks.sink[k]->Withdrawn()) sinks.sink[k]->AddTickerSpans(m_spans.data(), static_cast<int>(m_spans.size()), size);
    m_spans.clear();
}

void CTickerThrdHndlr::OnHostData(WPARAM wParam, LPARAM lParam) {
    static constexpr size_t kMostMessages = 1024;
    static constexpr UINT kHostData[] = {WM_HOST_DATA};
    // The broadcasts waiting behind this one come along, in order; a nested run of the loop (none
    // is expected here) would take its own.
    std::vector<MSG> burst = std::move(m_spareBurst);
    burst.clear();
    burst.push_back(MSG{GetSafeHwnd(), WM_HOST_DATA, wParam, lParam, 0});
    if (GetSafeHwnd() != nullptr) platform::TakeLeadingPosts(GetSafeHwnd(), kHostData, 1, burst, kMostMessages);
    // The securities stay read-locked for ten records at a time, from one message into the next of
    // the same market; each sink is given them together.
    bool held = false;
    int inHold = 0;  // records given under the current hold
    int spansMarket = -1;
    const auto freeHold = [&] {
        if (spansMarket >= 0) GiveSpans(SinksOf(spansMarket), RecordSize(spansMarket));
        inHold = 0;
        if (held && FreeSecurities()) held = false;
    };
    // The burst's nodes and messages were written last on the channel's thread: each is asked for
    // a few messages before it is read, so their misses overlap instead of each read waiting for
    // its own. The node first, its block once the node has come.
    constexpr size_t kNodesAhead = 8, kBlocksAhead = 4;
    const auto nodeOf = [&burst](size_t j) { return reinterpret_cast<const POOL_NODE*>(burst[j].lParam); };
    const auto fetchAhead = [&](size_t j) {
        if (j + kNodesAhead < burst.size()) __builtin_prefetch(nodeOf(j + kNodesAhead));
        if (j + kBlocksAhead < burst.size())
            if (const uint8_t* block = GetPoolNodeBlock(nodeOf(j + kBlocksAhead)))
                for (int line = 0; line < 3; ++line) __builtin_prefetch(block + 64 * line);  // a CO message of five
    };
    for (size_t j = 0; j < std::min(burst.size(), kNodesAhead); ++j) __builtin_prefetch(nodeOf(j));
    for (size_t j = 0; j < burst.size(); ++j) {
        const MSG& m = burst[j];
        fetchAhead(j);
        const int market = LOWORD(m.wParam) & 0xFF;
        const int length = HIWORD(m.wParam);
        const void* data = nullptr;
        if ((market != 0 && market != 1) || !gApp.m_Utility.LockMessage(m.lParam, &data, 1) || !data ||
            length < kHostHeaderLength + 2)
            continue;
        // Read only: the same node is every routed window's.
        const auto* msg = static_cast<const uint8_t*>(data);
        const int capacity = GetPoolNodeCapacity(reinterpret_cast<const POOL_NODE*>(m.lParam));
        const int available = std::min(length, capacity);
        if (HostField16(msg, 10) != TC_TICKER_BCAST || available < kHostHeaderLength + 2) continue;
        const int16_t count = static_cast<int16_t>(ReadBE16(msg + 40));
        const int size = RecordSize(market);
        // Only records that lie within the message are read.
        const int records = std::min<int>(count, (available - 42) / size);
        if (market != spansMarket && !m_spans.empty()) GiveSpans(SinksOf(spansMarket), RecordSize(spansMarket));
        spansMarket = market;
        Sinks& sinks = SinksOf(market);
        const auto reading = [&] {
            for (int k = 0; k < sinks.count; ++k)
                if (sinks.sink[k]->Reading()) return true;
            return false;
        };
        for (int i = 0; i < records && reading();) {
            if (!held && !(held = LockSecurities())) {
                // Each try may wait the whole lock wait: the rest of this message goes unread.
                if (!m_bRefusalLogged)
                    CUtility::LogApplicationError("Ticker: securities lock refused, " + std::to_string(records - i) +
                                                  " records dropped");
                m_bRefusalLogged = true;
                inHold = 0;
                break;
            }
            m_bRefusalLogged = false;
            const int n = std::min(kTickerLockBatch - inHold, records - i);
            m_spans.push_back({msg + 42 + i * size, n});
            i += n;
            inHold += n;
            if (inHold == kTickerLockBatch) freeHold();
        }
    }
    freeHold();
    if (held) FreeSecurities();
    // The nodes go after their records were given: a span points into its message.
    for (const MSG& m : burst) gApp.m_Utility.ReleaseMessage(m.lParam, 1);
    // A sink withdrawn meanwhile is not kept alive past its window.
    for (Sinks& sinks : m_sinks)
        for (int k = 0; k < sinks.count; ++k)
            if (sinks.sink[k]->Withdrawn()) {
                sinks = Sinks{};
                break;
            }
    m_spareBurst = std::move(burst);
}
