// The buy-back trades window in the running terminal: the real main frame makes it hidden at the
// dealer's logon; its download goes through the terminal's CM interactive channel to a second
// test host serving the CM market, and the CM broadcast reaches it on the CM stream of the real
// broadcast channel. The window is shown and hidden as the main frame would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ldb/records.h"
#include "offline/buyback.h"
#include "platform/msgbox.h"
#include "session/appsession.h"
#include "tests/marketwatch/mw_broadcast.h"
#include "tests/orders/order_app_fixture.h"

namespace {

using namespace resources;

// The number fixes each field, so a row can be traced back to its record: 14 gives key 14, symbol
// BBK14, high 10014 (listed as 100.14), low 9014 and volume 1400. Records of different numbers
// have different keys, so one does not replace another in the database.
testhost::BuyBackRecord BuyBackNumbered(int n) {
    testhost::BuyBackRecord r;
    r.key = static_cast<int16_t>(n);
    r.symbol = "BBK" + std::to_string(n);
    r.series = "EQ";
    r.todayHigh = 10000 + n;
    r.todayLow = 9000 + n;
    r.todayVolume = 100.0 * n;
    return r;
}

// Both ends are included: 1 to 14 gives fourteen records, 15 to 16 gives two. A first above last
// gives an empty set.
std::vector<testhost::BuyBackRecord> BuyBackRange(int first, int last) {
    std::vector<testhost::BuyBackRecord> out;
    for (int n = first; n <= last; ++n) out.push_back(BuyBackNumbered(n));
    return out;
}

class BuyBackOnCm : public orderstest::OrderAppFixture {
protected:
    // A failed ASSERT leaves only this function, so whoever calls it has to look at
    // HasFatalFailure to stop.
    void MoreChannelSettings(CNetEnvironment& env) override {
        ASSERT_TRUE(logontest::ServeCmUserOnLoopback(cmHost, env)) << cmHost.Error();
    }
    void SetUp() override {
        OrderAppFixture::SetUp();
        // A fatal failure in the base SetUp returns only from there; without this check the logon
        // would run on a half-built fixture.
        if (HasFatalFailure()) return;
        LogOn();
        if (HasFatalFailure()) return;
        broadcast.Open(host);
        // The lookup has to follow LogOn, which makes the window. The pointer is borrowed from
        // gApp and is not deleted here.
        window = dynamic_cast<CBuyBack*>(gApp.GetDialog(kKeptBuyBack));
        ASSERT_NE(window, nullptr) << "the logon made the hidden window";
        ASSERT_FALSE(window->IsWindowVisible());
        // Frames and boxes left from the logon are dropped, so that frame 0, box 0 and the request
        // count in the tests belong to the buy-back window alone.
        cmHost.ClearReceived();
        platform::ClearMessageBoxRecords();
    }
    void TearDown() override {
        // The CM host stops last, after the base fixture has taken down the terminal that talks to
        // it. This also runs when SetUp returned early, possibly before the broadcast was opened.
        broadcast.Close();
        OrderAppFixture::TearDown();
        cmHost.Stop();
    }
    // Counts by message code, so other traffic on the CM channel does not matter. The count runs
    // on through the whole test.
    size_t Requests() const {
        size_t n = 0;
        for (const auto& f : cmHost.Received()) n += f.Code() == TC_BUY_BACK_REQ ? 1 : 0;
        return n;
    }
    CListCtrl* List() const { return dynamic_cast<CListCtrl*>(window->GetDlgItem(IDC_BUY_BACK_LIST)); }
    // Sorted, so the result does not depend on the order of the rows.
    std::vector<std::string> Symbols() const {
        std::vector<std::string> out;
        for (int i = 0; i < List()->GetItemCount(); ++i) out.push_back(List()->GetItemText(i, 0));
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string Status() const {
        std::string s;
        window->GetDlgItemText(IDC_BUY_BACK_STATUS, s);
        return s;
    }
    // Shown as the main frame would show it, and hidden as Exit hides it.
    void Show() {
        // The pump handles only what is already queued; the host's answers come later, so the
        // tests wait for them with PumpUntil.
        window->ShowWindow(SW_SHOW);
        platform::PumpMessages();
    }
    void Exit() {
        window->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BUY_BACK_EXIT, BN_CLICKED), 0);
        platform::PumpMessages();
    }

    testhost::CTestHost cmHost;
    mwtest::CLoopbackBroadcast broadcast;
    CBuyBack* window = nullptr;
};

TEST_F(BuyBackOnCm, TheDownloadComesInAnswersOfSixAndTheCmBroadcastKeepsItCurrent) {
    // Set before the show, because the show sends the request. Fourteen records take three
    // answers, 6 + 6 + 2, to a single request.
    cmHost.SetBuyBackRecords(BuyBackRange(1, 14));
    Show();
    // The flag drops with the last answer, so the list and the database can be checked right
    // after.
    ASSERT_TRUE(PumpUntil([&] { return !CBuyBack::IsDownloadNeeded(); }));
    EXPECT_EQ(Requests(), 1u);
    const auto frames = cmHost.Received();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].body.size(), static_cast<size_t>(kBuyBackRequestLength));
    EXPECT_EQ(window->ReceivedCount(), 14);
    ASSERT_EQ(List()->GetItemCount(), 14);
    EXPECT_EQ(Status(), "");
    EXPECT_TRUE(window->GetDlgItem(IDC_BUY_BACK_PRINT)->IsWindowEnabled());
    std::vector<ldb_buyback_info> stored;
    gApp.m_pDB->GetAllBuyBackRecs(stored);
    EXPECT_EQ(stored.size(), 14u);

    // Hidden, it stores the CM stream's 7211; the next show lists it without asking again.
    Exit();
    EXPECT_FALSE(window->IsWindowVisible());
    broadcast.Send(mwtest::kStreamCM, testhost::BuildBuyBackBroadcast(BuyBackRange(15, 16)));
    // The wait looks at the database because a hidden window does not fill its list.
    ASSERT_TRUE(PumpUntil([&] {
        std::vector<ldb_buyback_info> all;
        gApp.m_pDB->GetAllBuyBackRecs(all);
        return all.size() == 16u;
    }));
    // The CO stream's 7211 is another broadcast: nothing of it is stored.
    broadcast.Send(mwtest::kStreamCO, testhost::BuildBuyBackBroadcast(BuyBackRange(17, 18)));
    platform::PumpMessages();
    Show();
    EXPECT_EQ(Requests(), 1u);
    ASSERT_EQ(List()->GetItemCount(), 16);
    const std::vector<std::string> symbols = Symbols();
    EXPECT_NE(std::find(symbols.begin(), symbols.end(), "BBK16"), symbols.end());
    EXPECT_EQ(std::find(symbols.begin(), symbols.end(), "BBK17"), symbols.end());
    std::vector<ldb_buyback_info> all;
    gApp.m_pDB->GetAllBuyBackRecs(all);
    EXPECT_EQ(all.size(), 16u);
}

TEST_F(BuyBackOnCm, AnEmptySetSaysSoAndPrintStaysOff) {
    cmHost.SetBuyBackRecords({});
    Show();
    ASSERT_TRUE(PumpUntil([&] { return !CBuyBack::IsDownloadNeeded(); }));
    EXPECT_EQ(List()->GetItemCount(), 0);
    EXPECT_EQ(Status(), kTextNoBuyBacks);
    EXPECT_FALSE(window->GetDlgItem(IDC_BUY_BACK_PRINT)->IsWindowEnabled());
}

TEST_F(BuyBackOnCm, TheHostsRefusalShowsItsTextAndTheNextShowAsksAgain) {
    cmHost.ScriptBuyBackError(16700, "Buy back data not available.");
    Show();
    // A refusal leaves the download needed, so waiting on that flag would not end; the message box
    // is the sign that the answer came.
    ASSERT_TRUE(PumpUntil([] { return !platform::MessageBoxRecords().empty(); }));
    EXPECT_NE(platform::MessageBoxRecords()[0].text.find("Buy back data not available."), std::string::npos)
        << "[" << platform::MessageBoxRecords()[0].text << "]";
    EXPECT_TRUE(CBuyBack::IsDownloadNeeded());
    EXPECT_EQ(Requests(), 1u);
    Exit();
    cmHost.SetBuyBackRecords(BuyBackRange(1, 3));
    Show();
    ASSERT_TRUE(PumpUntil([&] { return !CBuyBack::IsDownloadNeeded(); }));
    // The refused request and the repeated one.
    EXPECT_EQ(Requests(), 2u);
    EXPECT_EQ(List()->GetItemCount(), 3);
}

}  // namespace
