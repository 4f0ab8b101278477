// The order log's actions in the running terminal: its right-click menu and the application's
// order keys reach the order window and the order-status windows through the initiator, and an
// open order window follows the log's selection and takes its Enter and Escape.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QTest>
#include <QTreeView>

#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/wire.h"
#include "orders/order.h"
#include "orderstatus/orderstatuswin.h"
#include "outstanding/outstandingvlistwnd.h"
#include "platform/controls.h"
#include "platform/menu.h"
#include "tests/common/dealer_keys.h"
#include "tests/orderentry/live_order.h"
#include "tests/orders/spread_leg.h"
#include "testhost/hostmarket.h"
#include "testhost/orderbook.h"

namespace oetest {
namespace {

// The spread order status window (type 41) until it is built: it keeps the requests the initiator
// posts it (WM_OPEN_WINDOW with the request in a pool node).
class CSpreadStatusStandIn : public CMDIChildView {
public:
    CSpreadStatusStandIn() : CMDIChildView(WT_SPREAD_ORDER_STATUS) {}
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
    static std::vector<ORDER_ACTION_REQUEST>& Requests() {
        static std::vector<ORDER_ACTION_REQUEST> requests;
        return requests;
    }
};

class OrderLogActions : public LiveOrderEntry<OrderEntryFixture> {
protected:
    void SetUp() override {
        COutstandingVListWnd::Register();
        CSpreadStatusStandIn::Requests().clear();
        COrderStatusWin::Register();
        CAppFactory::RegisterViewClass("CSpdOrderStatusWin",
                                       [] { return static_cast<CMDIChildView*>(new CSpreadStatusStandIn()); });
        LiveOrderEntry<OrderEntryFixture>::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(PumpUntil([] { return Log() != nullptr && Log()->IsLoaded(); }));
    }
    void TearDown() override {
        platform::SetPopupMenuHook({});
        LiveOrderEntry<OrderEntryFixture>::TearDown();
        for (const char* name : {"COutstandingVListWnd", "COrderStatusWin", "CSpdOrderStatusWin"}) CAppFactory::UnregisterClass(name);
    }
    static COutstandingVListWnd* Log() {
        return dynamic_cast<COutstandingVListWnd*>(gApp.GetWindow(WT_OUTSTANDING_ORDERS_LIST, 0));
    }
    static std::vector<std::string> Numbers() {
        std::vector<std::string> out;
        CListCtrl* list = Log()->GetList();
        for (int i = 0; i < list->GetItemCount(); ++i) out.push_back(list->GetItemText(i, 6));
        return out;
    }
    static int LineOf(double n) {
        char text[32];
        std::snprintf(text, sizeof text, "%16.0f", n);
        const std::vector<std::string> numbers = Numbers();
        for (size_t i = 0; i < numbers.size(); ++i)
            if (numbers[i] == text) return static_cast<int>(i);
        return -1;
    }
    static std::string Text(double n) {
        char t[32];
        std::snprintf(t, sizeof t, "%.0f", n);
        return t;
    }
    // The host's own futures of the dealer's logon market.
    std::vector<testhost::ContractLine> Futures() const {
        int32_t today = 0;
        CUtility::GetTodaySeconds(&today);
        testhost::MarketSpec spec;
        spec.orderEntryContracts = true;
        spec.firstExpiry = today + 60 * 86400;
        std::vector<testhost::ContractLine> out;
        for (const testhost::ContractLine& c : testhost::BuildHostMarket(spec).contracts)
            if (c.instrument.rfind("FUT", 0) == 0) out.push_back(c);
        return out;
    }
    // An order of the dealer's entered at the host (as from another of his terminals); its number.
    double HostOrder(const testhost::ContractLine& c, int16_t side, int32_t price) {
        testhost::OrderSpec s;
        s.token = c.token;
        s.side = side;
        s.volume = c.regularLot > 0 ? c.regularLot : 50;
        s.price = price;
        s.userId = 25;
        s.brokerId = "M0001";
        s.account = "CLIACT";
        const double n = host.PlaceOrder(s);
        EXPECT_GT(n, 0);
        EXPECT_TRUE(PumpUntil([&] { return LineOf(n) >= 0; }));
        return n;
    }
    double Spread(const std::vector<testhost::ContractLine>& futures) {
        MULTI_LEG_ORDER o{};
        o.lSpreadKind = 1;
        const int32_t lot = futures[0].regularLot > 0 ? futures[0].regularLot : 50;
        o.Legs[0] = spreadtest::HostLeg(futures[0], 1, lot, 100);
        o.Legs[1] = spreadtest::HostLeg(futures[1], 2, lot, 0);
        o.cClientMark = 1;
        std::strcpy(o.cAccount, "CLISP1");
        const size_t before = Confirmations(2124).size();
        EXPECT_EQ(COTHostHelperFO::Get()->SendSpreadOrder(&o), 1);
        EXPECT_TRUE(PumpUntil([&] { return Confirmations(2124).size() > before; }));
        if (Confirmations(2124).size() <= before) return 0;
        const double n = std::bit_cast<double>(ReadBE64(Confirmations(2124).back().data() + 98));
        EXPECT_TRUE(PumpUntil([&] { return LineOf(n) >= 0; }));
        return n;
    }
    std::vector<testhost::Bytes> Confirmations(int16_t code) const {
        std::vector<testhost::Bytes> out;
        for (const testhost::OrderMessage& m : host.OrderMessages())
            if (m.userId == 25 && m.Code() == code) out.push_back(m.msg);
        return out;
    }
    static void ClickLine(int line, Qt::MouseButton button = Qt::LeftButton) {
        auto* view = qobject_cast<QTreeView*>(Log()->GetList()->GetSafeWidget());
        ASSERT_NE(view, nullptr);
        const QRect r = view->visualRect(view->model()->index(line, 0));
        QTest::mouseClick(view->viewport(), button, Qt::NoModifier, r.center());
        platform::PumpMessages();
    }
    static std::string OrderNumberShown() { return Order()->GetControl(FLD_ORDERNO)->GetWindowTextString(); }
    // A key pressed in the log, where the dealer's keyboard is.
    void PressInLog(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Log()->GetList()->SetFocus();
        dealerkeys::ActivateAsTheWindowManagerWould(main->MainWindow());
        ASSERT_TRUE(PumpUntil([] { return dealerkeys::KeyboardWidget() == Log()->GetList()->GetSafeWidget(); }));
        ASSERT_TRUE(dealerkeys::Press(main->MainWindow(), key, modifiers));
        platform::PumpMessages();
    }
};

}  // namespace

// A host's sixteen-digit order number shows whole in its column, not as "1000000000009...". The
// list's cells take a few pixels of margin on each side.
TEST_F(OrderLogActions, AnOrderNumberShowsWholeInItsColumn) {
    const std::vector<testhost::ContractLine> futures = Futures();
    ASSERT_FALSE(futures.empty());
    const double a = HostOrder(futures[0], 1, futures[0].basePrice > 0 ? futures[0].basePrice : 10000);
    ASSERT_TRUE(PumpUntil([&] { return LineOf(a) >= 0; }));
    CListCtrl* list = Log()->GetList();
    const std::string text = list->GetItemText(LineOf(a), 6);
    const int width = QFontMetrics(list->GetSafeWidget()->font()).horizontalAdvance(QString::fromStdString(text));
    EXPECT_LE(width + 8, list->GetColumnWidth(6)) << text;
}

TEST_F(OrderLogActions, TheMenuAndTheOrderKeysActOnTheSelectedOrder) {
    const std::vector<testhost::ContractLine> futures = Futures();
    ASSERT_GE(futures.size(), 2u);
    const double a = HostOrder(futures[0], 1, futures[0].basePrice > 0 ? futures[0].basePrice : 10000);
    const double b = HostOrder(futures[0], 2, (futures[0].basePrice > 0 ? futures[0].basePrice : 10000) + 100);
    const double sp = Spread(futures);
    ASSERT_NE(sp, 0);
    UINT choice = 0;
    std::vector<std::vector<std::string>> menus;
    platform::SetPopupMenuHook([&](const platform::PopupMenuRequest& r) {
        std::vector<std::string> items;
        for (const auto& i : r.items) items.push_back(i.text);
        menus.push_back(items);
        return choice;
    });

    // The menu: modification of the selected line opens the order window on its number.
    ClickLine(LineOf(b));
    choice = COutstandingVListWnd::kMenuModify;
    ClickLine(LineOf(b), Qt::RightButton);
    ASSERT_TRUE(PumpUntil([&] { return OrderShown() && OrderNumberShown() == Text(b); })) << OrderNumberShown();
    EXPECT_EQ(Order()->GetRequest()->nAction, kActionOrderModify);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0], (std::vector<std::string>{"Order Cancellation", "", "Order Modification", "", "Order Status", "", "Export"}));

    // With the order window open, a new selection sends its number; Escape goes to it.
    ClickLine(LineOf(a));
    ASSERT_TRUE(PumpUntil([&] { return OrderNumberShown() == Text(a); })) << OrderNumberShown();
    PressInLog(Qt::Key_Escape);
    ASSERT_TRUE(PumpUntil([] { return !OrderShown(); }));

    // Status of a spread line opens the spread status window (type 41).
    ClickLine(LineOf(sp));
    choice = COutstandingVListWnd::kMenuStatus;
    ClickLine(LineOf(sp), Qt::RightButton);
    ASSERT_TRUE(PumpUntil([] { return !CSpreadStatusStandIn::Requests().empty(); }));
    EXPECT_EQ(CSpreadStatusStandIn::Requests().back().nAction, kActionSpreadOrderStatus);
    EXPECT_EQ(CSpreadStatusStandIn::Requests().back().dOrderNumber, sp);

    // The order keys through the application: the status key on a spread line sends 0, the
    // spread status key its number.
    PressInLog(Qt::Key_F12, Qt::ShiftModifier);
    auto status = [] { return dynamic_cast<COrderStatusWin*>(gApp.GetWindow(WT_ORDER_STATUS, 0)); };
    ASSERT_TRUE(PumpUntil([&] { return status() != nullptr && status()->GetFrame()->IsWindowVisible(); }));
    EXPECT_EQ(status()->GetControl(kOstNumberEdit)->GetWindowTextString(), "") << "no number, none remembered";
    dealerkeys::Press(status()->GetFrame()->GetSafeWidget(), Qt::Key_Escape, Qt::NoModifier);
    ASSERT_TRUE(PumpUntil([&] { return !status()->GetFrame()->IsWindowVisible(); }));
    CSpreadStatusStandIn::Requests().clear();
    PressInLog(Qt::Key_F8, Qt::ControlModifier);
    ASSERT_TRUE(PumpUntil([] { return !CSpreadStatusStandIn::Requests().empty(); }));
    EXPECT_EQ(CSpreadStatusStandIn::Requests().back().nAction, kActionSpreadOrderStatus);
    EXPECT_EQ(CSpreadStatusStandIn::Requests().back().dOrderNumber, sp);

    // The fault: the selection stays on its order when a line above it leaves, and the order keys
    // act on that order, not on the one that moved into its place (nor on the first line).
    ClickLine(LineOf(a));
    ASSERT_LT(LineOf(b), LineOf(a));
    ASSERT_TRUE(host.CancelBySystem(b, 16388));
    ASSERT_TRUE(PumpUntil([&] { return LineOf(b) == -1; }));
    ASSERT_NE(LineOf(a), 0);
    PressInLog(Qt::Key_F1, Qt::ShiftModifier);
    ASSERT_TRUE(PumpUntil([&] { return OrderShown() && OrderNumberShown() == Text(a); })) << OrderNumberShown();
    EXPECT_EQ(Order()->GetRequest()->nAction, kActionOrderCancel);
    PressInLog(Qt::Key_Escape);
    ASSERT_TRUE(PumpUntil([] { return !OrderShown(); }));

    // A selected line whose order is cancelled leaves; the keys then take the first line.
    ClickLine(LineOf(a));
    ASSERT_TRUE(host.CancelBySystem(a, 16388));
    ASSERT_TRUE(PumpUntil([&] { return LineOf(a) == -1; }));
    EXPECT_EQ(Log()->GetList()->GetNextItem(-1, LVNI_SELECTED), -1);
    PressInLog(Qt::Key_F1, Qt::ShiftModifier);
    ASSERT_TRUE(PumpUntil([&] { return OrderShown() && OrderNumberShown() == Text(sp); })) << OrderNumberShown();
    EXPECT_EQ(Order()->GetRequest()->nAction, kActionOrderCancel);
}

}  // namespace oetest
