// The order log as the dealer has it: dealer 25 logs on by keystrokes to the test host, the
// logon opens the "Order Log", the message download ends and the log loads from the local
// database; the host's order messages then reach it through the real channel, dispatch and
// routing, and the dealer filters, sorts, acts on and exports its lines.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTreeView>

#include <bit>
#include <filesystem>
#include <functional>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/wire.h"
#include "marketwatch/marketwatch.h"
#include "orders/order.h"
#include "orders/outstandingview.h"
#include "outstanding/outstandingvlistwnd.h"
#include "platform/commondlg.h"
#include "platform/controls.h"
#include "platform/sysmetrics.h"
#include "winbase/appfactory.h"
#include "winbase/mdichild.h"
#include "tests/common/dealer_keys.h"
#include "tests/orders/order_app_fixture.h"
#include "tests/orders/order_host_fixture.h"
#include "tests/orders/spread_leg.h"
#include "testhost/orderbook.h"
#include "testhost/orderdesk.h"

using namespace orderstest;
using dealerkeys::Press;

namespace {

using Line = std::vector<std::string>;

class OrderLogEndToEnd : public OrderAppFixture {
protected:
    void SetUp() override {
        OrderAppFixture::SetUp();
        if (HasFatalFailure()) return;
        COutstandingVListWnd::Register();
        COutstandingVListWnd::ResetSortDirections();
        for (const testhost::ContractLine& c : market.contracts) {
            if (c.instrument.rfind("FUT", 0) == 0) futures.push_back(c);
            else if (c.instrument.rfind("OPT", 0) == 0 && c.strike > 0) options.push_back(c);
        }
        ASSERT_GE(futures.size(), 2u);
    }
    void TearDown() override {
        platform::SetFileDialogHook(nullptr);
        OrderAppFixture::TearDown();
        CAppFactory::UnregisterClass("COutstandingVListWnd");
    }

    static COutstandingVListWnd* Log() {
        return dynamic_cast<COutstandingVListWnd*>(gApp.GetWindow(WT_OUTSTANDING_ORDERS_LIST, 0));
    }
    // Logs on and waits for the end of the message download to load the log.
    void LogOnAndLoad() {
        LogOn();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(PumpUntil([] { return Log() != nullptr && Log()->IsLoaded(); }));
        EXPECT_EQ(gApp.m_bOutstandingListReady, 1);
        platform::ClearMessageBoxRecords();  // the logon's own notices
    }
    // Every line as the list gives it to the screen.
    static std::vector<Line> Lines() {
        std::vector<Line> out;
        CListCtrl* list = Log() != nullptr ? Log()->GetList() : nullptr;
        if (list == nullptr) return out;
        for (int i = 0; i < list->GetItemCount(); ++i) {
            Line line;
            for (int c = 0; c < COutstandingVListWnd::kColumnCount; ++c) line.push_back(list->GetItemText(i, c));
            out.push_back(line);
        }
        return out;
    }
    static std::vector<std::string> Column(int c) {
        std::vector<std::string> out;
        for (const Line& l : Lines()) out.push_back(l[static_cast<size_t>(c)]);
        return out;
    }
    static std::string Number(double n) {
        char text[32];
        std::snprintf(text, sizeof text, "%16.0f", n);
        return text;
    }
    static int LineOf(double n) {
        const std::vector<std::string> numbers = Column(6);
        for (size_t i = 0; i < numbers.size(); ++i)
            if (numbers[i] == Number(n)) return static_cast<int>(i);
        return -1;
    }
    // The host's messages of code to the dealer (network order).
    std::vector<testhost::Bytes> Own(int16_t code) const {
        std::vector<testhost::Bytes> out;
        for (const testhost::OrderMessage& m : host.OrderMessages())
            if (m.userId == 25 && m.Code() == code) out.push_back(m.msg);
        return out;
    }
    static std::string Expiry(int32_t seconds) {
        char date[16] = {};
        CUtility::FormatDateTime(seconds, date, nullptr);
        return date;
    }

    // The dealer's order through the order helper, confirmed by the host; its number.
    double Place(const testhost::ContractLine& c, int16_t side, const char* price, const char* quantity = "100",
                 const char* account = "CLIENT1", int16_t book = kBookRegularLot, const char* trigger = nullptr) {
        ORDER_INFO o = NewClientOrder(c);
        o.iBuySell = side;
        o.iBookType = book;
        auto put = [](auto& field, const char* text) {
            std::memset(field, 0, sizeof field);
            std::memcpy(field, text, std::min(std::strlen(text), sizeof field - 1));
        };
        put(o.cPrice, price);
        put(o.cQuantity, quantity);
        put(o.cAccountNumber, account);
        if (trigger != nullptr) put(o.cTriggerPrice, trigger);
        if (c.instrument.rfind("FUT", 0) != 0) {
            char strike[16];
            std::snprintf(strike, sizeof strike, "%.2f", c.strike / 100.0);
            put(o.cStrikePrice, strike);
            put(o.cOptionType, c.optionType.c_str());
        }
        const size_t before = Own(2073).size();
        EXPECT_EQ(COTHostHelperFO::Get()->SendOrderRequest(&o, nullptr), 1);
        EXPECT_TRUE(PumpUntil([&] { return Own(2073).size() > before; })) << [&] {
            std::string why;
            for (const std::string& f : host.OrderFaults()) why += f + "; ";
            for (const testhost::OrderMessage& m : host.OrderMessages())
                if (m.userId == 25) why += std::to_string(m.Code()) + " ";
            for (const std::string& b : BoxTexts()) why += "[" + b + "] ";
            return why;
        }();
        if (Own(2073).size() <= before) return 0;
        const double number = std::bit_cast<double>(ReadBE64(Own(2073).back().data() + 98));
        return number;
    }
    // A two-leg spread of the dealer's client on the first two futures: first leg side 1 buys.
    double PlaceSpread(int firstSide, int32_t quantity, int32_t difference, int32_t action = 0, double number = 0) {
        MULTI_LEG_ORDER o{};
        o.lSpreadKind = firstSide == 1 ? 1 : 0;
        o.Legs[0] = spreadtest::HostLeg(futures[0], firstSide, quantity, difference);
        o.Legs[1] = spreadtest::HostLeg(futures[1], firstSide == 1 ? 2 : 1, quantity, 0);
        o.cClientMark = 1;
        std::strcpy(o.cAccount, "CLISP1");
        o.lAction = action;
        o.dOrderNumber = number;
        const int16_t answer = action == 0 ? 2124 : action == 2 ? 2136 : 2130;
        const size_t before = Own(answer).size();
        EXPECT_EQ(COTHostHelperFO::Get()->SendSpreadOrder(&o), 1);
        EXPECT_TRUE(PumpUntil([&] { return Own(answer).size() > before; }));
        return Own(answer).size() > before ? std::bit_cast<double>(ReadBE64(Own(answer).back().data() + 98)) : 0;
    }
    // The host's own change (code 2040 or 2070) of the dealer's client order on the contract.
    static testhost::OrderSpec HostChange(const testhost::ContractLine& c, int16_t code, double number, int16_t side,
                                          int32_t volume, int32_t price) {
        testhost::OrderSpec s;
        s.code = code;
        s.orderNumber = number;
        s.token = c.token;
        s.side = side;
        s.volume = volume;
        s.price = price;
        s.userId = 25;
        s.brokerId = "M0001";
        s.account = "CLIENT1";
        s.proClient = 1;
        s.instrument = c.instrument;
        s.symbol = c.symbol;
        s.expiry = c.expiry;
        s.strike = c.strike;
        s.optionType = c.optionType;
        return s;
    }
    // A resting order of another member on the contract.
    void RestAgainst(const testhost::ContractLine& c, int16_t side, int32_t volume, int32_t price) {
        testhost::OrderSpec s;
        s.token = c.token;
        s.side = side;
        s.volume = volume;
        s.price = price;
        s.userId = 7;
        s.brokerId = "M0002";
        ASSERT_GT(host.PlaceOrder(s), 0);
    }
    // The log shows `count` lines once the routed messages are in.
    static bool Settles(size_t count) {
        return PumpUntil([&] { return Lines().size() == count; });
    }
    // A header click on the column, as the dealer makes it.
    static void ClickColumn(int column) {
        auto* view = qobject_cast<QTreeView*>(Log()->GetList()->GetSafeWidget());
        ASSERT_NE(view, nullptr);
        QHeaderView* header = view->header();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
        platform::PumpMessages();
    }
    std::vector<testhost::ContractLine> futures;
    std::vector<testhost::ContractLine> options;
};

}  // namespace

// The log a dealer finds after the logon: his open orders and spreads from the local database,
// newest first, each cell as the order was made, in a frame at the bottom left, half the screen
// wide. Orders placed in an earlier session are read back at the next logon's load.
TEST_F(OrderLogEndToEnd, LoadsTheDealersOpenOrdersAndSpreadsNewestFirstWithEveryCellAsMade) {
    LogOnAndLoad();
    if (HasFatalFailure()) return;
    const testhost::ContractLine& f = futures[0];
    // Each in a second of its own: the log is newest first by the orders' times.
    auto nextSecond = [] {
        const int32_t now = testhost::HostNow();
        ASSERT_TRUE(PumpUntil([&] { return testhost::HostNow() != now; }));
    };
    const double buy = Place(f, 1, "101.50", "100", "CLIBUY");
    nextSecond();
    const double stop = Place(f, 2, "98.00", "50", "CLISTP", kBookStopLoss, "99.25");
    nextSecond();
    const double spread = PlaceSpread(2, 40, 150);
    nextSecond();
    ASSERT_NE(buy, 0);
    ASSERT_NE(stop, 0);
    ASSERT_NE(spread, 0);
    double option = 0;
    if (!options.empty()) option = Place(options[0], 2, "55.00", "150", "CLIOPT");
    SignOff();
    if (HasFatalFailure()) return;
    LogOnAndLoad();
    if (HasFatalFailure()) return;

    char strike[16] = "";
    if (!options.empty()) std::snprintf(strike, sizeof strike, "%7.2f", options[0].strike / 100.0);
    std::vector<Line> expected;
    if (option != 0)
        expected.push_back({options[0].instrument, options[0].symbol, "", Expiry(options[0].expiry), strike,
                            options[0].optionType, Number(option), "S", "150", "  55.00", "CLI", "CLIOPT"});
    // The spread sells leg 1 ("BSP": leg 2 buys); its difference shows positive, both months.
    expected.push_back({f.instrument, f.symbol, futures[1].symbol, CUtility::GetSpreadMonthsText(f.expiry, futures[1].expiry),
                        "", "", Number(spread), "BSP", "40", "   1.50", "CLI", "CLISP1"});
    // The stop-loss order shows its trigger; the buy order its price, positive.
    expected.push_back({f.instrument, f.symbol, "", Expiry(f.expiry), "", "", Number(stop), "S", "50", "  99.25", "CLI", "CLISTP"});
    expected.push_back({f.instrument, f.symbol, "", Expiry(f.expiry), "", "", Number(buy), "B", "100", " 101.50", "CLI", "CLIBUY"});
    EXPECT_EQ(Lines(), expected);

    CMDIChild* frame = Log()->GetFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_EQ(frame->LayoutTitle(), "Order Log");
    // Its layout: bottom left, half the screen wide, at a size of 700 by 203.
    const LAYOUT_BLOCK& layout = frame->Layout();
    const float yf = gApp.m_fYFactor;
    EXPECT_EQ(layout.rcWindow.left, 0);
    EXPECT_EQ(layout.rcWindow.top, static_cast<int>(328.125f * yf));
    EXPECT_EQ(layout.rcWindow.right, GetSystemMetrics(SM_CXSCREEN) / 2);
    EXPECT_EQ(layout.rcWindow.bottom, static_cast<int>(517.96875f * yf));
    EXPECT_EQ(layout.nMinTrackWidth, 700);
    EXPECT_EQ(layout.nMaxTrackHeight, 203);
    RECT r{};
    frame->GetWindowRect(&r);
    EXPECT_LE(r.left, 2);
    EXPECT_GT(r.top, GetSystemMetrics(SM_CYSCREEN) / 2);
    EXPECT_EQ(Log()->GetOrderMarketLetter(buy), "N");
    EXPECT_EQ(Log()->GetOrderMarketLetter(spread), "S");
    EXPECT_EQ(Log()->GetOrderMarketLetter(12345), "E");
    EXPECT_EQ(FindOrderLogView(), static_cast<IOrderLogView*>(Log()));
}

// The log opens at the bottom left of the pinned 800 x 600 screen, over the lower rows of the
// market watch that the logon shows after it: its filters, the Filter button and the head of its
// list are in sight, not under the watch.
TEST_F(OrderLogEndToEnd, OpensBottomLeftWithItsFiltersAndListOverTheMarketWatch) {
    CMarketWatch::Register();
    LogOnAndLoad();
    CAppFactory::UnregisterClass("CMarketWatch");
    if (HasFatalFailure()) return;
    platform::PumpMessages();
    ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
    auto* watch = dynamic_cast<CMDIChildView*>(gApp.GetWindow(WT_MARKET_WATCH, 0));
    ASSERT_NE(watch, nullptr);
    CMDIChild* frame = Log()->GetFrame();
    QMdiSubWindow* sub = frame->SubWindow();
    QMdiSubWindow* watchSub = watch->GetFrame()->SubWindow();
    ASSERT_NE(sub, nullptr);
    ASSERT_NE(watchSub, nullptr);
    ASSERT_TRUE(sub->isVisible());
    ASSERT_TRUE(watchSub->isVisible());
    // Bottom left at 700 by 203, in the lower half of the frame's client area, where the watch's
    // lower rows are.
    QWidget* area = sub->mdiArea()->viewport();
    const QRect placed = sub->geometry();
    EXPECT_EQ(placed.left(), 0);
    EXPECT_EQ(placed.size(), QSize(700, 203));
    EXPECT_GT(placed.top(), area->height() / 2);
    EXPECT_LT(placed.bottom(), area->height());
    ASSERT_TRUE(placed.intersects(watchSub->geometry()));
    // What the dealer sees at each of them, and at the corners of the frame, is the order log's.
    auto shown = [&](QPoint at) {
        QWidget* w = area->childAt(at);
        return w != nullptr && (w == sub || sub->isAncestorOf(w));
    };
    std::vector<std::pair<const char*, QWidget*>> seen = {
        {"the Filter button", Log()->GetDlgItem(COutstandingVListWnd::kFilterId)->GetSafeWidget()},
        {"the list", Log()->GetList()->GetSafeWidget()}};
    for (int field = 0; field < COutstandingVListWnd::kFieldCount; ++field)
        seen.push_back({"a filter field", Log()->GetControl(field)->GetSafeWidget()});
    auto expectInSight = [&](const char* when) {
        for (const QPoint& corner : {placed.topLeft() + QPoint(3, 3), placed.topRight() + QPoint(-3, 3),
                                     placed.bottomLeft() + QPoint(3, -3), placed.bottomRight() + QPoint(-3, -3)})
            EXPECT_TRUE(shown(corner)) << when << ": the frame's corner at " << corner.x() << "," << corner.y() << " is hidden";
        for (const auto& [what, widget] : seen) {
            ASSERT_NE(widget, nullptr) << what;
            EXPECT_TRUE(shown(widget->mapTo(area, widget->rect().center()))) << when << ": " << what << " is hidden";
        }
    };
    expectInSight("after the logon");
    // No frame active (the focus went outside them), then the watch activated by the shell, as a
    // window command brings it forward.
    sub->mdiArea()->setActiveSubWindow(nullptr);
    platform::PumpMessages();
    ASSERT_EQ(sub->mdiArea()->activeSubWindow(), nullptr);
    watch->GetFrame()->ActivateFrame(SW_SHOW);
    platform::PumpMessages();
    ASSERT_EQ(sub->mdiArea()->activeSubWindow(), watchSub);
    expectInSight("after the watch was activated");
    // The dealer clicks the watch above the log: the watch is activated, and the log stays over it.
    const QPoint onWatch(watchSub->geometry().center().x(), watchSub->geometry().top() + 60);
    ASSERT_FALSE(placed.contains(onWatch));
    QWidget* target = area->childAt(onWatch);
    ASSERT_TRUE(target != nullptr && watchSub->isAncestorOf(target));
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(area, onWatch));
    platform::PumpMessages();
    ASSERT_EQ(sub->mdiArea()->activeSubWindow(), watchSub);
    expectInSight("after a click on the watch");
}

namespace {

// A line reduced to what the host's messages change: number, side, quantity, price.
struct Shown {
    std::string number, side, quantity, price;
    bool operator==(const Shown&) const = default;
};
void PrintTo(const Shown& s, std::ostream* os) { *os << "{" << s.number << " " << s.side << " " << s.quantity << " " << s.price << "}"; }

}  // namespace

// Each order message of the host, live, as one table of steps: what the dealer sees after it.
TEST_F(OrderLogEndToEnd, TheHostsOrderMessagesAddRewriteAndRemoveLines) {
    LogOnAndLoad();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Lines().empty());
    const testhost::ContractLine& f = futures[0];
    auto shown = [] {
        std::vector<Shown> out;
        for (const Line& l : Lines()) out.push_back({l[6], l[7], l[8], l[9]});
        return out;
    };
    auto numberText = [](double n) { return Number(n); };
    // A message the host sends as it is (header and body in network order).
    auto crafted = [&](int16_t code, int16_t length, const std::function<void(testhost::Bytes&)>& fill) {
        testhost::Bytes m = testhost::BuildHostMessage(code, length);
        WriteBE32(m.data() + 4, static_cast<uint32_t>(testhost::HostNow()));
        fill(m);
        return host.SendHostMessage(m);
    };
    auto putDouble = [](testhost::Bytes& m, size_t at, double v) {
        const uint64_t bits = std::bit_cast<uint64_t>(v);
        for (int i = 0; i < 8; ++i) m[at + static_cast<size_t>(i)] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    };
    auto hostSpec = [&](int16_t code, double number, int16_t side, int32_t volume, int32_t price) {
        return HostChange(f, code, number, side, volume, price);
    };

    // A new order's 2073 adds a line at the top; its 2074 rewrites it.
    const double a = Place(f, 1, "100.00");
    ASSERT_TRUE(Settles(1));
    const double b = Place(f, 2, "102.00", "50");
    ASSERT_TRUE(Settles(2));
    EXPECT_EQ(shown(), (std::vector<Shown>{{numberText(b), "S", "50", " 102.00"}, {numberText(a), "B", "100", " 100.00"}}));
    ASSERT_EQ(host.PlaceOrder(hostSpec(2040, b, 2, 150, 10300)), b);
    ASSERT_TRUE(PumpUntil([&] { return !Lines().empty() && Lines()[0][8] == "150"; }));
    EXPECT_EQ(shown(), (std::vector<Shown>{{numberText(b), "S", "150", " 103.00"}, {numberText(a), "B", "100", " 100.00"}}));

    // 2075 removes a line; the host's kept confirmation heard again (a replay) does not bring it
    // back: the log follows the order's rows, which stay cancelled.
    ASSERT_EQ(host.PlaceOrder(hostSpec(2070, a, 1, 100, 10000)), a);
    ASSERT_TRUE(Settles(1));
    ASSERT_TRUE(host.SendConfirmationAgain(a, 30));
    // A marker that the replay went before it: b's price update.
    ASSERT_TRUE(host.SendPriceUpdate(b, 10350, false));
    ASSERT_TRUE(PumpUntil([&] { return LineOf(b) >= 0 && Lines()[static_cast<size_t>(LineOf(b))][9] == " 103.50"; }));
    EXPECT_EQ(shown(), (std::vector<Shown>{{numberText(b), "S", "150", " 103.50"}}));
    EXPECT_EQ(LineOf(a), -1);

    // 9002 removes a line.
    ASSERT_TRUE(host.CancelBySystem(b, 16388));
    ASSERT_TRUE(Settles(0));
    EXPECT_EQ(LineOf(b), -1);

    // A trade leaving 50 shows 50; one leaving 0 removes the line.
    const double c = Place(f, 1, "99.00", "100", "CLITRD");
    ASSERT_TRUE(Settles(1));
    RestAgainst(f, 2, 50, 9900);
    ASSERT_TRUE(PumpUntil([&] { return LineOf(c) >= 0 && Lines()[static_cast<size_t>(LineOf(c))][8] == "50"; }));
    RestAgainst(f, 2, 50, 9900);
    ASSERT_TRUE(Settles(0));
    EXPECT_EQ(LineOf(c), -1);

    // 2012 changes the price, positive whatever the update's sign bit; 2212 with 0x08 at 91
    // changes the price and removes the line, without it only changes the price.
    const double d = Place(f, 1, "97.00", "50");
    const double e = Place(f, 1, "96.00", "50");
    ASSERT_TRUE(Settles(2));
    ASSERT_TRUE(host.SendPriceUpdate(d, 9850, true));
    ASSERT_TRUE(PumpUntil([&] { return LineOf(d) >= 0 && Lines()[static_cast<size_t>(LineOf(d))][9] == "  98.50"; }));
    auto stopNotice = [&](double number, int32_t price, bool gone) {
        return crafted(2212, 296, [&](testhost::Bytes& m) {
            putDouble(m, 40, number);
            WriteBE32(m.data() + 86, static_cast<uint32_t>(price));
            if (gone) m[91] = 0x08;
            std::memcpy(m.data() + 142, f.symbol.data(), std::min<size_t>(f.symbol.size(), 10));
        });
    };
    ASSERT_TRUE(stopNotice(e, 9550, false));
    ASSERT_TRUE(PumpUntil([&] { return LineOf(e) >= 0 && Lines()[static_cast<size_t>(LineOf(e))][9] == "  95.50"; }));
    ASSERT_TRUE(stopNotice(d, 9700, true));
    ASSERT_TRUE(Settles(1));
    EXPECT_EQ(LineOf(d), -1);

    // The auction book is not the log's: a 2073 of book 7 and a 2222 marked '7' change nothing.
    const std::vector<Line> before = Lines();
    ASSERT_TRUE(crafted(2073, 316, [&](testhost::Bytes& m) {
        putDouble(m, 98, 4242424242.0);
        WriteBE16(m.data() + 116, 7);
        WriteBE32(m.data() + 128, 5);
    }));
    ASSERT_TRUE(crafted(2222, 296, [&](testhost::Bytes& m) {
        putDouble(m, 40, e);
        WriteBE32(m.data() + 78, 0);
        m[166] = '7';
    }));
    // A marker that the two went before it: a price update of the order still shown.
    ASSERT_TRUE(stopNotice(e, 9500, false));
    ASSERT_TRUE(PumpUntil([&] { return LineOf(e) >= 0 && Lines()[static_cast<size_t>(LineOf(e))][9] == "  95.00"; }));
    std::vector<Line> expected = before;
    expected[static_cast<size_t>(LineOf(e))][9] = "  95.00";
    EXPECT_EQ(Lines(), expected);

    // Spread lines: 2124 adds, 2136 rewrites, 2130 and 9004 remove.
    const double s = PlaceSpread(1, 10, 200);
    ASSERT_TRUE(Settles(2));
    EXPECT_EQ(shown()[0], (Shown{numberText(s), "SSP", "10", "   2.00"}));
    ASSERT_EQ(PlaceSpread(1, 10, 300, 2, s), s);
    ASSERT_TRUE(PumpUntil([&] { return !Lines().empty() && Lines()[0][9] == "   3.00"; }));
    ASSERT_EQ(PlaceSpread(1, 10, 300, 1, s), s);
    ASSERT_TRUE(Settles(1));
    const double s2 = PlaceSpread(2, 5, 100);
    ASSERT_TRUE(Settles(2));
    ASSERT_TRUE(host.CancelSpreadBySystem(s2, 16388));
    ASSERT_TRUE(Settles(1));
    EXPECT_EQ(LineOf(s2), -1);
    EXPECT_EQ(Log()->GetOrderMarketLetter(s2), "S");  // the model keeps it

    // The outage cancels every order the local rows hold open: their lines leave, and the
    // cancelled order's line does not come back.
    const double s3 = PlaceSpread(1, 5, 100);
    ASSERT_NE(s3, 0);
    ASSERT_TRUE(Settles(2));
    ASSERT_TRUE(host.SendOutage(1));
    ASSERT_TRUE(Settles(0));
    EXPECT_EQ(LineOf(a), -1);
}

// The fault: a confirmation that arrives while the message download runs was neither in the
// load (the rows were read before it was stored) nor taken live (the log had not loaded). Held
// back by the host, the download's end comes after the confirmation; the order is listed.
TEST_F(OrderLogEndToEnd, AnOrderConfirmedWhileTheDownloadRunsIsListedAfterTheLoad) {
    host.HoldDownloads(testhost::DownloadHold::End);
    LogOn();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(PumpUntil([&] { return host.HeldDownloads() == 1; }));
    ASSERT_NE(Log(), nullptr);
    EXPECT_FALSE(Log()->IsLoaded());
    const double early = Place(futures[0], 1, "100.00", "50", "CLIEARLY");
    ASSERT_NE(early, 0);
    // The confirmation has reached the log's thread before the download ends.
    platform::PumpMessages();
    ASSERT_EQ(host.ReleaseDownloads(), 1);
    ASSERT_TRUE(PumpUntil([] { return Log()->IsLoaded(); }));
    ASSERT_TRUE(PumpUntil([&] { return LineOf(early) == 0; }));
    EXPECT_EQ(Lines()[0][8], "50");
    EXPECT_EQ(Lines().size(), 1u);
}

// The export: the shown lines byte for byte, CR LF, without removed rows; a formula-like account
// gets its apostrophe. Nothing to export and a file that cannot be opened are told.
TEST_F(OrderLogEndToEnd, ExportsTheShownLinesAsCsv) {
    LogOnAndLoad();
    if (HasFatalFailure()) return;
    const std::filesystem::path file = home.path() / "orderlog.csv";
    std::string asked;
    platform::SetFileDialogHook([&](const platform::FileDialogRequest& r) {
        asked = r.fileName + "|" + r.defExt + "|" + r.filter;
        return platform::FileDialogAnswer{true, file.string(), 1};
    });
    EXPECT_EQ(Log()->Export(), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"No data to export"});
    EXPECT_EQ(asked, "OrderLogExport|.csv|Comma Separated Value Files (*.csv)|*.csv||");

    const testhost::ContractLine& f = futures[0];
    const double kept = Place(f, 2, "101.00", "50", "=CLI9");
    const double gone = Place(f, 1, "99.00", "100", "CLIGO");
    ASSERT_TRUE(Settles(2));
    ASSERT_TRUE(host.CancelBySystem(gone, 16388));
    ASSERT_TRUE(Settles(1));
    platform::ClearMessageBoxRecords();
    EXPECT_EQ(Log()->Export(), 1);
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string expected = "Instrument,Symbol1,Symbol2,Expiry,Strike Price,Option Type,Order No,B/S,Quantity,Price,Pro/Cli,Account\r\n" +
                                 f.instrument + "," + f.symbol + ",," + Expiry(f.expiry) + ",,," + Number(kept) +
                                 ",S,50, 101.00,CLI,'=CLI9\r\n";
    EXPECT_EQ(bytes, expected);
    EXPECT_TRUE(BoxTexts().empty());

    // A file that cannot be opened for writing.
    platform::SetFileDialogHook([&](const platform::FileDialogRequest&) {
        return platform::FileDialogAnswer{true, (home.path() / "no such folder" / "x.csv").string(), 1};
    });
    EXPECT_EQ(Log()->Export(), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{COutstandingVListWnd::kFileOpen});
}

// The column sorts: directions shared by the run and by groups of columns, and an expiry sort
// that keeps a strict order with spread lines (two months, not a date) among the dates.
TEST_F(OrderLogEndToEnd, ColumnClicksSortByTheColumnsWithSharedDirections) {
    LogOnAndLoad();
    if (HasFatalFailure()) return;
    const double n1 = Place(futures[0], 1, "100.00", "150");
    const double n2 = Place(futures[1], 2, "101.00", "50");
    const double sp = PlaceSpread(1, 5, 100);
    const double n3 = Place(futures[0], 2, "102.00", "100");
    ASSERT_TRUE(Settles(4));
    std::vector<std::string> ascending = {Number(n1), Number(n2), Number(sp), Number(n3)};
    std::sort(ascending.begin(), ascending.end());  // sixteen digits each: as text, as numbers
    const std::vector<std::string> descending(ascending.rbegin(), ascending.rend());

    ClickColumn(6);  // Order No: ascending, then descending
    EXPECT_EQ(Column(6), ascending);
    ClickColumn(6);
    EXPECT_EQ(Column(6), descending);

    ClickColumn(8);  // Quantity: a number, ascending first
    EXPECT_EQ(Column(8), (std::vector<std::string>{"5", "50", "100", "150"}));

    ClickColumn(0);  // Instrument: a text, descending first; Option Type then ascends (one group)
    std::vector<std::string> instruments = Column(0);
    EXPECT_TRUE(std::is_sorted(instruments.rbegin(), instruments.rend()));
    ClickColumn(5);
    std::vector<std::string> types = Column(5);
    EXPECT_TRUE(std::is_sorted(types.begin(), types.end()));

    // Symbol1 orders equal symbols by Symbol2; Symbol2 sorts the same way and reverses both.
    ClickColumn(1);
    std::vector<std::pair<std::string, std::string>> symbols;
    for (const Line& l : Lines()) symbols.emplace_back(l[1], l[2]);
    EXPECT_TRUE(std::is_sorted(symbols.rbegin(), symbols.rend()));
    ClickColumn(2);
    symbols.clear();
    for (const Line& l : Lines()) symbols.emplace_back(l[1], l[2]);
    EXPECT_TRUE(std::is_sorted(symbols.begin(), symbols.end()));

    // Expiry: the spread's months before the dates, then the dates in time; reversed next.
    ClickColumn(3);
    const std::vector<std::string> byExpiry = Column(3);
    ASSERT_EQ(byExpiry.size(), 4u);
    EXPECT_EQ(byExpiry[0], CUtility::GetSpreadMonthsText(futures[0].expiry, futures[1].expiry));
    std::vector<int32_t> times;
    for (size_t i = 1; i < byExpiry.size(); ++i) times.push_back(CUtility::ExpiryTextToSeconds(byExpiry[i].c_str()));
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    ClickColumn(3);
    EXPECT_EQ(Column(3), std::vector<std::string>(byExpiry.rbegin(), byExpiry.rend()));
}

// A modification rewrites its own line: the others keep their values and places. After a column
// sort, the next modification lists the lines newest first again; a line the filters hide stays
// hidden when modified, and one they show stays shown.
TEST_F(OrderLogEndToEnd, AModificationRewritesItsLineInItsPlace) {
    LogOnAndLoad();
    if (HasFatalFailure()) return;
    const testhost::ContractLine& f = futures[0];
    const double a = Place(f, 1, "100.00", "100");
    const double b = Place(f, 2, "102.00", "50");
    const double c = Place(f, 1, "98.00", "150");
    ASSERT_TRUE(Settles(3));
    const std::vector<Line> placed = Lines();
    ASSERT_EQ(Column(6), (std::vector<std::string>{Number(c), Number(b), Number(a)}));
    // The host's modification of the dealer's order.
    auto send = [&](double number, int16_t side, int32_t volume, int32_t price) {
        return host.PlaceOrder(HostChange(f, 2040, number, side, volume, price)) == number;
    };
    // ... and true once its line shows the new quantity.
    auto modify = [&](double number, int16_t side, int32_t volume, int32_t price) {
        return send(number, side, volume, price) && PumpUntil([&] {
            const int line = LineOf(number);
            return line >= 0 && Lines()[static_cast<size_t>(line)][8] == std::to_string(volume);
        });
    };

    ASSERT_TRUE(modify(b, 2, 150, 10300));
    std::vector<Line> expected = placed;
    expected[1][8] = "150";
    expected[1][9] = " 103.00";
    EXPECT_EQ(Lines(), expected);
    ASSERT_TRUE(modify(c, 1, 200, 9850));
    expected[0][8] = "200";
    expected[0][9] = "  98.50";
    EXPECT_EQ(Lines(), expected);

    ClickColumn(8);  // Quantity, ascending: a, b, c
    ASSERT_EQ(Column(6), (std::vector<std::string>{Number(a), Number(b), Number(c)}));
    ASSERT_TRUE(modify(a, 1, 250, 10050));
    expected[2][8] = "250";
    expected[2][9] = " 100.50";
    EXPECT_EQ(Lines(), expected);

    // Sells only: c's modification leaves it hidden; b's, which the host sends after it,
    // rewrites b's line. Every side again: c shows its new values in its place.
    COutstandingVListWnd* log = Log();
    auto filterSide = [&](const char* side) {
        ASSERT_TRUE(log->SelectEditItem(COutstandingVListWnd::FLD_BOOKSIDE, side, 0, 0));
        QTest::mouseClick(dynamic_cast<CWidgetWnd*>(log->GetDlgItem(COutstandingVListWnd::kFilterId))->GetSafeWidget(),
                          Qt::LeftButton);
        platform::PumpMessages();
    };
    filterSide("S");
    ASSERT_EQ(Lines(), std::vector<Line>{expected[1]});
    ASSERT_TRUE(send(c, 1, 300, 9800));
    ASSERT_TRUE(modify(b, 2, 100, 10250));
    expected[1][8] = "100";
    expected[1][9] = " 102.50";
    EXPECT_EQ(Lines(), std::vector<Line>{expected[1]});
    filterSide("ALL");
    expected[0][8] = "300";
    expected[0][9] = "  98.00";
    EXPECT_EQ(Lines(), expected);
}

// The filters as a table over one set of lines; a confirmation that fails them enters the model
// and shows at the next "Filter" that lets it through.
TEST_F(OrderLogEndToEnd, TheFiltersKeepTheLinesThatPassEveryField) {
    LogOnAndLoad();
    if (HasFatalFailure()) return;
    const testhost::ContractLine& f0 = futures[0];
    // A future of another symbol, so that the symbol filter tells them apart.
    const testhost::ContractLine* other = &futures[1];
    for (const testhost::ContractLine& c : futures)
        if (c.symbol != f0.symbol) other = &c;
    const testhost::ContractLine& f1 = *other;
    const double buy = Place(f0, 1, "100.00", "50", "CLIA");
    const double sell = Place(f1, 2, "101.00", "50", "CLIB");
    const double spread = PlaceSpread(1, 5, 100);
    double option = 0;
    if (!options.empty()) option = Place(options[0], 2, "55.00", "50", "CLIC");
    ASSERT_TRUE(Settles(option != 0 ? 4u : 3u));
    COutstandingVListWnd* log = Log();
    auto set = [&](int field, const std::string& text) {
        if (field == COutstandingVListWnd::FLD_INSTRUMENT || field == COutstandingVListWnd::FLD_OPTTYPE ||
            field == COutstandingVListWnd::FLD_PROCLI || field == COutstandingVListWnd::FLD_BOOKSIDE)
            ASSERT_TRUE(log->SelectEditItem(field, text, 0, 0)) << text;
        else
            log->GetControl(field)->SetWindowText(text);
    };
    auto reset = [&] {
        for (int f : {COutstandingVListWnd::FLD_INSTRUMENT, COutstandingVListWnd::FLD_OPTTYPE, COutstandingVListWnd::FLD_PROCLI,
                      COutstandingVListWnd::FLD_BOOKSIDE})
            if (!(f == COutstandingVListWnd::FLD_INSTRUMENT && log->GetControl(f)->GetWindowTextString().empty()))
                set(f, "ALL");
        set(COutstandingVListWnd::FLD_SYMBOL, "SYMBOL");
        set(COutstandingVListWnd::FLD_EXPIRY, "DDMMMYYYY");
        set(COutstandingVListWnd::FLD_STRIKE, "STRIKE");
        set(COutstandingVListWnd::FLD_ACCOUNT, "ACCOUNT");
    };
    auto filter = [&] {
        CWnd* button = log->GetDlgItem(COutstandingVListWnd::kFilterId);
        ASSERT_NE(button, nullptr);
        auto* widget = dynamic_cast<CWidgetWnd*>(button)->GetSafeWidget();
        QTest::mouseClick(widget, Qt::LeftButton);
        platform::PumpMessages();
    };
    auto numbers = [&] {
        std::vector<std::string> out = Column(6);
        std::sort(out.begin(), out.end());
        return out;
    };
    auto sorted = [](std::vector<double> ns) {
        std::vector<std::string> out;
        for (double n : ns) out.push_back(Number(n));
        std::sort(out.begin(), out.end());
        return out;
    };
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> fields;
        std::vector<double> shown;
    };
    std::vector<Case> cases = {
        {"symbol", {{COutstandingVListWnd::FLD_SYMBOL, f1.symbol}}, {sell}},
        {"expiry", {{COutstandingVListWnd::FLD_EXPIRY, Expiry(f0.expiry)}}, {buy}},
        {"symbol of the first", {{COutstandingVListWnd::FLD_SYMBOL, f0.symbol}}, {buy, spread}},
        {"account under CLI", {{COutstandingVListWnd::FLD_PROCLI, "CLI"}, {COutstandingVListWnd::FLD_ACCOUNT, "CLIA"}}, {buy}},
        {"side RL", {{COutstandingVListWnd::FLD_BOOKSIDE, "RL"}}, {buy, sell}},
        {"side B", {{COutstandingVListWnd::FLD_BOOKSIDE, "B"}}, {buy}},
        {"side S", {{COutstandingVListWnd::FLD_BOOKSIDE, "S"}}, {sell}},
        {"spreads", {{COutstandingVListWnd::FLD_BOOKSIDE, "SPD"}}, {spread}},
        {"SSP", {{COutstandingVListWnd::FLD_BOOKSIDE, "SSP"}}, {spread}},
        {"BSP", {{COutstandingVListWnd::FLD_BOOKSIDE, "BSP"}}, {}},
        {"instrument", {{COutstandingVListWnd::FLD_INSTRUMENT, f0.instrument}}, {buy, sell, spread}},
    };
    if (option != 0) {
        for (Case& c : cases)
            if (std::string(c.name) == "side S" || std::string(c.name) == "side RL" ||
                (std::string(c.name) == "expiry" && options[0].expiry == f0.expiry) ||
                (std::string(c.name) == "symbol of the first" && options[0].symbol == f0.symbol) ||
                (std::string(c.name) == "symbol" && options[0].symbol == f1.symbol))
                c.shown.push_back(option);
        char strike[16];
        std::snprintf(strike, sizeof strike, "%d", options[0].strike / 100);
        cases.push_back({"option type", {{COutstandingVListWnd::FLD_OPTTYPE, options[0].optionType}}, {option}});
        // Typed as a whole number with the symbol set: matched as the rows print it.
        cases.push_back({"strike with symbol",
                         {{COutstandingVListWnd::FLD_SYMBOL, options[0].symbol}, {COutstandingVListWnd::FLD_STRIKE, strike}},
                         {option}});
        // Without the symbol the typed text must equal the row's text, blanks and all.
        cases.push_back({"strike without symbol", {{COutstandingVListWnd::FLD_STRIKE, strike}}, {}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        for (const auto& [field, text] : c.fields) set(field, text);
        filter();
        EXPECT_EQ(numbers(), sorted(c.shown)) << [&] {
            std::string t;
            for (int f = 0; f < COutstandingVListWnd::kFieldCount; ++f) t += "[" + log->GetControl(f)->GetWindowTextString() + "]";
            return t;
        }();
    }

    // A confirmation that fails the filters enters the model, not the list; a wider filter shows it.
    reset();
    set(COutstandingVListWnd::FLD_BOOKSIDE, "S");
    filter();
    const size_t shownBefore = Lines().size();
    const double later = Place(f0, 1, "99.00", "50", "CLID");
    ASSERT_TRUE(PumpUntil([&] { return Log()->GetOrderMarketLetter(later) == "N"; }));
    EXPECT_EQ(Lines().size(), shownBefore);
    reset();
    filter();
    EXPECT_GE(LineOf(later), 0);
}

// The expiry field completes the dealer's typing from the day's expiry dates that the logon's
// download brought, the nearest first.
TEST_F(OrderLogEndToEnd, TheExpiryFieldCompletesTypedTextFromTheDaysExpiryDates) {
    LogOnAndLoad();
    if (HasFatalFailure()) return;
    ASSERT_FALSE(gApp.m_ExpiryDates.empty());
    CWidgetWnd* expiry = Log()->GetControl(COutstandingVListWnd::FLD_EXPIRY);
    expiry->SetFocus();
    dealerkeys::ActivateAsTheWindowManagerWould(main->MainWindow());
    ASSERT_TRUE(PumpUntil([&] { return dealerkeys::KeyboardWidget() == expiry->GetSafeWidget(); }))
        << dealerkeys::Describe(dealerkeys::KeyboardWidget());
    std::vector<int32_t> dates = gApp.m_ExpiryDates;
    std::sort(dates.begin(), dates.end());
    const std::string last = Expiry(dates.back());
    for (const std::string& typed : {last.substr(0, 2), last.substr(0, 5)}) {
        expiry->SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(-1));
        for (const char c : typed) ASSERT_TRUE(Press(main->MainWindow(), static_cast<Qt::Key>(QChar(c).toUpper().unicode())));
        platform::PumpMessages();
        std::string nearest;
        for (const int32_t d : dates)
            if (nearest.empty() && Expiry(d).rfind(typed, 0) == 0) nearest = Expiry(d);
        EXPECT_EQ(expiry->GetWindowTextString(), nearest) << typed;
    }
}

// Choosing "CLI" enables the account; "PRO" and "ALL" set it back to its prompt and disable it.
TEST_F(OrderLogEndToEnd, ProClientChoiceEnablesTheAccountField) {
    LogOnAndLoad();
    if (HasFatalFailure()) return;
    COutstandingVListWnd* log = Log();
    CWidgetWnd* procli = log->GetControl(COutstandingVListWnd::FLD_PROCLI);
    CWidgetWnd* account = log->GetControl(COutstandingVListWnd::FLD_ACCOUNT);
    EXPECT_FALSE(account->IsWindowEnabled());
    EXPECT_EQ(account->GetWindowTextString(), "ACCOUNT");
    procli->SetFocus();
    dealerkeys::ActivateAsTheWindowManagerWould(main->MainWindow());
    ASSERT_TRUE(PumpUntil([&] { return dealerkeys::KeyboardWidget() == procli->GetSafeWidget(); }))
        << dealerkeys::Describe(dealerkeys::KeyboardWidget());
    std::map<std::string, bool> seen;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Press(main->MainWindow(), Qt::Key_Down));
        platform::PumpMessages();
        const std::string text = procli->GetWindowTextString();
        seen[text] = account->IsWindowEnabled() != 0;
        if (text != "CLI") {
            EXPECT_EQ(account->GetWindowTextString(), "ACCOUNT") << text;
        }
    }
    EXPECT_EQ(seen, (std::map<std::string, bool>{{"ALL", false}, {"CLI", true}, {"PRO", false}}));
}
