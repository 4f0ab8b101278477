#include "net/uihelperthdhdlr.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/utility.h"
#include "core/wire.h"
#include "net/networkprotocol.h"
#include "session/appsession.h"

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

// The type's live windows (or only its instance 0) as published, copied under the window lock.
struct DepthWindows {
    DepthWindows(int type, bool firstOnly) {
        if (firstOnly)
            count = gApp.SnapshotWindow(type, 0, windows) ? 1 : 0;
        else
            count = gApp.SnapshotWindows(type, windows, kMaxWindowSlots);
    }
    const WINDOW_SNAPSHOT* begin() const { return windows; }
    const WINDOW_SNAPSHOT* end() const { return windows + count; }
    WINDOW_SNAPSHOT windows[kMaxWindowSlots];
    int count = 0;
};

// The windows that get one message, in posting order: they share one read-only node.
class Recipients {
public:
    void Add(HWND h) {
        if (!h || m_count >= kMost) return;
        m_targets[m_count] = platform::PostTarget(h);
        m_list[m_count] = &m_targets[m_count];
        ++m_count;
    }
    void Post(WORD lowWord, const uint8_t* bytes, WORD length) {
        if (m_count > 0) gApp.m_Utility.PostSharedToWindows(m_list, m_count, WM_HOST_DATA, lowWord, bytes, length);
        m_count = 0;
    }

private:
    // The market-watch handler and every slot of the depth types one message may reach.
    static constexpr int kMost = 1 + 3 * kMaxWindowSlots;
    platform::PostTarget m_targets[kMost];
    const platform::PostTarget* m_list[kMost] = {};
    int m_count = 0;
};

}  // namespace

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
    // Each window reads the one node its bytes are posted in (the same bytes it was always given).
    Recipients same;
    const HWND handler = gApp.GetWindowHandle(kWtMarketWatchHandler, 0);
    const int16_t code = length >= kHostHeaderLength ? HostField16(msg, 10) : 0;

    if (code == 7208) {
        same.Add(handler);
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
        if (keyCount > 0) {
            for (const WINDOW_SNAPSHOT& w : DepthWindows(kWtMbp, false)) {
                if (w.view.cVisible && Matches(w.view, keys, keyCount)) same.Add(w.hWnd);
            }
            if (market == 1) {
                for (const WINDOW_SNAPSHOT& w : DepthWindows(kWtMba, true)) {
                    if (w.view.nKind == 1 && Matches(w.view, keys, keyCount)) same.Add(w.hWnd);
                }
                for (const WINDOW_SNAPSHOT& w : DepthWindows(kWtTBillMbp, true)) {
                    if (Matches(w.view, keys, keyCount)) same.Add(w.hWnd);
                }
            }
        }
        same.Post(lowWord, msg, postLength);
    } else if (code == 7214) {
        same.Add(handler);
        if (market == 1 && length >= 44) {
            const int32_t token = static_cast<int32_t>(ReadBE32(msg + 40));
            for (const WINDOW_SNAPSHOT& w : DepthWindows(kWtCcilMbp, false)) {
                if (w.view.cVisible && w.view.nToken == token) same.Add(w.hWnd);
            }
            for (const WINDOW_SNAPSHOT& w : DepthWindows(kWtIndexWindow, false)) {
                if (w.view.cVisible) same.Add(w.hWnd);
            }
        }
        same.Post(lowWord, msg, postLength);
    } else if ((code == 7215 || code == 7216) && market == 1 && length >= 44) {
        const int32_t token = static_cast<int32_t>(ReadBE32(msg + 40));
        const int kind = code == 7215 ? 2 : 3;
        for (const WINDOW_SNAPSHOT& w : DepthWindows(kWtMba, true)) {
            if (w.view.cVisible && w.view.nToken == token && w.view.nKind == kind) same.Add(w.hWnd);
        }
        same.Post(lowWord, msg, postLength);
    }
    gApp.m_Utility.ReleaseMessage(lParam, 1);
}
