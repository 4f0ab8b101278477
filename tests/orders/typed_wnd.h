// A window standing in for a market watch (or any other window type) in the window table: it
// records what reaches it and reads back the traded-quantity notices it was posted.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "net/msgserverth.h"
#include "session/appsession.h"
#include "tests/common/recording_wnd.h"

namespace orderstest {

class CTypedWnd : public CRecordingWnd {
public:
    explicit CTypedWnd(int type) : m_type(type) { gApp.RegisterWindow(type, this); }
    ~CTypedWnd() override {
        if (SessionExists()) gApp.UnregisterWindow(m_type, this);
    }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != WM_TRADED_QTY_UPDATE) return CRecordingWnd::WindowProc(msg, wParam, lParam);
        RecordedMsg r{msg, wParam, {}};
        const void* data = nullptr;
        if (gApp.m_Utility.LockMessage(lParam, &data, 1)) r.data.assign(static_cast<const char*>(data), HIWORD(wParam));
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        received.push_back(r);
        return 0;
    }
    // The traded-quantity updates it was posted, in order.
    std::vector<TRDQTY_UPDATE> Updates() const {
        std::vector<TRDQTY_UPDATE> out;
        for (const RecordedMsg& r : received) {
            if (r.msg != WM_TRADED_QTY_UPDATE) continue;
            TRDQTY_UPDATE u{};
            EXPECT_EQ(r.data.size(), sizeof u);
            std::memcpy(&u, r.data.data(), std::min(r.data.size(), sizeof u));
            out.push_back(u);
        }
        return out;
    }

private:
    int m_type;
};

}  // namespace orderstest
