// The CO ticker's fixture: a typed logon against the test host with an option of strike 50.00,
// the ticker made hidden at logon and its clock stopped (the tests fire it), and the broadcast
// channel open on loopback with the host's market data flowing.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "core/wire.h"
#include "indices/foticker.h"
#include "platform/menu.h"
#include "tests/common/pump_until.h"
#include "tests/marketwatch/mw_broadcast.h"
#include "tests/orderentry/orderentry_fixture.h"

namespace tickertest {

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
            if (marketEdit) marketEdit(m);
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

    // A click on the bar with the mouse as the dealer makes it.
    void Click(Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int x = 50) {
        QTest::mouseClick(ticker->GetSafeWidget(), button, modifiers, QPoint(x, 10));
        platform::PumpMessages();
    }
    void Drag(int from, int to) {
        QWidget* w = ticker->GetSafeWidget();
        QTest::mousePress(w, Qt::LeftButton, {}, QPoint(from, 10));
        QTest::mouseMove(w, QPoint(to, 10));
        QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(to, 10));
        platform::PumpMessages();
    }
    // The bar's menu by a right click: its items, and the command chosen by its text.
    std::vector<platform::PopupMenuItem> Menu(const std::string& choose = "") {
        std::vector<platform::PopupMenuItem> items;
        platform::SetPopupMenuHook([&](const platform::PopupMenuRequest& r) -> UINT {
            items = r.items;
            for (const platform::PopupMenuItem& i : r.items)
                if (!choose.empty() && i.text == choose) return i.id;
            return 0;
        });
        Click(Qt::RightButton);
        platform::SetPopupMenuHook(nullptr);
        platform::PumpMessages();
        return items;
    }
    static bool Checked(const std::vector<platform::PopupMenuItem>& items, const std::string& text) {
        for (const platform::PopupMenuItem& i : items)
            if (i.text == text) return (i.flags & MF_CHECKED) != 0;
        return false;
    }
    static bool Has(const std::vector<platform::PopupMenuItem>& items, const std::string& text) {
        for (const platform::PopupMenuItem& i : items)
            if (i.text == text) return true;
        return false;
    }
    // count trades at the host, each an item.
    void Trades(int count) {
        const int before = ticker->ItemCount();
        for (int i = 0; i < count; ++i) host.RecordTrade(future.token, 10000 + i, 1 + i);
        ASSERT_TRUE(PumpUntil([&] { return ticker->ItemCount() == before + count; })) << ticker->ItemCount();
    }
    // Shown, with the clock's first tick taken (the edges read).
    void ShowBar() {
        CtrlQ();
        ASSERT_TRUE(Shown());
        Tick();
    }

    mwtest::CLoopbackBroadcast feed;
    // Further contracts of the host's market, set before SetUp runs.
    std::function<void(testhost::HostMarket&)> marketEdit;
    CFOTicker* ticker = nullptr;
    testhost::ContractLine future;
    testhost::ContractLine option;
};

inline std::string ExpiryText(int32_t expiry) {
    char date[32] = {}, time[32] = {};
    CUtility::FormatDateTime(expiry, date, time);
    std::string out;
    for (const char* c = date; *c != '\0'; ++c)
        if (*c != ' ') out += *c;
    return out;
}

}  // namespace tickertest
