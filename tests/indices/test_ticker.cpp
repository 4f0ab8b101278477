// The CO ticker in the running terminal: a typed logon against the test host, Ctrl+Q through the
// frame's keys, trades recorded at the host reaching the bar through the broadcast channel and the
// ticker thread handler on thread 5; the test fires the bar's clock itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <mutex>

#include <string>
#include <vector>

#include "config/colorscheme.h"
#include "core/wire.h"
#include "indices/foticker.h"
#include "net/tickerthrdhndlr.h"
#include "platform/menu.h"
#include "platform/paths.h"
#include "winbase/commandrules.h"
#include "winbase/mdichild.h"
#include "winbase/position.h"
#include "tests/common/app_log.h"
#include "tests/common/pump_until.h"
#include "tests/marketwatch/mw_broadcast.h"
#include "tests/indices/ticker_fixture.h"
#include "tests/orderentry/orderentry_fixture.h"

namespace {

using tickertest::ExpiryText;
using tickertest::TickerTest;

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
        // The bar steps each item by the width its text paints with.
        std::lock_guard guard(ticker->Queue()->Lock());
        EXPECT_EQ(ticker->Queue()->m_pTail->nWidth,
                  QFontMetrics(ticker->Queue()->Font()).horizontalAdvance(QString::fromStdString(cases[i].text)));
    }
    // Letters that a kerning font draws closer together measure as they paint too.
    for (const std::string text : {" AVATAR To. Wave 7 LT 11 @ 1,234.50", "Yoyo Ty. P. AW"})
        EXPECT_EQ(ticker->Queue()->Measure(text), QFontMetrics(ticker->Queue()->Font()).horizontalAdvance(QString::fromStdString(text))) << text;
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

// A broadcast of many trades, more than one hold of the securities' read lock takes, gives an
// item for each record in order, a contract twice within it too, each as its trade alone gave it.
TEST_F(TickerTest, ABroadcastOfManyTradesGivesAnItemPerRecordInOrder) {
    ASSERT_NO_FATAL_FAILURE(ShowBar());
    std::vector<int32_t> tokens;
    host.EditMarket([&](testhost::HostMarket& m) {
        for (const testhost::ContractLine& c : m.contracts)
            if (c.token > 1000 && tokens.size() < 12) tokens.push_back(c.token);
    });
    ASSERT_EQ(tokens.size(), 12u);
    for (size_t i = 0; i < tokens.size(); ++i) {
        host.RecordTrade(tokens[i], static_cast<int32_t>(10000 + 5 * i), static_cast<int32_t>(10 + i));
        ASSERT_TRUE(PumpUntil([&] { return ticker->ItemCount() == static_cast<int>(i) + 1; }));
    }
    const std::vector<std::string> alone = ticker->ItemTexts();
    std::vector<int32_t> burst = tokens;
    burst.push_back(tokens[0]);
    ASSERT_TRUE(host.BroadcastMarketData(7202, burst));
    ASSERT_TRUE(PumpUntil([&] { return ticker->ItemCount() == 25; })) << ticker->ItemCount();
    std::vector<std::string> expected = alone;
    expected.insert(expected.end(), alone.begin(), alone.end());
    expected.push_back(alone.front());
    EXPECT_EQ(ticker->ItemTexts(), expected);
    // Every item steps by the width its text paints with.
    std::lock_guard guard(ticker->Queue()->Lock());
    const QFontMetrics metrics(ticker->Queue()->Font());
    for (TICKER_ITEM* item = ticker->Queue()->m_pHead; item != nullptr && item->nState != -1; item = item->pNext)
        EXPECT_EQ(item->nWidth, metrics.horizontalAdvance(QString::fromLatin1(item->szText))) << item->szText;
}

// Thread 5 also feeds the watches: a hidden bar takes no securities lock for a ticker broadcast; a
// refused lock drops the rest of the broadcast after one try, logged once until a lock is granted.
TEST_F(TickerTest, ARefusedLockDropsTheBroadcastAndAHiddenBarTakesNoLock) {
    std::atomic<int> locks{0};
    std::atomic<bool> refuse{true};
    CTickerThrdHndlr::SetSecurityLockHooks(
        [&] {
            ++locks;
            return !refuse.load();
        },
        [] { return true; });
    struct Unhook {
        ~Unhook() { CTickerThrdHndlr::SetSecurityLockHooks(nullptr, nullptr); }
    } unhook;
    std::vector<int32_t> tokens;
    host.EditMarket([&](testhost::HostMarket& m) {
        for (const testhost::ContractLine& c : m.contracts)
            if (c.token > 1000 && tokens.size() < 12) tokens.push_back(c.token);
    });
    ASSERT_EQ(tokens.size(), 12u);
    const auto broadcast = [&] {
        const int before = feed.Routed();
        ASSERT_TRUE(host.BroadcastMarketData(7202, tokens));
        ASSERT_NO_FATAL_FAILURE(Settle(before, 1));
    };
    const auto refusals = [] {
        const std::string log = ApplicationLogText();
        int n = 0;
        for (size_t at = log.find("securities lock refused"); at != std::string::npos;
             at = log.find("securities lock refused", at + 1))
            ++n;
        return n;
    };
    // Hidden: the trades' broadcasts reach thread 5, and nobody reads them.
    for (size_t i = 0; i < tokens.size(); ++i) {
        const int before = feed.Routed();
        host.RecordTrade(tokens[i], static_cast<int32_t>(10000 + 5 * i), static_cast<int32_t>(10 + i));
        ASSERT_NO_FATAL_FAILURE(Settle(before, 2));
    }
    ASSERT_NO_FATAL_FAILURE(broadcast());
    EXPECT_EQ(locks.load(), 0) << "hidden: nobody reads the records";
    ASSERT_NO_FATAL_FAILURE(ShowBar());
    ASSERT_NO_FATAL_FAILURE(broadcast());
    EXPECT_EQ(locks.load(), 1) << "one try for the broadcast, not one per record";
    ASSERT_NO_FATAL_FAILURE(broadcast());
    EXPECT_EQ(locks.load(), 2);
    EXPECT_EQ(ticker->ItemCount(), 0);
    EXPECT_EQ(refusals(), 1);
    refuse = false;
    ASSERT_NO_FATAL_FAILURE(broadcast());
    EXPECT_EQ(ticker->ItemCount(), 12);
    EXPECT_EQ(locks.load(), 4) << "ten records a hold";
}

// The mouse and the menu: holding pauses, a drag of 10 pixels turns the bar, Ctrl+clicks set a
// manual speed within 1 to 100, the menu's marks follow the state; Escape and a right
// double-click change nothing.
TEST_F(TickerTest, TheMouseAndTheMenuSetPauseDirectionModeAndSpeed) {
    ASSERT_NO_FATAL_FAILURE(ShowBar());
    std::vector<platform::PopupMenuItem> items = Menu();
    EXPECT_TRUE(Checked(items, "&Manual"));
    EXPECT_FALSE(Checked(items, "&Automatic"));
    EXPECT_TRUE(Checked(items, "&Left"));
    EXPECT_TRUE(Has(items, "System Config&uration"));
    EXPECT_TRUE(Has(items, "&Hide"));
    EXPECT_TRUE(Has(items, "&Pause"));

    // Manual speed by Ctrl+clicks: up by 5 to at most 100, down by 5 to at least 1.
    int clicks = 0;
    while (ticker->Speed() < 96 && clicks++ < 30) Click(Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(ticker->Speed(), 96);
    Click(Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(ticker->Speed(), 100);
    Click(Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(ticker->Speed(), 100);
    clicks = 0;
    while (ticker->Speed() > 5 && clicks++ < 30) Click(Qt::RightButton, Qt::ControlModifier);
    ASSERT_EQ(ticker->Speed(), 5);
    Click(Qt::RightButton, Qt::ControlModifier);
    EXPECT_EQ(ticker->Speed(), 1);
    EXPECT_FALSE(ticker->Paused());

    // Drags: 9 pixels leave the direction, 10 turn it; the anchor is mirrored in the window.
    Drag(100, 109);
    EXPECT_EQ(ticker->Direction(), -1);
    const int anchor = ticker->Anchor();
    RECT client{};
    ticker->GetClientRect(&client);
    Drag(100, 110);
    EXPECT_EQ(ticker->Direction(), 1);
    EXPECT_EQ(ticker->Anchor(), client.right - anchor);
    EXPECT_TRUE(Checked(Menu(), "&Right"));
    Drag(110, 100);
    EXPECT_EQ(ticker->Direction(), -1);

    // Pause from the menu, shown as Resume; a click resumes.
    Menu("&Pause");
    EXPECT_TRUE(ticker->Paused());
    items = Menu("&Automatic");
    EXPECT_TRUE(Has(items, "&Resume"));
    EXPECT_FALSE(ticker->ManualSpeed());
    EXPECT_TRUE(Checked(Menu(), "&Automatic"));
    Click(Qt::LeftButton);
    EXPECT_FALSE(ticker->Paused());
    // In automatic mode Ctrl+clicks leave the speed alone.
    Click(Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(ticker->Speed(), 1);

    // Escape and a right double-click: the bar stays as it is.
    const bool caption = ticker->HasFrameCaption() != 0;
    dealerkeys::Press(ticker->GetSafeWidget(), Qt::Key_Escape);
    QTest::mouseDClick(ticker->GetSafeWidget(), Qt::RightButton, {}, QPoint(50, 10));
    platform::PumpMessages();
    EXPECT_TRUE(Shown());
    EXPECT_EQ(ticker->HasFrameCaption() != 0, caption);

    // Hide from the menu runs Ctrl+Q's command.
    Menu("&Hide");
    EXPECT_TRUE(PumpUntil([&] { return !Shown(); }));
}

// The clock as one walk: a start tick only starts; the automatic speed keeps at 25 items, grows
// while their count grows above 25 (5 to 6, 6 to 8), halves below 25, and is 1 again at the next
// item; passed items drop.
TEST_F(TickerTest, TheClockStartsScrollsSpeedsUpAndDropsPassedItems) {
    ASSERT_NO_FATAL_FAILURE(ShowBar());
    // A manual speed of 5: up to 100, then down.
    for (int i = 0; i < 20; ++i) Click(Qt::LeftButton, Qt::ControlModifier);
    for (int i = 0; i < 19; ++i) Click(Qt::RightButton, Qt::ControlModifier);
    ASSERT_EQ(ticker->Speed(), 5);
    ASSERT_NO_FATAL_FAILURE(Trades(3));
    // The start tick starts the first item and moves nothing.
    const int anchor = ticker->Anchor();
    Tick();
    EXPECT_EQ(ticker->Anchor(), anchor);
    EXPECT_GT(ticker->Remaining(), 20);
    Tick();
    EXPECT_EQ(ticker->Anchor(), anchor - 5);

    Menu("&Automatic");
    struct Step {
        int trades;  // before the tick
        int speed;   // after it
    };
    // 3 items: halves (5 - 2 = 3, 3 - 1 = 2, 2 - 1 = 1), never below 1.
    for (const Step& step : {Step{0, 3}, Step{0, 2}, Step{0, 1}, Step{0, 1}}) {
        Tick();
        EXPECT_EQ(ticker->Speed(), step.speed);
    }
    // Back to 5 by hand, then 25 items keep it, and a growing count above 25 raises it.
    Menu("&Manual");
    for (int i = 0; i < 20; ++i) Click(Qt::LeftButton, Qt::ControlModifier);
    for (int i = 0; i < 19; ++i) Click(Qt::RightButton, Qt::ControlModifier);
    ASSERT_EQ(ticker->Speed(), 5);
    Menu("&Automatic");
    for (const Step& step : {Step{22, 5}, Step{1, 6}, Step{1, 8}, Step{0, 8}}) {
        SCOPED_TRACE(step.trades);
        if (step.trades > 0) { ASSERT_NO_FATAL_FAILURE(Trades(step.trades)); }
        ASSERT_GT(ticker->Remaining(), ticker->Speed());
        Tick();
        EXPECT_EQ(ticker->Speed(), step.speed);
    }
    // At the item boundary the next item starts, at speed 1.
    for (int i = 0; i < 200 && ticker->Remaining() > 0; ++i) Tick();
    ASSERT_EQ(ticker->Remaining(), 0);
    Tick();
    EXPECT_EQ(ticker->Speed(), 1);
    EXPECT_GT(ticker->Remaining(), 0);
    // The first item leaves the bar at last and is dropped.
    const int count = ticker->ItemCount();
    for (int i = 0; i < 5000 && ticker->ItemCount() == count; ++i) Tick();
    EXPECT_EQ(ticker->ItemCount(), count - 1);
}

// A colour scheme's three colours reach the bar: the background, and the items' two colours
// alternating from the first item in "Tick2".
TEST_F(TickerTest, AColourSchemesThreeColoursPaintTheBar) {
    const COLORREF back = RGB(10, 20, 30), tick1 = RGB(250, 240, 0), tick2 = RGB(0, 240, 250);
    gApp.m_strColorScheme = "Tickers";
    const std::optional<std::filesystem::path> mapped = platform::MapPath(CColorScheme::SchemeFilePath("Tickers"));
    ASSERT_TRUE(mapped.has_value());
    const std::filesystem::path file = *mapped;
    std::filesystem::create_directories(file.parent_path());
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        for (uint32_t v : {3u, 0u, static_cast<uint32_t>(back), static_cast<uint32_t>(tick1), static_cast<uint32_t>(tick2)}) {
            uint8_t w[4];
            WriteLE32(w, v);
            out.write(reinterpret_cast<const char*>(w), 4);
        }
    }
    CColorScheme scheme;
    ASSERT_EQ(scheme.LoadSchemeFile(WT_FO_TICKER, 0), 1);
    ASSERT_EQ(scheme.m_bLoadFailed, 0);
    ASSERT_NO_FATAL_FAILURE(ShowBar());
    ASSERT_NO_FATAL_FAILURE(Trades(2));
    // Both items scrolled in far enough to show.
    for (int i = 0; i < 2000 && ticker->Anchor() > 200; ++i) Tick();
    const QImage image = ticker->GetSafeWidget()->grab().toImage();
    const auto has = [&](COLORREF c) {
        const QRgb want = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF)) return true;
        return false;
    };
    EXPECT_EQ(image.pixel(image.width() - 2, image.height() - 2) & 0xFFFFFF,
              qRgb(GetRValue(back), GetGValue(back), GetBValue(back)) & 0xFFFFFF);
    EXPECT_TRUE(has(tick1));
    EXPECT_TRUE(has(tick2));
}

// The queue's limit as one table: the 101st item with a running and w waiting discards the 65
// oldest waiting items when at least 65 wait, else nothing.
TEST(TickerQueue, TheHundredAndFirstItemDiscardsTheOldestWaitingOnesWhenSixtyFiveWait) {
    struct Case {
        int running;
        int waiting;
        int countAfter;
        bool cutAtTail;
    };
    for (const Case& k : {Case{40, 60, 101, false}, Case{20, 80, 36, false}, Case{35, 65, 36, true}}) {
        SCOPED_TRACE(k.running);
        CTickerQueue q;
        std::lock_guard guard(q.Lock());
        for (int i = 0; i < k.running + k.waiting; ++i) {
            TICKER_ITEM* item = q.NewItem();
            std::snprintf(item->szText, sizeof item->szText, "%d", i);
            item->nState = i < k.running ? 0 : 1;
        }
        TICKER_ITEM* newItem = q.NewItem();
        std::snprintf(newItem->szText, sizeof newItem->szText, "new");
        EXPECT_EQ(q.m_nCount, k.countAfter);
        EXPECT_EQ(q.m_pTail, newItem);
        // The list from the head: the running items, the waiting ones after the cut, the new one;
        // colours alternate throughout.
        std::vector<std::string> texts;
        int flag = -1;
        bool alternate = true;
        TICKER_ITEM* item = q.m_pHead;
        for (int i = 0; i < q.m_nCount; ++i, item = item->pNext) {
            texts.emplace_back(item->szText);
            if (flag >= 0 && item->nColourFlag == flag) alternate = false;
            flag = item->nColourFlag;
        }
        EXPECT_TRUE(alternate);
        EXPECT_EQ(texts.back(), "new");
        if (k.countAfter == 36) {
            EXPECT_EQ(texts[static_cast<size_t>(k.running - 1)], std::to_string(k.running - 1));
            EXPECT_EQ(texts[static_cast<size_t>(k.running)], k.cutAtTail ? "new" : std::to_string(k.running + 65));
        }
    }
}

}  // namespace
