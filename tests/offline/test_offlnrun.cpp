// The sending run of an offline order file against the test host on loopback after a real logon.
// Until the list page exists, a stand-in window of the offline order type takes the host's answers
// as the routing table delivers them and hands them to the helper.
#include <vector>

#include "offline/offlnordhelper.h"
#include "session/windowtypes.h"
#include "tests/orders/order_host_fixture.h"

namespace {

using namespace orderstest;

class COfflineStandIn : public CWnd {
public:
    explicit COfflineStandIn(COfflnOrdHelper& helper) : m_helper(helper) {
        CreateHidden("offline order stand-in");
        gApp.RegisterWindow(WT_OFFLINE_ORDER, this);
    }
    ~COfflineStandIn() override { gApp.UnregisterWindow(WT_OFFLINE_ORDER, this); }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != WM_HOST_DATA) return CWnd::WindowProc(msg, wParam, lParam);
        const void* data = nullptr;
        if (!gApp.m_Utility.LockMessage(lParam, &data, 1)) return 1;
        results.push_back(m_helper.OnHostAnswer(static_cast<const uint8_t*>(data), HIWORD(wParam)));
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 1;
    }
    std::vector<int> results;

private:
    COfflnOrdHelper& m_helper;
};

class OfflineRunTest : public OrderHostTest {
protected:
    // The 9020s as the host received them, whole.
    std::vector<testhost::Bytes> DelayRequests() const {
        std::vector<testhost::Bytes> out;
        for (const auto& f : host.Received())
            if (f.body.size() >= 12 && Be16(f.body, 10) == TC_DELAY_TIME_REQ) out.push_back(f.body);
        return out;
    }
};

// The delay asked for at a run's start: 01 00 and a count of 0; the host's 3 seconds become
// 3,000 ms, also when no run has begun.
TEST_F(OfflineRunTest, TheHostsDelayIsAskedForAndKept) {
    host.SetOfflineDelay(3);
    COfflnOrdHelperFO helper;
    COfflineStandIn standIn(helper);
    EXPECT_EQ(helper.m_nSendDelayMs, 0);
    ASSERT_EQ(helper.RequestDelayTime(), 1);
    ASSERT_TRUE(PumpUntil([&] { return !standIn.results.empty(); }));
    EXPECT_EQ(standIn.results, std::vector<int>{kOfflnDelayAnswer});
    EXPECT_EQ(helper.m_nSendDelayMs, 3000);

    const std::vector<testhost::Bytes> requests = DelayRequests();
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(requests[0].size(), static_cast<size_t>(kDelayTimeLength));
    EXPECT_EQ(testhost::Bytes(requests[0].begin() + 40, requests[0].end()),
              (testhost::Bytes{0x01, 0x00, 0, 0, 0, 0, 0, 0}));
    const auto kept = host.OfflineDelayRequests();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].flag[0], 1);
    EXPECT_EQ(kept[0].count, 0);
}

}  // namespace
