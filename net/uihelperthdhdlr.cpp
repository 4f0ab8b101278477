#include "net/uihelperthdhdlr.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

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

std::mutex gSwapperLock;
CUIHelperThdHdlr::MbpSwapperCM gSwapper;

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

}  // namespace

void CUIHelperThdHdlr::SetMbpSwapperCM(MbpSwapperCM swapper) {
    std::lock_guard guard(gSwapperLock);
    gSwapper = std::move(swapper);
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
    auto post = [&](HWND h, const uint8_t* bytes) {
        if (h) gApp.m_Utility.PostToWindow(h, WM_HOST_DATA, lowWord, bytes, postLength);
    };
    auto postToHandler = [&] { post(gApp.GetWindowHandle(kWtMarketWatchHandler, 0), msg); };
    const int16_t code = length >= kHostHeaderLength ? HostField16(msg, 10) : 0;

    if (code == 7208) {
        postToHandler();
        std::vector<uint8_t> copy(msg, msg + length);
        MBP_MATCH_KEY keys[2];
        int keyCount = 0;
        if (market == 1 && length >= 48) {
            keys[0] = {static_cast<int32_t>(ReadBE32(copy.data() + 42)), static_cast<int16_t>(ReadBE16(copy.data() + 46))};
            keyCount = 1;
            if (static_cast<int16_t>(ReadBE16(copy.data() + 40)) != 1 && length >= 262) {
                keys[1] = {static_cast<int32_t>(ReadBE32(copy.data() + 256)),
                           static_cast<int16_t>(ReadBE16(copy.data() + 260))};
                keyCount = 2;
            }
        } else if (market == 0) {
            MbpSwapperCM swapper;
            {
                std::lock_guard guard(gSwapperLock);
                swapper = gSwapper;
            }
            if (swapper) keyCount = std::clamp(swapper(copy.data(), length, keys), 0, 2);
        }
        if (keyCount > 0) {
            for (const WINDOW_SNAPSHOT& w : DepthWindows(kWtMbp, false)) {
                if (w.view.cVisible && Matches(w.view, keys, keyCount)) post(w.hWnd, copy.data());
            }
            if (market == 1) {
                for (const WINDOW_SNAPSHOT& w : DepthWindows(kWtMba, true)) {
                    if (w.view.nKind == 1 && Matches(w.view, keys, keyCount)) post(w.hWnd, copy.data());
                }
                for (const WINDOW_SNAPSHOT& w : DepthWindows(kWtTBillMbp, true)) {
                    if (Matches(w.view, keys, keyCount)) post(w.hWnd, copy.data());
                }
            }
        }
    } else if (code == 7214) {
        postToHandler();
        if (market == 1 && length >= 44) {
            const int32_t token = static_cast<int32_t>(ReadBE32(msg + 40));
            for (const WINDOW_SNAPSHOT& w : DepthWindows(kWtCcilMbp, false)) {
                if (w.view.cVisible && w.view.nToken == token) post(w.hWnd, msg);
            }
            for (const WINDOW_SNAPSHOT& w : DepthWindows(kWtIndexWindow, false)) {
                if (w.view.cVisible) post(w.hWnd, msg);
            }
        }
    } else if ((code == 7215 || code == 7216) && market == 1 && length >= 44) {
        const int32_t token = static_cast<int32_t>(ReadBE32(msg + 40));
        const int kind = code == 7215 ? 2 : 3;
        for (const WINDOW_SNAPSHOT& w : DepthWindows(kWtMba, true)) {
            if (w.view.cVisible && w.view.nToken == token && w.view.nKind == kind) post(w.hWnd, msg);
        }
    }
    gApp.m_Utility.ReleaseMessage(lParam, 1);
}
