// The terminal's side of spread and combination orders against the test host: dealer 25 logged on
// through the real logon window and main frame, the host's answers through the real interactive
// channel and dispatch to the order helper, the lines in the real message window. The rows go to a
// recording row store that writes each spread answer through the terminal's local row store and
// takes each trade of a spread order off its legs; the spread outstanding-orders window (type 31)
// and the multi-leg order window (type 21) are stand-ins that record what they are told.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/rdmdb.h"
#include "ldb/records.h"
#include "ldb/storekeys.h"
#include "messages/messagewindow.h"
#include "net/fomessage_fields.h"
#include "orders/localrowstore.h"
#include "orders/order.h"
#include "orders/othosthelperfo.h"
#include "orders/outstandingview.h"
#include "platform/widgetwnd.h"
#include "session/windowtypes.h"
#include "tests/common/pump_until.h"
#include "testhost/orderbook.h"
#include "tests/orders/order_app_fixture.h"
#include "tests/orders/spread_leg.h"

namespace spreadtest {

using testhost::Bytes;

// One call of the row store, in order, on the message server's thread.
struct RowCall {
    std::string what;  // "spread <kind>", "trade", "fill"
    int16_t code = 0;
    Bytes message;     // the message as the store saw it (header and body as handed)
    ldb_spd_order_info spread{};  // a spread answer converted
    int fillStatus = 1;           // a trade: what taking it off the spread row answered
    int16_t legCount = -1;
    size_t linesShown = 0;        // message-window lines when the store was called
};

class CSpreadRowStore : public IOrderRowStore {
public:
    // terminalTrades: a trade goes through the terminal's own store (the trade row, then the fill
    // taken off its spread row), and fillStatus is what that store answered.
    explicit CSpreadRowStore(bool terminalTrades = false) : m_bTerminalTrades(terminalTrades) {}

    int StoreOrderRow(OrderRowKind, const uint8_t*) override { return 0; }
    int StoreTradeRow(TradeRowKind kind, bool auction, const uint8_t* msg, STORED_TRADE* traded) override {
        RowCall call = Call("trade", msg, 296);
        COTHostHelperFO* helper = COTHostHelperFO::Get();
        if (m_bTerminalTrades) {
            call.fillStatus = CLocalRowStore(*helper).StoreTradeRow(kind, auction, msg, traded);
            const int status = call.fillStatus;
            Keep(std::move(call));
            return status;
        }
        ldb_order_info trade{};
        helper->ConvertTradeRecord(msg, &trade);
        call.fillStatus = helper->ApplyFillToSpreadRow(trade, &call.legCount);
        return Keep(std::move(call));
    }
    int StoreSpreadRow(SpreadRowKind kind, const uint8_t* msg) override {
        RowCall call = Call("spread " + std::to_string(static_cast<int>(kind)), msg, 480);
        COTHostHelperFO* helper = COTHostHelperFO::Get();
        helper->ConvertSpreadOrderRecord(msg, &call.spread);
        // Written as the terminal writes it.
        CLocalRowStore(*helper).StoreSpreadRow(kind, msg);
        return Keep(std::move(call));
    }
    int UpdateGiveUpRows(GiveUpRowKind, const uint8_t*) override { return 0; }
    int CancelAllOutstandingRows(bool, const uint8_t*) override { return 0; }

    static std::vector<RowCall> Calls() {
        std::lock_guard guard(Lock());
        return Log();
    }
    static void Clear() {
        std::lock_guard guard(Lock());
        Log().clear();
    }
    // Lines the message window shows; set by the test's thread as it pumps.
    static std::atomic<size_t>& ShownCount() {
        static std::atomic<size_t> count{0};
        return count;
    }

private:
    bool m_bTerminalTrades;

    static RowCall Call(const std::string& what, const uint8_t* msg, size_t length) {
        RowCall call;
        call.what = what;
        call.code = HostI16(msg, 10);
        call.message.assign(msg, msg + length);
        call.linesShown = ShownCount().load();
        return call;
    }
    static int Keep(RowCall call) {
        std::lock_guard guard(Lock());
        Log().push_back(std::move(call));
        return 0;
    }
    static std::mutex& Lock() {
        static std::mutex lock;
        return lock;
    }
    static std::vector<RowCall>& Log() {
        static std::vector<RowCall> log;
        return log;
    }
};

// The spread outstanding-orders window as the helper asks it: its two leg tokens.
class CSpreadDetailsStandIn : public CWidgetWnd, public IOutstandingOrdersView {
public:
    int32_t GetFilterToken() const override { return 0; }
    int GetViewState() const override { return kOutstandingViewResults; }
    std::vector<int32_t> GetLegTokens() const override { return legs; }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != WM_ORDER_ROW_CHANGED) return CWidgetWnd::WindowProc(msg, wParam, lParam);
        const void* data = nullptr;
        if (gApp.m_Utility.LockMessage(lParam, &data, 1) && HIWORD(wParam) == sizeof(double)) {
            double number = 0;
            std::memcpy(&number, data, sizeof number);
            notices.push_back({LOWORD(wParam), number});
        }
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 0;
    }
    std::vector<int32_t> legs;
    std::vector<std::pair<int, double>> notices;  // code, order number
};

// The multi-leg order window: the host messages it is handed.
class CMultiLegStandIn : public CWidgetWnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != WM_HOST_DATA) return CWidgetWnd::WindowProc(msg, wParam, lParam);
        const void* data = nullptr;
        if (gApp.m_Utility.LockMessage(lParam, &data, 1)) {
            const auto* p = static_cast<const uint8_t*>(data);
            received.push_back({LOWORD(wParam), Bytes(p, p + HIWORD(wParam))});
        }
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 0;
    }
    std::vector<std::pair<int, Bytes>> received;
};

class SpreadAppTest : public orderstest::OrderAppFixture {
protected:
    void SetUp() override {
        OrderAppFixture::SetUp();
        if (HasFatalFailure()) return;
        CMessageWindow::Register();
        for (auto& config : gApp.m_Config) SetConfigField(config.m_Record, *FindConfigField("LogDrive"), "C");
        CSpreadRowStore::Clear();
        BeforeLogOn();
        LogOn();
        if (HasFatalFailure()) return;
        COTHostHelperFO::Get()->SetRowStore(std::make_unique<CSpreadRowStore>());
        for (const testhost::ContractLine& c : market.contracts)
            if (c.instrument.rfind("FUT", 0) == 0) futures.push_back(c);
        ASSERT_GE(futures.size(), 3u);
    }
    void TearDown() override {
        for (CWidgetWnd* w : {static_cast<CWidgetWnd*>(details.get()), static_cast<CWidgetWnd*>(multiLeg.get())}) {
            if (w == nullptr) continue;
            gApp.UnregisterWindow(w == details.get() ? WT_SPREAD_OUTSTANDING_DETAILS : WT_MULTI_LEG_ORDER, w);
            w->DestroyWindow();
        }
        details.reset();
        multiLeg.reset();
        OrderAppFixture::TearDown();
    }

    // A test's changes of the host's market before the dealer logs on (the logon loads it).
    virtual void BeforeLogOn() {}

    void OpenStandIns() {
        details = std::make_unique<CSpreadDetailsStandIn>();
        ASSERT_TRUE(details->Create("Spread orders", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0));
        ASSERT_GE(gApp.RegisterWindow(WT_SPREAD_OUTSTANDING_DETAILS, details.get()), 0);
        multiLeg = std::make_unique<CMultiLegStandIn>();
        ASSERT_TRUE(multiLeg->Create("Multi-leg order", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0));
        ASSERT_GE(gApp.RegisterWindow(WT_MULTI_LEG_ORDER, multiLeg.get()), 0);
    }

    static CMessageWindow* Pane(int slot) { return dynamic_cast<CMessageWindow*>(gApp.GetWindow(WT_MESSAGE_WINDOW, slot)); }
    // Every line the panes hold, oldest first within each pane; the count goes to the row store.
    static std::vector<std::string> ShownLines() {
        std::vector<std::string> lines = orderstest::ShownPaneLines();
        CSpreadRowStore::ShownCount() = lines.size();
        return lines;
    }
    static bool Shows(const std::string& line) {
        const std::vector<std::string> lines = ShownLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // The lines of the record whose first line holds `first`: count lines, the first without
    // the dispatch's start (time, "M/C :", digit, two blanks).
    static std::vector<std::string> Record(const std::string& first, size_t count) {
        const std::vector<std::string> lines = ShownLines();
        for (size_t i = 0; i + count <= lines.size(); ++i) {
            if (lines[i].find(first) == std::string::npos) continue;
            std::vector<std::string> out(lines.begin() + static_cast<long>(i), lines.begin() + static_cast<long>(i + count));
            out[0] = out[0].size() > 18 ? out[0].substr(18) : std::string();
            return out;
        }
        return {};
    }

    // A leg as the multi-leg window leaves it once validated: contract, side, quantity, price.
    static MULTI_LEG_ORDER_LEG Leg(const testhost::ContractLine& c, int side, int32_t quantity, int32_t price) {
        return spreadtest::HostLeg(c, side, quantity, price);
    }
    // A new spread (first leg side, both legs' quantity, price difference) on two futures, or a
    // combination of two or three legs at their prices, for the dealer's client.
    MULTI_LEG_ORDER Spread(int firstSide, int32_t quantity, int32_t difference, int first = 0, int second = 1,
                           bool ioc = false) const {
        MULTI_LEG_ORDER o{};
        o.lSpreadKind = firstSide == 1 ? 1 : 0;
        o.Legs[0] = Leg(futures[static_cast<size_t>(first)], firstSide, quantity, difference);
        o.Legs[1] = Leg(futures[static_cast<size_t>(second)], firstSide == 1 ? 2 : 1, quantity, 0);
        o.lIocMark = ioc ? 1 : 0;
        Client(o);
        return o;
    }
    MULTI_LEG_ORDER Combination(const std::vector<std::pair<int, int32_t>>& sidesAndPrices, int32_t quantity) const {
        MULTI_LEG_ORDER o{};
        o.lSpreadKind = sidesAndPrices.size() == 3 ? 3 : 2;
        for (size_t i = 0; i < sidesAndPrices.size(); ++i)
            o.Legs[i] = Leg(futures[i], sidesAndPrices[i].first, quantity, sidesAndPrices[i].second);
        Client(o);
        return o;
    }
    static void Client(MULTI_LEG_ORDER& o) {
        o.cClientMark = 1;
        std::strcpy(o.cAccount, "CLIAB12");
        std::strcpy(o.cParticipant, "PARTICIPANT");
        std::strcpy(o.cRemarks, "SPREAD NOTE");
    }

    // The host's messages of code to the dealer (network order).
    std::vector<Bytes> Own(int16_t code) const {
        std::vector<Bytes> out;
        for (const testhost::OrderMessage& m : host.OrderMessages())
            if (m.userId == 25 && m.Code() == code) out.push_back(m.msg);
        return out;
    }
    // Sends the order and waits for the host's answer of code; the answer's order number.
    double Send(MULTI_LEG_ORDER o, int16_t answer) {
        const size_t before = Own(answer).size();
        EXPECT_EQ(COTHostHelperFO::Get()->SendSpreadOrder(&o), 1);
        EXPECT_TRUE(PumpUntil([&] { return Own(answer).size() > before; }));
        const std::vector<Bytes> got = Own(answer);
        return got.size() > before ? WireDouble(got.back().data(), 98) : 0;
    }
    static std::string NumberText(double n) {
        char text[64];
        std::snprintf(text, sizeof text, "%.0f", n);
        return text;
    }
    // The store's call for the trade of fill number `fill`; what=="" while there is none.
    static RowCall TradeCallOf(int32_t fill) {
        for (const RowCall& c : CSpreadRowStore::Calls())
            if (c.what == "trade" && static_cast<int32_t>(ReadBE32(c.message.data() + 96)) == fill) return c;
        return {};
    }
    static std::vector<RowCall> CallsOf(int16_t code) {
        std::vector<RowCall> out;
        for (const RowCall& c : CSpreadRowStore::Calls())
            if (c.code == code) out.push_back(c);
        return out;
    }
    static ldb_spd_order_info StoredSpread(double number) {
        ldb_spd_order_key key{number, 1, {}};
        ldb_spd_order_info row{};
        gApp.m_pDB->ReadSpdOrderTradeIndexA(&key, &row, 1);
        return row;
    }

    std::vector<testhost::ContractLine> futures;
    std::unique_ptr<CSpreadDetailsStandIn> details;
    std::unique_ptr<CMultiLegStandIn> multiLeg;
};

}  // namespace spreadtest
