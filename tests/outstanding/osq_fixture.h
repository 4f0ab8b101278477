// The outstanding orders window as the dealer meets it: the terminal's main frame and menu keys,
// the logon by keystrokes against the test host on loopback, the real order window and host order
// interface, dealer 25's orders sent through the order helper and rested in the host's book, F3
// on the market watch, the filter bar typed into and Enter pressed.
#pragma once

#include <gtest/gtest.h>

#include <QTest>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "controls/gedit.h"
#include "controls/gridctrl.h"
#include "core/wire.h"
#include "inquiry/cominquirywnd.h"
#include "ldb/razevurodb.h"
#include "orders/othosthelperfo.h"
#include "outstanding/outstandingordersinq.h"
#include "platform/clipboard.h"
#include "platform/commondlg.h"
#include "platform/printpreview.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "printing/printview.h"
#include "testhost/hostmarket.h"
#include "testhost/orderbook.h"
#include "tests/common/control_logon.h"
#include "tests/common/grid_menu.h"
#include "tests/marketwatch/mw_keys.h"
#include "tests/orderentry/orderentry_fixture.h"
#include "tests/orders/order_host_fixture.h"

namespace osqtest {

// The first option strike of the test market: 1024.07, which "times 1000 divided by 10" in
// floating point makes 102406.
inline constexpr int32_t kOsqOddStrike = 102407;

using gridmenu::Trim;

class OsqFixture : public oetest::OrderEntryFixture {
protected:
    void SetUp() override {
        logOnAtStart = false;
        // The host order interface the terminal makes at start-up, and the window's class.
        COTHostHelperFO::Install();
        COutstandingOrdersInq::Register();
        CComInquiryWnd::Register();
        OrderEntryFixture::SetUp();
        if (HasFatalFailure()) return;
        testhost::MarketSpec spec;
        spec.orderEntryContracts = true;
        // Expiries at the exchange's expiry time of day, where the contract keys put them.
        spec.firstExpiry = testhost::ExpiryAhead(60);
        spec.firstStrike = kOsqOddStrike;
        market = testhost::BuildHostMarket(spec);
        // The normal market open, as a quick cancellation needs it.
        for (const testhost::ContractLine& c : market.contracts)
            if (c.token > 1000) market.statusChanges.push_back({c.token, {2, 2, 2, 2}, spec.changeTime + 1});
        host.SetMarket(market);
        for (const testhost::ContractLine& c : market.contracts)
            if (c.instrument == "FUTIDX") futures.push_back(c);
        ASSERT_GE(futures.size(), 2u);
    }
    void TearDown() override {
        ClearOutputHooks();
        if (Order() != nullptr) Order()->live = false;
        host.SetAutoCredit(true);
        OrderEntryFixture::TearDown();
        DeleteOTHostHelperFO();
        for (const char* name : {"COutstandingOrdersInq", "CComInquiryWnd"}) CAppFactory::UnregisterClass(name);
        VEVARORADEre::SetCommandTarget(ID_FOCUS_OUTSTANDING_ORDERS, {});
    }

    void AfterLogOn() {
        platform::ClearMessageBoxRecords();
        QApplication::setActiveWindow(main->MainWindow());
        gApp.m_bOrderConfirmation = 0;
        gApp.m_strProPan = "PROPAN0001";
        gApp.m_bDisablePrimary = 0;
        if (Order() != nullptr) Order()->live = true;
        ASSERT_NE(Window(), nullptr) << "the logon pre-creates the window";
    }
    void LogOnDealer() {
        ASSERT_TRUE(LogOn());
        AfterLogOn();
    }
    // The CONTROL user 30 of the member, on behalf of dealer 25.
    void LogOnControl() {
        ASSERT_NO_FATAL_FAILURE(LogOnControlUser());
        AfterLogOn();
    }

    static COutstandingOrdersInq* Window() {
        return dynamic_cast<COutstandingOrdersInq*>(gApp.GetWindow(WT_OUTSTANDING_ORDERS_INQUIRY, 0));
    }
    static bool Shown() { return Window() != nullptr && Window()->GetFrame() != nullptr && Window()->GetFrame()->IsWindowVisible(); }
    static CGridCtrl* Grid(UINT id) { return Window()->Grid(id); }
    static std::string Cell(UINT grid, int row, int column) { return Trim(Grid(grid)->GetItemText(row, column)); }
    static std::string Status() { return Window()->GetStatusText(); }

    // F3 on the market watch, as the dealer presses it.
    bool Open() {
        PressOnWatch(Qt::Key_F3);
        return PumpUntil([] { return Shown(); });
    }
    // Keys and fields of an inquiry window as the dealer uses them: the outstanding orders window's
    // unless another is named.
    void KeyIn(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, CComInquiryWnd* in = nullptr) {
        mwtest::Press(key, mods, (in != nullptr ? in : Window())->GetFrame()->GetSafeWidget());
        platform::PumpMessages();
    }
    static int FocusedEntry(CComInquiryWnd* in = nullptr) {
        CComInquiryWnd* w = in != nullptr ? in : Window();
        CWidgetWnd* focus = CWidgetWnd::GetFocus();
        for (int i = 0; i < w->GetControlCount(); ++i)
            if (focus != nullptr && focus == w->GetControl(i)) return i;
        return -1;
    }
    void TabTo(int control, CComInquiryWnd* in = nullptr) {
        for (int i = 0; i < 40 && FocusedEntry(in) != control; ++i) KeyIn(Qt::Key_Tab, Qt::NoModifier, in);
        ASSERT_EQ(FocusedEntry(in), control);
    }
    void StepTo(int control, const std::string& text, CComInquiryWnd* in = nullptr) {
        CComInquiryWnd* w = in != nullptr ? in : Window();
        ASSERT_NO_FATAL_FAILURE(TabTo(control, in));
        for (int i = 0; i < 40 && w->EntryText(control) != text; ++i) KeyIn(Qt::Key_Down, Qt::NoModifier, in);
        ASSERT_EQ(w->EntryText(control), text);
    }
    void TypeInto(int control, const std::string& text, CComInquiryWnd* in = nullptr) {
        ASSERT_NO_FATAL_FAILURE(TabTo(control, in));
        dealerkeys::Type((in != nullptr ? in : Window())->GetFrame()->GetSafeWidget(), QString::fromStdString(text));
        platform::PumpMessages();
    }
    static std::string ExpiryText(const testhost::ContractLine& c) {
        char text[16] = {};
        CUtility::SecondsToDateText(c.expiry, text);
        return text;
    }
    // The contract typed into the header.
    void TypeContract(const testhost::ContractLine& c) {
        ASSERT_NO_FATAL_FAILURE(StepTo(IC_INSTRUMENT, c.instrument));
        ASSERT_NO_FATAL_FAILURE(TypeInto(IC_SYMBOL, c.symbol));
        ASSERT_NO_FATAL_FAILURE(TypeInto(IC_EXPIRY, ExpiryText(c)));
    }
    // F3, the contract, Enter; true once the results show.
    bool ShowOrdersOf(const testhost::ContractLine& c) {
        if (!Open()) return false;
        TypeContract(c);
        if (HasFatalFailure()) return false;
        KeyIn(Qt::Key_Return);
        return PumpUntil([] { return Window()->GetViewState() == kOutstandingViewResults; });
    }
    // The results take the focus from the market watch with the Ctrl+Tab command (32841), sent to
    // the main frame as its accelerator sends it.
    bool FocusResults() {
        auto inResults = [] {
            CWidgetWnd* f = CWidgetWnd::GetFocus();
            return f == Grid(kOsqBuyGrid) || f == Grid(kOsqSellGrid);
        };
        // The command toggles: from elsewhere it goes to the market watch first.
        for (int i = 0; i < 2 && !inResults(); ++i) {
            main->SendMessage(WM_COMMAND, ID_FOCUS_OUTSTANDING_ORDERS, 0);
            PumpUntil(inResults, 500);
        }
        return inResults();
    }

    // ---- orders ----
    std::vector<testhost::Bytes> Own(int16_t code) const {
        std::vector<testhost::Bytes> out;
        for (const testhost::OrderMessage& m : host.OrderMessages())
            if (m.userId == 25 && m.Code() == code) out.push_back(m.msg);
        return out;
    }
    std::vector<testhost::Bytes> Requests(int16_t code) const {
        std::vector<testhost::Bytes> out;
        for (const auto& f : host.Received())
            if (f.Code() == code) out.push_back(f.body);
        return out;
    }
    // Dealer 25's order through the order helper, confirmed by the host and stored; its number.
    double Place(const testhost::ContractLine& c, int16_t side, const std::string& price, int32_t quantity = 50,
                 const char* account = "CLIENT1") {
        ORDER_INFO o = orderstest::NewClientOrder(c);
        o.iBuySell = side;
        std::memset(o.cPrice, 0, sizeof o.cPrice);
        std::memcpy(o.cPrice, price.data(), std::min(price.size(), sizeof o.cPrice - 1));
        const std::string q = std::to_string(quantity);
        std::memset(o.cQuantity, 0, sizeof o.cQuantity);
        std::memcpy(o.cQuantity, q.data(), q.size());
        std::memset(o.cAccountNumber, 0, sizeof o.cAccountNumber);
        std::memcpy(o.cAccountNumber, account, std::strlen(account));
        if (std::string(account) == "M0001") o.iProClient = 1;
        return PlaceOrder(o);
    }
    // Dealer 25's order as the order window sends it, through the order helper, confirmed by the
    // host and stored with its own row; its number.
    double PlaceOrder(ORDER_INFO o) {
        const size_t before = Own(2073).size();
        EXPECT_EQ(COTHostHelperFO::Get()->SendOrderRequest(&o, nullptr), 1);
        EXPECT_TRUE(PumpUntil([&] { return Own(2073).size() > before; })) << [&] {
            std::string why;
            for (const std::string& f : host.OrderFaults()) why += f + "; ";
            return why;
        }();
        if (Own(2073).size() <= before) return 0;
        const double number = std::bit_cast<double>(ReadBE64(Own(2073).back().data() + 98));
        EXPECT_TRUE(PumpUntil([&] { return RowOf(number).dOrderNumber == number; }));
        return number;
    }
    // The order's own row in the local database (zero when there is none).
    static ldb_order_info RowOf(double number) {
        ldb_order_info row{};
        if (gApp.m_pDB == nullptr || gApp.m_pDB->GetOrderInfo(ldb_order_key_a{number, 1, 0, 0}, &row, 1) != 0) return {};
        return row;
    }
    static bool StoredOrder(double number) {
        std::vector<ldb_order_info> rows;
        if (gApp.m_pDB == nullptr) return false;
        gApp.m_pDB->GetDisplayRecordsForOutOrdVList(rows);
        for (const ldb_order_info& r : rows)
            if (r.dOrderNumber == number) return true;
        return false;
    }
    // Three buys and one sell of dealer 25 on the first future; their numbers, buys best first.
    std::vector<double> PlaceFour() {
        std::vector<double> n;
        n.push_back(Place(futures[0], 1, "99.00"));
        n.push_back(Place(futures[0], 1, "98.50", 100));
        n.push_back(Place(futures[0], 1, "98.00", 150, "CLIENT2"));
        n.push_back(Place(futures[0], 2, "101.00", 100));
        return n;
    }
    // The menu a right click on a buy cell opens, flattened ("  " before a sub-menu's items, "-"
    // for a separator, "[x] " before a checked item, "(g) " before a grayed one); choose is chosen.
    std::vector<std::string> RightClick(const std::string& choose = {}) {
        return gridmenu::RightClickMenu(Grid(kOsqBuyGrid), 0, 1, choose);
    }
    static QPoint CellPoint(CGridCtrl* g, int row, int column) {
        const RECT r = g->GetCellRect(row, column);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    testhost::HostMarket market;
    std::vector<testhost::ContractLine> futures;
};

}  // namespace osqtest
