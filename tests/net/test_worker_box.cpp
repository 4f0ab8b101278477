// A box shown from thread 2 keeps that thread's loop running: while one market's "connection
// lost" box is open, the other market's channel on the same thread still receives, takes credit
// and answers.
#include <string_view>

#include "net/interactive.h"
#include "net/netmessages.h"
#include "net/vxperrordlg.h"
#include "net/zplusthread.h"
#include "tests/net/net_fixture.h"

using namespace nettest;

namespace {

constexpr std::string_view kLostText = "Network error - Interactive connection lost";

class WorkerBox : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        platform::SetMessageBoxHook([](const platform::MessageBoxRecord& r) {
            return r.text.ends_with(kLostText) ? platform::kHoldMessageBox : IDOK;
        });
        // Market 0 on its own host; market 1's host grants one credit and then only on demand.
        testhost::HostOptions fo;
        fo.credit = 1;
        fo.autoCredit = false;
        ASSERT_TRUE(hosts[0].Start({})) << hosts[0].Error();
        ASSERT_TRUE(hosts[1].Start(fo)) << hosts[1].Error();
        CNetEnvironment& env = GetNetEnvironment();
        for (int m = 0; m < 2; ++m) {
            env.SetSetting(m, 0, "InteractiveProtocol", "TCP");
            env.SetSetting(m, 0, "Interactive IP Address", "127.0.0.1");
            env.SetSetting(m, 0, "Interactive TCP Port", std::to_string(hosts[m].Port()));
            env.SetSetting(m, 0, "LocalIPAddress", "127.0.0.1");
            env.SetSessionActive(m, true);
        }
        frame = std::make_unique<CRecordingWnd>();
        gApp.RegisterWindow(kWtMainFrame, frame.get());
        target = std::make_unique<CRecordingWnd>();
        gApp.RegisterWindow(1, target.get());
        thread = std::make_unique<CZPlusThread>(2);
        ASSERT_TRUE(thread->Start());
        ASSERT_EQ(thread->CreateInteractiveWindows(), 1);
    }
    void TearDown() override {
        while (platform::AnswerHeldMessageBox(IDOK)) {
        }
        StopThread(thread.get());
        thread.reset();
        for (auto& h : hosts) h.Stop();
        target.reset();
        frame.reset();
        WaitFor([] { return CVXPErrorDlg::OpenCount() == 0; }, 500);
        NetFixture::TearDown();
    }
    void Request(int market, uint8_t marker) {
        Bytes m = Msg(2000, 100, marker);
        CUtility::SwapHeader(m.data());
        ASSERT_TRUE(gApp.m_Utility.PostToWindow(gApp.GetChannelWindowHandle(market), WM_SEND_TO_HOST, 0, m.data(),
                                                static_cast<WORD>(m.size())));
    }
    std::vector<int> Markers(int market) const {
        std::vector<int> s;
        for (const auto& f : hosts[market].Received()) s.push_back(f.body.size() > 40 ? f.body[40] : -1);
        return s;
    }

    testhost::CTestHost hosts[2];
    std::unique_ptr<CZPlusThread> thread;
    std::unique_ptr<CRecordingWnd> frame;
    std::unique_ptr<CRecordingWnd> target;
};

}  // namespace

TEST_F(WorkerBox, OtherMarketKeepsWorkingWhileALossBoxIsOpenOnTheChannelThread) {
    Request(0, 1);
    Request(1, 1);  // takes market 1's only credit
    ASSERT_TRUE(WaitFor([&] { return hosts[0].Received().size() == 1 && hosts[1].Received().size() == 1; }));

    hosts[0].CloseConnection();
    ASSERT_TRUE(WaitFor([] { return platform::HeldMessageBoxCount() == 1; }));
    EXPECT_EQ(platform::MessageBoxRecords().back().threadIndex, 2);

    // Thread 2 waits in market 0's box. Market 1: a request waits for credit, the host's credit
    // (a socket notice) releases it, and the host's answer reaches its window.
    Request(1, 2);
    ASSERT_TRUE(WaitFor([] { return CVXPErrorDlg::OpenCount() == 1; }));
    EXPECT_EQ(hosts[1].Received().size(), 1u);
    ASSERT_TRUE(hosts[1].SendCredit(1));
    ASSERT_TRUE(WaitFor([&] { return hosts[1].Received().size() == 2; }));
    EXPECT_EQ(Markers(1), (std::vector<int>{1, 2}));
    ASSERT_TRUE(hosts[1].SendHostMessage(Msg(1111, 60, 9)));
    ASSERT_TRUE(WaitFor([&] { return !target->received.empty(); }));
    EXPECT_EQ(target->received[0].msg, WM_HOST_DATA);
    EXPECT_EQ(target->received[0].data[40], 9);
    EXPECT_EQ(platform::HeldMessageBoxCount(), 1u);  // the box was open all along
    EXPECT_EQ(GetNetEnvironment().IsConnectionLossRunning(), true);

    ASSERT_TRUE(platform::AnswerHeldMessageBox(IDOK));
    ASSERT_TRUE(WaitFor([] { return !GetNetEnvironment().IsConnectionLossRunning(); }));
    EXPECT_FALSE(GetNetEnvironment().IsSessionActive(0));
    EXPECT_TRUE(GetNetEnvironment().IsSessionActive(1));
}
