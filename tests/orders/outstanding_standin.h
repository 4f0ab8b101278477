// An outstanding-orders window as far as the order helper asks it (filter token, view state): a
// stand-in registered by a test under the window type it plays; it records the order numbers that
// WM_ORDER_ROW_CHANGED brings.
#pragma once

#include <cstring>
#include <vector>

#include "orders/outstandingview.h"
#include "platform/widgetwnd.h"
#include "session/appsession.h"

class COutstandingStandIn : public CWidgetWnd, public IOutstandingOrdersView {
public:
    int32_t GetFilterToken() const override { return filter; }
    int GetViewState() const override { return state; }
    std::vector<int32_t> GetLegTokens() const override { return {}; }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != WM_ORDER_ROW_CHANGED) return CWidgetWnd::WindowProc(msg, wParam, lParam);
        const void* data = nullptr;
        if (gApp.m_Utility.LockMessage(lParam, &data, 1) && HIWORD(wParam) == sizeof(double)) {
            double number = 0;
            std::memcpy(&number, data, sizeof number);
            notices.push_back(number);
        }
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 0;
    }
    int32_t filter = 0;
    int state = kOutstandingViewResults;
    std::vector<double> notices;
};
