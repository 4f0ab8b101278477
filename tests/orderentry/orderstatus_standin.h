// The order-status windows (types 40 and 41) until they are built: each keeps the requests the
// initiator posts it (WM_OPEN_WINDOW with the request in a pool node).
#pragma once

#include <cstring>
#include <vector>

#include "orderentry/otinitiator.h"
#include "session/appsession.h"
#include "shell/mdichildview.h"

namespace oetest {

class COrderStatusStandIn : public CMDIChildView {
public:
    explicit COrderStatusStandIn(int type) : CMDIChildView(type) {}
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_OPEN_WINDOW && lParam != 0) {
            const void* data = nullptr;
            if (gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr) {
                ORDER_ACTION_REQUEST r{};
                std::memcpy(&r, data, sizeof r);
                Requests().push_back(r);
            }
            gApp.m_Utility.ReleaseMessage(lParam, 1);
            return 0;
        }
        return CMDIChildView::WindowProc(msg, wParam, lParam);
    }
    // Of every stand-in, in the order they came.
    static std::vector<ORDER_ACTION_REQUEST>& Requests() {
        static std::vector<ORDER_ACTION_REQUEST> requests;
        return requests;
    }
};

}  // namespace oetest
