// The previous trades window as the dealer meets it: the terminal's main frame and menu keys, the
// logon by keystrokes against the test host on loopback (which pre-creates the window hidden), the
// market watch with the contracts the security list sets into it, F8 on the watch, and trades made
// at the host between dealer 25 of M0001 and user 7 of M0002, stored by the real row store.
// A trade-window stand-in ("CTradeWindow", type 22) keeps the keys the window hands it; the order
// window initiator keeps the requests.
#pragma once

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/gedit.h"
#include "controls/gridctrl.h"
#include "core/wire.h"
#include "inquiry/cominquirywnd.h"
#include "ldb/rdmdb.h"
#include "core/zpmemorymgr.h"
#include "orderentry/otinitiator.h"
#include "orders/othosthelperfo.h"
#include "platform/clipboard.h"
#include "platform/commondlg.h"
#include "platform/keys.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/printpreview.h"
#include "testhost/hostmarket.h"
#include "testhost/orderbook.h"
#include "tests/common/control_logon.h"
#include "tests/common/grid_menu.h"
#include "tests/common/crossed_orders.h"
#include "tests/common/dealer_keys.h"
#include "tests/common/export_file.h"
#include "tests/marketwatch/mw_keys.h"
#include "tests/marketwatch/securitylist_standin.h"
#include "tests/orderentry/orderentry_fixture.h"
#include "trades/prevtrades.h"
#include "trades/previoustradesinq.h"
#include "trades/tradewindow.h"

namespace ptqtest {

using gridmenu::Trim;

// The trade window until the test needs its own: the keys the previous trades windows send it.
class CTradeKeysStandIn : public CMDIChildView {
public:
    CTradeKeysStandIn() : CMDIChildView(WT_TRADE_WINDOW) {}
    void SetFrameState() override {
        if (CMDIChild* frame = GetFrame()) frame->Layout().cVisibility = 0;
    }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_TRADE_LIST_KEY) {
            Keys().push_back({static_cast<int>(wParam), static_cast<int32_t>(lParam)});
            return 1;
        }
        return CMDIChildView::WindowProc(msg, wParam, lParam);
    }
    struct Key {
        int key;
        int32_t number;
        bool operator==(const Key&) const = default;
    };
    static std::vector<Key>& Keys() {
        static std::vector<Key> keys;
        return keys;
    }
};

inline std::vector<ORDER_ACTION_REQUEST>& Initiated() {
    static std::vector<ORDER_ACTION_REQUEST> requests;
    return requests;
}
class CKeepingInitiator : public COTInitiator {
public:
    void InitiateOrderWindow(ORDER_ACTION_REQUEST request) override { Initiated().push_back(request); }
};

class PtqFixture : public oetest::OrderEntryFixture {
protected:
    void SetUp() override {
        logOnAtStart = false;
        COTHostHelperFO::Install();
        CComInquiryWnd::Register();
        CPreviousTradesInq::Register();
        CPrevTrades::Register();
        CAppFactory::RegisterViewClass("CTradeWindow", [] { return static_cast<CMDIChildView*>(new CTradeKeysStandIn()); });
        CTradeKeysStandIn::Keys().clear();
        Initiated().clear();
        OrderEntryFixture::SetUp();
        if (HasFatalFailure()) return;
        DeleteOTInitiator();
        InstallOTInitiatorMaker([]() -> COTInitiator* { return new CKeepingInitiator(); });
        testhost::MarketSpec spec;
        spec.orderEntryContracts = true;
        spec.firstExpiry = testhost::ExpiryAhead(60);
        market = testhost::BuildHostMarket(spec);
        host.SetMarket(market);
        for (const testhost::ContractLine& c : market.contracts)
            if (c.instrument == "FUTIDX") futures.push_back(c);
        ASSERT_GE(futures.size(), 2u);
    }
    void TearDown() override {
        ClearOutputHooks();
        list.reset();
        OrderEntryFixture::TearDown();
        DeleteOTHostHelperFO();
        DeleteOTInitiator();
        InstallOTInitiatorMaker(nullptr);
        for (const char* name : {"CPreviousTradesInq", "CPrevTrades", "CComInquiryWnd", "CTradeWindow"})
            CAppFactory::UnregisterClass(name);
    }

    void AfterLogOn() {
        platform::ClearMessageBoxRecords();
        QApplication::setActiveWindow(main->MainWindow());
        gApp.m_bDisablePrimary = 0;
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

    static CPreviousTradesInq* Window() {
        return dynamic_cast<CPreviousTradesInq*>(gApp.GetWindow(WT_PREVIOUS_TRADES_INQUIRY, 0));
    }
    static bool Shown() { return Window() != nullptr && Window()->GetFrame() != nullptr && Window()->GetFrame()->IsWindowVisible(); }
    static CGridCtrl* Grid(UINT id) { return Window()->Grid(id); }
    static std::string Cell(UINT grid, int row, int column) { return Trim(Grid(grid)->GetItemText(row, column)); }
    static std::vector<std::string> Row(UINT grid, int row = 0) {
        std::vector<std::string> out;
        for (int c = 0; c < Grid(grid)->GetColumnCount(); ++c) out.push_back(Cell(grid, row, c));
        return out;
    }
    // "B<trade>" / "S<trade>" of each trade row, top first.
    static std::vector<std::string> Trades() {
        std::vector<std::string> out;
        for (int r = 0; r < 4; ++r)
            if (!Cell(kPrevTrdTradeGrid, r, kPtcTradeNumber).empty())
                out.push_back(Cell(kPrevTrdTradeGrid, r, kPtcBuySell) + Cell(kPrevTrdTradeGrid, r, kPtcTradeNumber));
        return out;
    }
    static std::string Status() { return Window()->GetStatusText(); }

    // The watch shows the contracts, the first selected.
    void WatchRows(const std::vector<int32_t>& tokens) {
        CMarketWatch* watch = Watch(0);
        ASSERT_NE(watch, nullptr);
        list = std::make_unique<mwtest::CSecurityListStandIn>();
        ASSERT_TRUE(list->SetTo(watch, tokens, 0));
        list->Select({});
        ASSERT_TRUE(PumpUntil([&] { return watch->GetGrid()->GetRowData(watch->RowAtPosition(0), kMwAttrToken) == tokens[0]; }));
        // The list goes as the dealer closes it; the keyboard is the main window's again.
        list.reset();
        QApplication::setActiveWindow(main->MainWindow());
        watch->GetGrid()->SelectRow(watch->RowAtPosition(0), 1);
        watch->GetGrid()->SetFocus();
        platform::PumpMessages();
    }
    // F8 on the market watch, as the dealer presses it.
    bool Open() {
        PressOnWatch(Qt::Key_F8);
        return PumpUntil([] { return Shown(); });
    }
    void KeyIn(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        mwtest::Press(key, mods, Window()->GetFrame()->GetSafeWidget());
        platform::PumpMessages();
    }
    // A key in the trade grid, where the dealer's keyboard is in the results.
    void KeyInTrades(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Grid(kPrevTrdTradeGrid)->SetFocus();
        platform::PumpMessages();
        mwtest::Press(key, mods, Window()->GetFrame()->GetSafeWidget());
        platform::PumpMessages();
    }
    // A key pressed where the dealer's keyboard is, which must be in the main window.
    void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        ASSERT_TRUE(dealerkeys::Press(main->MainWindow(), key, mods));
        platform::PumpMessages();
    }
    // Whether the keyboard is in the frame, once the moves under way are done.
    static bool KeyboardComesTo(QWidget* frame) {
        return PumpUntil([frame] {
            QWidget* at = dealerkeys::KeyboardWidget();
            return frame != nullptr && at != nullptr && frame->isAncestorOf(at);
        });
    }
    int FocusedEntry() const {
        CWidgetWnd* focus = CWidgetWnd::GetFocus();
        for (int i = 0; i < kPtqFieldCount; ++i)
            if (focus != nullptr && focus == Window()->GetControl(i)) return i;
        return -1;
    }
    void TabTo(int control) {
        for (int i = 0; i < 40 && FocusedEntry() != control; ++i) KeyIn(Qt::Key_Tab);
        ASSERT_EQ(FocusedEntry(), control);
    }
    void StepTo(int control, const std::string& text) {
        ASSERT_NO_FATAL_FAILURE(TabTo(control));
        for (int i = 0; i < 40 && Window()->FieldText(control) != text; ++i) KeyIn(Qt::Key_Down);
        ASSERT_EQ(Window()->FieldText(control), text);
    }
    // Text typed into a field the dealer clicks (the filter bar) or tabs to (the header).
    void TypeInto(int control, const std::string& text) {
        if (control >= kPtqMemberField) {
            CWidgetWnd* field = Window()->GetControl(control);
            ASSERT_NE(field, nullptr);
            QTest::mouseClick(field->GetSafeWidget(), Qt::LeftButton);
            platform::PumpMessages();
            ASSERT_EQ(FocusedEntry(), control);
        } else {
            ASSERT_NO_FATAL_FAILURE(TabTo(control));
        }
        if (CGEdit* e = Window()->Entry(control)) e->SetSel(0, -1);
        dealerkeys::Type(Window()->GetFrame()->GetSafeWidget(), QString::fromStdString(text));
        platform::PumpMessages();
    }
    static std::string ExpiryText(const testhost::ContractLine& c) {
        char text[16] = {};
        CUtility::SecondsToDateText(c.expiry, text);
        return text;
    }
    void TypeContract(const testhost::ContractLine& c) {
        ASSERT_NO_FATAL_FAILURE(StepTo(IC_INSTRUMENT, c.instrument));
        ASSERT_NO_FATAL_FAILURE(TypeInto(IC_SYMBOL, c.symbol));
        ASSERT_NO_FATAL_FAILURE(TypeInto(IC_EXPIRY, ExpiryText(c)));
    }
    void ClickCell(UINT grid, int row, int column, bool twice = false) {
        CGridCtrl* g = Grid(grid);
        const RECT r = g->GetCellRect(row, column);
        const QPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        // A click on a window that is not active activates it first, as the window system does.
        QWidget* top = g->ClientWidget()->window();
        if (!top->isActiveWindow()) {
            top->activateWindow();
            PumpUntil([top] { return top->isActiveWindow(); }, 2000);
        }
        if (twice) mwtest::DoubleClickAt(g->ClientWidget(), at);
        else QTest::mouseClick(g->ClientWidget(), Qt::LeftButton, Qt::NoModifier, at);
        platform::PumpMessages();
    }
    // The menu a right click on a trade cell opens, flattened ("  " before a sub-menu's items, "-"
    // for a separator, "[x] " before a checked item, "(g) " before a greyed one); choose is chosen.
    std::vector<std::string> RightClick(const std::string& choose = {}) {
        return gridmenu::RightClickMenu(Grid(kPrevTrdTradeGrid), 0, 1, choose);
    }

    // ---- trades ----
    // Dealer 25's order met at the host by user 7 of M0002: the trade's number once it is stored.
    int32_t Trade(const testhost::ContractLine& c, int16_t side, int32_t quantity, int32_t price) {
        testhost::OrderSpec own = crossedorders::DealerOrder(c, side, quantity, price);
        own.proClient = 1;  // "CLIENT1" is a client's account, as the dealer's terminal would mark it
        EXPECT_GT(host.PlaceOrder(own), 0);
        const testhost::OrderSpec other = crossedorders::CounterOrder(own);
        const size_t before = host.Trades().size();
        EXPECT_GT(host.PlaceOrder(other), 0);
        if (host.Trades().size() <= before) {
            ADD_FAILURE() << "no trade";
            return 0;
        }
        return host.Trades().back().fillNumber;
    }
    struct Made {
        std::vector<int32_t> buys, sells;
        int64_t buyQty = 0, sellQty = 0;
        double buyValue = 0, sellValue = 0;  // rupees
    };
    // Buys then sells; quantities and prices vary so that totals tell them apart.
    Made MakeTrades(const testhost::ContractLine& c, int buys, int sells, bool stored = true) {
        Made m;
        for (int i = 0; i < buys + sells; ++i) {
            const int16_t side = i < buys ? 1 : 2;
            const int32_t qty = 50 * (1 + i % 3);
            const int32_t price = 10000 + 5 * i;
            (side == 1 ? m.buys : m.sells).push_back(Trade(c, side, qty, price));
            (side == 1 ? m.buyQty : m.sellQty) += qty;
            (side == 1 ? m.buyValue : m.sellValue) += qty * (price / 100.0);
        }
        if (!stored) return m;
        std::vector<int32_t> fills = m.buys;
        fills.insert(fills.end(), m.sells.begin(), m.sells.end());
        EXPECT_TRUE(PumpUntil([&] {
            std::vector<ldb_order_info> rows;
            if (gApp.m_pDB->GetDisplayRecordsForPrvTrdVList(rows) != 0) return false;
            size_t n = 0;
            for (int32_t f : fills)
                n += std::any_of(rows.begin(), rows.end(), [f](const ldb_order_info& r) { return r.lFillNumber == f; });
            return n == fills.size();
        }));
        return m;
    }
    // Dealer 25's trades of the first future, the watch over both futures and F8 with
    // "DisablePrimary" on: the first page, from the local store, shown.
    void OpenOverTrades(int buys, int sells, Made* made) {
        ASSERT_NO_FATAL_FAILURE(LogOnDealer());
        *made = MakeTrades(futures[0], buys, sells);
        ASSERT_NO_FATAL_FAILURE(WatchRows({futures[0].token, futures[1].token}));
        gApp.m_bDisablePrimary = 1;
        ASSERT_TRUE(Open());
        ASSERT_TRUE(PumpUntil([] { return Window()->IsResultShown() == 1; })) << Status();
    }
    // Export from the grid menu to path, as the save dialog answers; the file's bytes (none when
    // it could not be written).
    std::string ExportTo(const std::filesystem::path& path) {
        return ExportThroughDialog(path, "PrevTrdDataExport", [&] { RightClick("&Export"); });
    }
    std::vector<testhost::Bytes> Requests(int16_t code) const {
        std::vector<testhost::Bytes> out;
        for (const auto& f : host.Received())
            if (f.Code() == code) out.push_back(f.body);
        return out;
    }
    // Pool nodes held (not given back) across the three pools.
    static int HeldNodes() {
        CZPMemoryMgr* mgr = GetZPMemoryMgr();
        int held = 0;
        for (int id : {mgr->GetPoolId128(), mgr->GetPoolId512(), mgr->GetPoolId1024()})
            if (CMsgPoolMgr* p = mgr->GetPool(id)) held += p->GetCreatedCount() - p->GetUnheldCount();
        return held;
    }
    // A message posted to the window as the channel routes it (a pool node, the channel's market,
    // the header in host order).
    static void Deliver(const std::vector<uint8_t>& msg, int market) {
        ASSERT_TRUE(gApp.m_Utility.PostToWindow(Window()->GetSafeHwnd(), WM_HOST_DATA, static_cast<WORD>(market), msg.data(),
                                                static_cast<WORD>(msg.size())));
        platform::PumpMessages();
    }

    testhost::HostMarket market;
    std::vector<testhost::ContractLine> futures;
    std::unique_ptr<mwtest::CSecurityListStandIn> list;
};

}  // namespace ptqtest
