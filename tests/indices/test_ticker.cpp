// The CO ticker in the running terminal: a typed logon against the test host, Ctrl+Q through the
// frame's keys, trades recorded at the host reaching the bar through the broadcast channel and the
// ticker thread handler on thread 5; the test fires the bar's clock itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <string>
#include <vector>

#include "indices/foticker.h"
#include "shell/commandrules.h"
#include "shell/mdichild.h"
#include "shell/position.h"
#include "tests/common/pump_until.h"
#include "tests/marketwatch/mw_broadcast.h"
#include "tests/orderentry/orderentry_fixture.h"

namespace {

class TickerTest : public oetest::OrderEntryFixture {
protected:
    void SetUp() override {
        logOnAtStart = false;
        OrderEntryFixture::SetUp();
        if (HasFatalFailure()) return;
        CFOTicker::Register();
        // An option of the market with a strike of 50.00, for the strike's text.
        host.EditMarket([&](testhost::HostMarket& m) {
            for (testhost::ContractLine& c : m.contracts) {
                if (c.token < 1001) continue;
                if (c.instrument == "FUTIDX" && future.token == 0) future = c;
                if (c.instrument.rfind("OPT", 0) == 0 && option.token == 0) {
                    c.strike = 5000;
                    option = c;
                }
            }
        });
        ASSERT_NE(future.token, 0);
        ASSERT_NE(option.token, 0);
        ASSERT_TRUE(LogOn());
        QApplication::setActiveWindow(main->MainWindow());
        ticker = dynamic_cast<CFOTicker*>(gApp.GetWindow(WT_FO_TICKER, 0));
        ASSERT_NE(ticker, nullptr);
        // The test fires the clock.
        ticker->KillTimer(kTickerTimerId);
        ASSERT_NO_FATAL_FAILURE(feed.Open(host));
        host.SetMarketDataFeed(true);
    }
    void TearDown() override {
        feed.Close();
        OrderEntryFixture::TearDown();
        CAppFactory::UnregisterClass("CFOTicker");
    }

    void CtrlQ() {
        dealerkeys::Press(main->MainWindow(), Qt::Key_Q, Qt::ControlModifier);
        platform::PumpMessages();
    }
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) ticker->SendMessage(WM_TIMER, kTickerTimerId, 0);
    }
    // What the host sent so far has passed the channel and thread 5.
    void Settle(int routedBefore, int packets) {
        ASSERT_TRUE(PumpUntil([&] { return feed.Routed() >= routedBefore + packets; }));
        ASSERT_TRUE(watchThread->RunOnThread([] { platform::PumpMessages(); }));
        platform::PumpMessages();
    }
    bool Shown() const { return ticker->GetFrame() != nullptr && ticker->GetFrame()->IsWindowVisible(); }
    // A trade at the host; true once the bar holds count items.
    bool Trade(const testhost::ContractLine& c, int32_t price, int32_t quantity, size_t count, int16_t kind = 1) {
        host.RecordTrade(c.token, price, quantity, kind);
        return PumpUntil([&] { return ticker->ItemTexts().size() == count; });
    }

    mwtest::CLoopbackBroadcast feed;
    CFOTicker* ticker = nullptr;
    testhost::ContractLine future;
    testhost::ContractLine option;
};

std::string ExpiryText(int32_t expiry) {
    char date[32] = {}, time[32] = {};
    CUtility::FormatDateTime(expiry, date, time);
    std::string out;
    for (const char* c = date; *c != '\0'; ++c)
        if (*c != ' ') out += *c;
    return out;
}

TEST_F(TickerTest, CtrlQShowsTheBarAtTheTopOfTheClientAreaAndHidesItAgain) {
    EXPECT_FALSE(Shown());
    CtrlQ();
    ASSERT_TRUE(Shown());
    RECT r{};
    ticker->GetFrame()->GetWindowRect(&r);
    ticker->GetFrame()->GetParent()->ScreenToClient(&r);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom - r.top, CPosition::kTickerHeight);
    EXPECT_EQ(EvaluateCommandRule(32782, CurrentCommandState()).check, 1);
    // The default view state: left, manual speed.
    std::vector<uint8_t> state;
    ASSERT_EQ(ticker->GetStateBlock(&state), 8);
    EXPECT_EQ(ticker->Direction(), -1);
    EXPECT_TRUE(ticker->ManualSpeed());
    CtrlQ();
    EXPECT_FALSE(Shown());
    EXPECT_EQ(EvaluateCommandRule(32782, CurrentCommandState()).check, 0);
}

// The texts of the items as one table; nothing comes while the bar is hidden, from quantity 0.
TEST_F(TickerTest, TradesAtTheHostBecomeItemsWithTheContractTheLetterTheQuantityAndThePrice) {
    // Hidden at first: the trade makes no item.
    const int before = feed.Routed();
    host.RecordTrade(future.token, 12345, 50);
    ASSERT_NO_FATAL_FAILURE(Settle(before, 2));
    EXPECT_EQ(ticker->ItemCount(), 0);
    CtrlQ();
    Tick();
    ASSERT_TRUE(Shown());
    const std::string expiry = ExpiryText(future.expiry);
    struct Case {
        const testhost::ContractLine* c;
        int16_t kind;
        int32_t price;
        int32_t quantity;
        std::string text;
    };
    const std::vector<Case> cases = {
        {&future, 1, 12345, 50, " FUTIDX " + future.symbol + " " + expiry + " N 50 @  123.45"},
        {&option, 1, 250, 75,
         " " + option.instrument + " " + option.symbol + " " + ExpiryText(option.expiry) + "   50.00 " +
             option.optionType.substr(0, 2) + " N 75 @    2.50"},
        {&future, 2, 12000, 1, " FUTIDX " + future.symbol + " " + expiry + " O 1 @  120.00"},
        {&future, 3, 12000, 2, " FUTIDX " + future.symbol + " " + expiry + " D 2 @  120.00"},
        {&future, 4, 1000000000, 3, " FUTIDX " + future.symbol + " " + expiry + " A 3 @ ***"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].text);
        ASSERT_TRUE(Trade(*cases[i].c, cases[i].price, cases[i].quantity, i + 1, cases[i].kind));
        EXPECT_EQ(ticker->ItemTexts().back(), cases[i].text);
    }
    // Quantity 0 makes nothing; the next trade shows it went past.
    host.RecordTrade(future.token, 12100, 0);
    ASSERT_TRUE(Trade(future, 12200, 5, cases.size() + 1));
    // Hidden: nothing is queued; what is queued stays.
    CtrlQ();
    Tick();
    const int routed = feed.Routed();
    host.RecordTrade(future.token, 12300, 5);
    ASSERT_NO_FATAL_FAILURE(Settle(routed, 2));
    EXPECT_EQ(ticker->ItemCount(), static_cast<int>(cases.size()) + 1);
    CtrlQ();
    Tick();
    ASSERT_TRUE(Trade(future, 12400, 6, cases.size() + 2));
    EXPECT_EQ(ticker->ItemTexts().back(), " FUTIDX " + future.symbol + " " + expiry + " N 6 @  124.00");
}

}  // namespace
