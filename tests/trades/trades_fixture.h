// The terminal as the dealer runs it for the trades windows: the real main frame, channel, logon
// window and order helper against the test host, the "Trade Log" made by the logon, and a trade
// window stand-in ("CTradeWindow", type 22) that keeps what the log and the host send it. Dealer 25
// of M0001 trades by crossing his orders (entered at the host, as from another of his terminals)
// with those of user 7 of M0002.
#pragma once

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>
#include <QTreeView>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ldb/ldb_order_info.h"
#include "ldb/razevurodb.h"
#include "orderentry/otinitiator.h"
#include "orders/outstandingview.h"
#include "platform/commondlg.h"
#include "platform/controls.h"
#include "platform/menu.h"
#include "session/startupobjects.h"
#include "winbase/app.h"
#include "winbase/appfactory.h"
#include "winbase/mdichild.h"
#include "tests/common/control_logon.h"
#include "tests/common/crossed_orders.h"
#include "tests/common/dealer_keys.h"
#include "tests/orders/order_app_fixture.h"
#include "net/fomessage_fields.h"
#include "testhost/orderbook.h"
#include "testhost/orderdesk.h"
#include "trades/prevtradesvlistwnd.h"
#include "trades/tradefo.h"

namespace tradestest {

using Line = std::vector<std::string>;

// The trade window until it is built: the keys the log sends it, the requests the initiator posts
// it, and the host's answers routed to it, handed to the trade record a test attaches.
class CTradeWindowStandIn : public CMDIChildView {
public:
    CTradeWindowStandIn() : CMDIChildView(WT_TRADE_WINDOW) {}
    // Shown and hidden as the trade window is (the base keeps its frame from showing).
    void SetFrameState() override {
        if (CMDIChild* frame = GetFrame()) frame->Layout().cVisibility = 0;
    }
    struct Key {
        WPARAM key;
        LPARAM number;
        bool operator==(const Key&) const = default;
    };
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_TRADE_LOG_KEY) {
            Keys().push_back({wParam, lParam});
            return 0;
        }
        if (msg == WM_HOST_DATA) {
            const void* data = nullptr;
            if (lParam != 0 && gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr && Record() != nullptr) {
                Reply r;
                r.result = Record()->ProcessHostReply(static_cast<const uint8_t*>(data), HIWORD(wParam), &Filled(),
                                                      nullptr, &r.code, &r.text);
                Replies().push_back(r);
            }
            if (lParam != 0) gApp.m_Utility.ReleaseMessage(lParam, 1);
            return 0;
        }
        return CMDIChildView::WindowProc(msg, wParam, lParam);
    }
    struct Reply {
        int result = 0;
        int code = 0;
        std::string text;
    };
    static std::vector<Key>& Keys() {
        static std::vector<Key> keys;
        return keys;
    }
    static std::vector<Reply>& Replies() {
        static std::vector<Reply> replies;
        return replies;
    }
    // The record the routed answers go to (not owned), and the record they fill.
    static CTrade*& Record() {
        static CTrade* record = nullptr;
        return record;
    }
    static ORDER_INFO& Filled() {
        static ORDER_INFO filled{};
        return filled;
    }
};

// The order window initiator as the trade log sees it: it keeps what it was handed.
inline std::vector<ORDER_ACTION_REQUEST>& InitiatedRequests() {
    static std::vector<ORDER_ACTION_REQUEST> requests;
    return requests;
}
class CRecordingTradeInitiator : public COTInitiator {
public:
    void InitiateOrderWindow(ORDER_ACTION_REQUEST request) override { InitiatedRequests().push_back(request); }
};
inline COTInitiator* MakeRecordingTradeInitiator() { return new CRecordingTradeInitiator(); }

// The order log (type 65) as the trade log asks it: one market letter for every order.
class COrderLogStandIn : public CWnd, public IOrderLogView {
public:
    explicit COrderLogStandIn(std::string answer) : letter(std::move(answer)) {
        CreateHidden("order log");
        gApp.RegisterWindow(WT_OUTSTANDING_ORDERS_LIST, this);
    }
    ~COrderLogStandIn() override {
        if (SessionExists()) gApp.UnregisterWindow(WT_OUTSTANDING_ORDERS_LIST, this);
    }
    std::string GetOrderMarketLetter(double) const override { return letter; }
    std::string letter;
};

// The trade rows of an order the terminal has stored (its message server stores them after the
// log has heard of them).
inline int StoredTrades(double order) {
    ldb_order_key_a key{order, 2, 0, 0};
    ldb_order_info row{};
    int count = 0;
    while (gApp.m_pDB->GetGTOrder(key, &row, 1) == 0 && row.iLatestStatus == 2 && row.dOrderNumber == order) {
        key.lActivityTime = row.lActivityTime;
        key.lFillNumber = row.lFillNumber;
        ++count;
    }
    return count;
}

// The entries of a dialog's combo box, top first, and a control's text.
inline std::vector<std::string> ComboEntries(CWidgetWnd& dialog, int id) {
    std::vector<std::string> out;
    auto* box = dynamic_cast<CComboBox*>(dialog.GetDlgItem(id));
    for (int i = 0; box != nullptr && i < box->GetCount(); ++i) {
        std::string text;
        box->GetLBText(i, text);
        out.push_back(text);
    }
    return out;
}
inline std::string ControlText(const CWidgetWnd& dialog, int id) {
    std::string text;
    dialog.GetDlgItemText(id, text);
    return text;
}

class TradesFixture : public orderstest::OrderAppFixture {
protected:
    void SetUp() override {
        CPrevTradesVListWnd::Register();
        CPrevTradesVListWnd::ResetSortDirections();
        CAppFactory::RegisterViewClass("CTradeWindow", [] { return static_cast<CMDIChildView*>(new CTradeWindowStandIn()); });
        CTradeWindowStandIn::Keys().clear();
        CTradeWindowStandIn::Replies().clear();
        CTradeWindowStandIn::Record() = nullptr;
        InitiatedRequests().clear();
        DeleteOTInitiator();
        InstallOTInitiatorMaker(MakeRecordingTradeInitiator);
        // The application's start-up objects make a session of their own: they come first.
        statics = std::make_unique<CStartupObjects>();
        OrderAppFixture::SetUp();
        if (HasFatalFailure()) return;
        // The keys reach the frame's accelerators and the application's commands as in the terminal.
        app = std::make_unique<VEVARORADEre>(*statics);
        app->RegisterMenuCommands();
        app->InstallMessageFilter();
        // Contracts expire at the exchange's expiry time of day, where a trade's expiry text keys them.
        for (testhost::ContractLine& c : market.contracts)
            if (c.expiry > 0) c.expiry = CUtility::ExpiryTextToSeconds(Expiry(c.expiry).c_str());
        host.SetMarket(market);
        for (const testhost::ContractLine& c : market.contracts) {
            if (c.instrument.rfind("FUT", 0) == 0 && c.expiry > 0) futures.push_back(c);
            else if (c.instrument.rfind("OPT", 0) == 0 && c.strike > 0) options.push_back(c);
        }
        ASSERT_GE(futures.size(), 2u);
    }
    void TearDown() override {
        CTradeWindowStandIn::Record() = nullptr;
        platform::SetFileDialogHook(nullptr);
        platform::SetPopupMenuHook({});
        OrderAppFixture::TearDown();
        app.reset();
        DeleteOTInitiator();
        InstallOTInitiatorMaker(nullptr);
        statics.reset();
        for (const char* name : {"CPrevTradesVListWnd", "CTradeWindow"}) CAppFactory::UnregisterClass(name);
    }

    static CPrevTradesVListWnd* Log() { return dynamic_cast<CPrevTradesVListWnd*>(gApp.GetWindow(WT_PREVIOUS_TRADES_LIST, 0)); }
    static CTradeWindowStandIn* TradeWindow() { return dynamic_cast<CTradeWindowStandIn*>(gApp.GetWindow(WT_TRADE_WINDOW, 0)); }

    // A user of M0001 logs on by keystrokes; returns once the log has loaded.
    void LogOnAs(const char* user, const char* password) {
        Type(kLogonUserIdField, user);
        Type(kLogonMemberIdField, "m0001");
        Type(kLogonPasswordField, password);
        Type(kLogonPasswordField, "\r");
        ASSERT_TRUE(PumpUntil([] { return gApp.m_bLoggedOn == 1; })) << logon->GetStatusText();
        ASSERT_TRUE(PumpUntil([] { return Log() != nullptr && Log()->GetLoadCount() > 0; }));
        platform::ClearMessageBoxRecords();
    }
    // The CONTROL user 30 logs on by keystrokes and names dealer 25.
    void LogOnAsControl() {
        controllogon::LogOnControlUser(logon, [this](int field, const std::string& keys) { Type(field, keys); });
        if (HasFatalFailure()) return;
        ASSERT_TRUE(PumpUntil([] { return gApp.m_bBroadcastHold.load() == 0; }));
    }
    // The requests of a code the host received (network order), oldest first.
    std::vector<testhost::Bytes> Received(int16_t code) const {
        std::vector<testhost::Bytes> out;
        for (const auto& f : host.Received())
            if (f.Code() == code) out.push_back(f.body);
        return out;
    }
    // Logs on and waits for the end of the message download to load the log.
    void LogOnAndLoad() {
        LogOn();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(PumpUntil([] { return Log() != nullptr && Log()->GetLoadCount() > 0; }));
        platform::ClearMessageBoxRecords();  // the logon's own notices
    }
    // Every line as the list gives it to the screen.
    static std::vector<Line> Lines() {
        std::vector<Line> out;
        CListCtrl* list = Log() != nullptr ? Log()->GetList() : nullptr;
        if (list == nullptr) return out;
        for (int i = 0; i < list->GetItemCount(); ++i) {
            Line line;
            for (int c = 0; c < CPrevTradesVListWnd::kColumnCount; ++c) line.push_back(list->GetItemText(i, c));
            out.push_back(line);
        }
        return out;
    }
    static std::vector<std::string> Column(int c) {
        std::vector<std::string> out;
        for (const Line& l : Lines()) out.push_back(l[static_cast<size_t>(c)]);
        return out;
    }
    // "trade number/side" of each line, top first.
    static std::vector<std::string> Sides() {
        std::vector<std::string> out;
        for (const Line& l : Lines()) out.push_back(l[6] + l[7]);
        return out;
    }
    static std::string Side(int32_t trade, const char* side) { return std::to_string(trade) + side; }
    static int LineOf(int32_t trade, const char* side) {
        const std::vector<std::string> sides = Sides();
        for (size_t i = 0; i < sides.size(); ++i)
            if (sides[i] == Side(trade, side)) return static_cast<int>(i);
        return -1;
    }
    static bool Holds(int32_t trade, int16_t side) {
        PRVTRDDISPLAY* row = nullptr;
        return Log() != nullptr && Log()->GetModel() != nullptr && Log()->GetModel()->Lookup(MakeTradeLogKey(trade, side), row);
    }

    // The dealer's order of `side` met by another member's (or, with bothOwn, by another order of
    // his own): the trade's number, once the log holds the dealer's side(s).
    int32_t Trade(const testhost::ContractLine& c, int16_t side, int32_t quantity, const std::string& account = "CLIENT1",
                  bool bothOwn = false, int32_t price = 10000) {
        const testhost::OrderSpec own = crossedorders::DealerOrder(c, side, quantity, price, account);
        EXPECT_GT(host.PlaceOrder(own), 0);
        testhost::OrderSpec other = crossedorders::CounterOrder(own);
        if (bothOwn) {
            other.userId = own.userId;
            other.brokerId = own.brokerId;
            other.account = "CLIOWN2";
        }
        const size_t before = host.Trades().size();
        EXPECT_GT(host.PlaceOrder(other), 0);
        if (host.Trades().size() <= before) {
            ADD_FAILURE() << "no trade";
            return 0;
        }
        const int32_t fill = host.Trades().back().fillNumber;
        EXPECT_TRUE(PumpUntil([&] { return Holds(fill, side) && (!bothOwn || Holds(fill, side == 1 ? 2 : 1)); }));
        return fill;
    }
    // The host's trade messages of a code to the dealer (network order), oldest first.
    std::vector<testhost::Bytes> Own(int16_t code) const {
        std::vector<testhost::Bytes> out;
        for (const testhost::OrderMessage& m : host.OrderMessages())
            if (m.userId == 25 && m.Code() == code) out.push_back(m.msg);
        return out;
    }
    // Waits until the host's clock is in a new second (the log orders trades by their second).
    static void NextSecond() {
        const int32_t now = testhost::HostNow();
        ASSERT_TRUE(PumpUntil([&] { return testhost::HostNow() != now; }));
    }
    static std::string Expiry(int32_t seconds) {
        char date[16] = {};
        CUtility::FormatDateTime(seconds, date, nullptr);
        return date;
    }
    static std::string Time(int32_t seconds) {
        char time[16] = {};
        CUtility::FormatDateTime(seconds, nullptr, time);
        return time;
    }
    static std::string OrderNumber(double n) {
        char text[32];
        std::snprintf(text, sizeof text, "%16.0f", n);
        return text;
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
    static void ClickLine(int line, Qt::MouseButton button = Qt::LeftButton) {
        auto* view = qobject_cast<QTreeView*>(Log()->GetList()->GetSafeWidget());
        ASSERT_NE(view, nullptr);
        const QRect r = view->visualRect(view->model()->index(line, 0));
        QTest::mouseClick(view->viewport(), button, Qt::NoModifier, r.center());
        platform::PumpMessages();
    }
    // A key pressed in the log's list, where the dealer's keyboard is.
    void PressInLog(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Log()->GetList()->SetFocus();
        dealerkeys::ActivateAsTheWindowManagerWould(main->MainWindow());
        ASSERT_TRUE(PumpUntil([] { return dealerkeys::KeyboardWidget() == Log()->GetList()->GetSafeWidget(); }));
        ASSERT_TRUE(dealerkeys::Press(main->MainWindow(), key, modifiers));
        platform::PumpMessages();
    }

    std::vector<testhost::ContractLine> futures;
    std::vector<testhost::ContractLine> options;
    std::unique_ptr<CStartupObjects> statics;
    std::unique_ptr<VEVARORADEre> app;
};

}  // namespace tradestest
