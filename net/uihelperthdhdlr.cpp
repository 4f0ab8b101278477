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

IDepthWindowInfo* DepthWindow(int type, int instance) {
    return dynamic_cast<IDepthWindowInfo*>(gApp.GetWindow(type, instance));
}

bool Matches(const IDepthWindowInfo* w, const MBP_MATCH_KEY* keys, int count) {
    for (int i = 0; i < count; ++i) {
        if (w->GetDepthToken() == keys[i].token && w->GetDepthMarketType() == keys[i].marketType) return true;
    }
    return false;
}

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
    void* data = nullptr;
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
    auto postToHandler = [&] {
        if (gApp.GetWindowCount(kWtMarketWatchHandler) > 0) post(gApp.GetWindowHandle(kWtMarketWatchHandler, 0), msg);
    };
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
            const int count = gApp.GetWindowCount(kWtMbp);
            for (int i = 0; i < count; ++i) {
                IDepthWindowInfo* w = DepthWindow(kWtMbp, i);
                if (w && w->IsDepthVisible() && Matches(w, keys, keyCount)) post(gApp.GetWindowHandle(kWtMbp, i), copy.data());
            }
            if (market == 1) {
                IDepthWindowInfo* mba = DepthWindow(kWtMba, 0);
                if (mba && mba->GetDepthKind() == 1 && Matches(mba, keys, keyCount))
                    post(gApp.GetWindowHandle(kWtMba, 0), copy.data());
                IDepthWindowInfo* tbill = DepthWindow(kWtTBillMbp, 0);
                if (tbill && Matches(tbill, keys, keyCount)) post(gApp.GetWindowHandle(kWtTBillMbp, 0), copy.data());
            }
        }
    } else if (code == 7214) {
        postToHandler();
        if (market == 1 && length >= 44) {
            const int32_t token = static_cast<int32_t>(ReadBE32(msg + 40));
            const int ccil = gApp.GetWindowCount(kWtCcilMbp);
            for (int i = 0; i < ccil; ++i) {
                IDepthWindowInfo* w = DepthWindow(kWtCcilMbp, i);
                if (w && w->IsDepthVisible() && w->GetDepthToken() == token) post(gApp.GetWindowHandle(kWtCcilMbp, i), msg);
            }
            const int index = gApp.GetWindowCount(kWtIndexWindow);
            for (int i = 0; i < index; ++i) {
                IDepthWindowInfo* w = DepthWindow(kWtIndexWindow, i);
                if (w && w->IsDepthVisible()) post(gApp.GetWindowHandle(kWtIndexWindow, i), msg);
            }
        }
    } else if ((code == 7215 || code == 7216) && market == 1 && length >= 44) {
        const int32_t token = static_cast<int32_t>(ReadBE32(msg + 40));
        const int kind = code == 7215 ? 2 : 3;
        IDepthWindowInfo* mba = DepthWindow(kWtMba, 0);
        if (mba && mba->IsDepthVisible() && mba->GetDepthToken() == token && mba->GetDepthKind() == kind)
            post(gApp.GetWindowHandle(kWtMba, 0), msg);
    }
    gApp.m_Utility.ReleaseMessage(lParam, 1);
}
