#include "net/uihelperthdhdlr.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/poolnode.h"
#include "core/utility.h"
#include "core/wire.h"
#include "net/networkprotocol.h"
#include "session/appsession.h"
#include "session/windowviews.h"

namespace {

constexpr int kWtIndexWindow = 6;
constexpr int kWtMbp = 5;
constexpr int kWtMarketWatchHandler = 24;
constexpr int kWtCcilMbp = 68;
constexpr int kWtMba = 73;
constexpr int kWtTBillMbp = 74;

std::mutex gKeyReaderLock;
CUIHelperThdHdlr::MbpKeyReaderCM gKeyReader;

bool Matches(const WINDOW_VIEW& view, const MBP_MATCH_KEY* keys, int count) {
    for (int i = 0; i < count; ++i) {
        if (view.nToken == keys[i].token && view.nMarketType == keys[i].marketType) return true;
    }
    return false;
}

// The windows that get one message, in posting order: they share the channel's read-only node,
// which the helper passes on with a hold for each instead of copying it.
class Recipients {
public:
    void Add(const platform::PostTarget* target) {
        if (target == nullptr || target->Handle() == nullptr || m_count >= kMost) return;
        m_list[m_count++] = target;
    }
    void Post(WORD lowWord, LPARAM node, WORD length) {
        if (m_count > 0) {
            // Every hold before the first post: a window may release its own before the last is made.
            auto* shared = reinterpret_cast<POOL_NODE*>(node);
            AddPoolNodeHolds(shared, m_count);
            const int posted = platform::PostTarget::PostToEach(m_list, m_count, WM_HOST_DATA, MAKELONG(lowWord, length),
                                                                node, &ReleasePostedPoolNode);
            for (int i = posted; i < m_count; ++i) ReleasePoolNodeHold(shared);
        }
        m_count = 0;
    }

private:
    // The market-watch handler and every slot of the depth types one message may reach.
    static constexpr int kMost = 1 + 3 * kMaxWindowSlots;
    const platform::PostTarget* m_list[kMost] = {};
    int m_count = 0;
};

// The depth windows of one token in the flat table, in their order there.
template <typename Table>
auto WindowsOfToken(Table& table, int32_t token) {
    const auto from = std::lower_bound(table.begin(), table.end(), token,
                                       [](const auto& f, int32_t t) { return f.view.nToken < t; });
    auto to = from;
    while (to != table.end() && to->view.nToken == token) ++to;
    return std::pair{from, to};
}

}  // namespace

void CUIHelperThdHdlr::RefreshForwards() {
    // Counts read before the table: a change meanwhile is taken now or at the next message.
    const uint32_t table = CAppSession::GetWindowTableChanges(), views = GetWindowViewChanges();
    if (m_bForwardsTaken && table == m_nTableSeen && views == m_nViewsSeen) return;
    m_nTableSeen = table;
    m_nViewsSeen = views;
    m_bForwardsTaken = true;
    m_handler = platform::PostTarget(gApp.GetWindowHandle(kWtMarketWatchHandler, 0));
    m_byToken.clear();
    m_indexWindows.clear();
    // Every slot of the market-by-price and CCIL types, only the first of by-aggregate and T-bill.
    for (const auto& [type, firstOnly] : {std::pair{kWtMbp, false}, std::pair{kWtMba, true},
                                         std::pair{kWtTBillMbp, true}, std::pair{kWtCcilMbp, false}}) {
        WINDOW_SNAPSHOT windows[kMaxWindowSlots];
        const int count = firstOnly ? (gApp.SnapshotWindow(type, 0, windows) ? 1 : 0)
                                    : gApp.SnapshotWindows(type, windows, kMaxWindowSlots);
        for (int i = 0; i < count; ++i) m_byToken.push_back(Forward{type, windows[i].view, platform::PostTarget(windows[i].hWnd)});
    }
    std::stable_sort(m_byToken.begin(), m_byToken.end(),
                     [](const Forward& a, const Forward& b) { return a.view.nToken < b.view.nToken; });
    WINDOW_SNAPSHOT windows[kMaxWindowSlots];
    const int count = gApp.SnapshotWindows(kWtIndexWindow, windows, kMaxWindowSlots);
    for (int i = 0; i < count; ++i) m_indexWindows.push_back(Forward{kWtIndexWindow, windows[i].view, platform::PostTarget(windows[i].hWnd)});
}

void CUIHelperThdHdlr::SetMbpKeyReaderCM(MbpKeyReaderCM reader) {
    std::lock_guard guard(gKeyReaderLock);
    gKeyReader = std::move(reader);
}

LRESULT CUIHelperThdHdlr::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_HOST_DATA) {
        OnHostData(wParam, lParam);
        return 0;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}

void CUIHelperThdHdlr::OnHostData(WPARAM wParam, LPARAM lParam) {
    const WORD lowWord = LOWORD(wParam);
    const int market = lowWord & 0xFF;
    int length = HIWORD(wParam);
    const void* data = nullptr;
    if (!gApp.m_Utility.LockMessage(lParam, &data, 1) || !data) {
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return;
    }
    length = std::min(length, GetPoolNodeCapacity(reinterpret_cast<const POOL_NODE*>(lParam)));
    const auto* msg = static_cast<const uint8_t*>(data);
    const WORD postLength = static_cast<WORD>(length);
    // Each window reads the node the channel posted here (the same bytes it was always given).
    RefreshForwards();
    Recipients same;
    const int16_t code = length >= kHostHeaderLength ? HostField16(msg, 10) : 0;

    if (code == 7208) {
        same.Add(&m_handler);
        MBP_MATCH_KEY keys[2];
        int keyCount = 0;
        if (market == 1 && length >= 48) {
            keys[0] = {static_cast<int32_t>(ReadBE32(msg + 42)), static_cast<int16_t>(ReadBE16(msg + 46))};
            keyCount = 1;
            if (static_cast<int16_t>(ReadBE16(msg + 40)) != 1 && length >= 262) {
                keys[1] = {static_cast<int32_t>(ReadBE32(msg + 256)), static_cast<int16_t>(ReadBE16(msg + 260))};
                keyCount = 2;
            }
        } else if (market == 0) {
            MbpKeyReaderCM reader;
            {
                std::lock_guard guard(gKeyReaderLock);
                reader = gKeyReader;
            }
            if (reader) keyCount = std::clamp(reader(msg, length, keys), 0, 2);
        }
        // The windows of the keys' tokens (a window once, whichever key it matches), posted to in
        // the table's order: the market-by-price windows by slot, then the first by-aggregate and
        // T-bill ones.
        uint32_t chosen = 0;
        for (int k = 0; k < keyCount; ++k) {
            const auto [from, to] = WindowsOfToken(m_byToken, keys[k].token);
            for (auto f = from; f != to; ++f) {
                const WINDOW_VIEW& v = f->view;
                if (!Matches(v, keys, keyCount)) continue;
                const bool wanted = f->type == kWtMbp ? v.cVisible != 0
                                  : f->type == kWtMba ? market == 1 && v.nKind == 1
                                  : f->type == kWtTBillMbp && market == 1;
                if (wanted) chosen |= 1u << (f - m_byToken.begin());
            }
        }
        for (size_t i = 0; chosen != 0 && i < m_byToken.size(); ++i)
            if (chosen & (1u << i)) same.Add(&m_byToken[i].target);
        same.Post(lowWord, lParam, postLength);
    } else if (code == 7214) {
        same.Add(&m_handler);
        if (market == 1 && length >= 44) {
            const int32_t token = static_cast<int32_t>(ReadBE32(msg + 40));
            const auto [from, to] = WindowsOfToken(m_byToken, token);
            for (auto f = from; f != to; ++f)
                if (f->type == kWtCcilMbp && f->view.cVisible) same.Add(&f->target);
            for (const Forward& f : m_indexWindows)
                if (f.view.cVisible) same.Add(&f.target);
        }
        same.Post(lowWord, lParam, postLength);
    } else if ((code == 7215 || code == 7216) && market == 1 && length >= 44) {
        const int32_t token = static_cast<int32_t>(ReadBE32(msg + 40));
        const int kind = code == 7215 ? 2 : 3;
        const auto [from, to] = WindowsOfToken(m_byToken, token);
        for (auto f = from; f != to; ++f)
            if (f->type == kWtMba && f->view.cVisible && f->view.nKind == kind) same.Add(&f->target);
        same.Post(lowWord, lParam, postLength);
    }
    gApp.m_Utility.ReleaseMessage(lParam, 1);
}
