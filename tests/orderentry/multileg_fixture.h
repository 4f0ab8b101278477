// The multi-leg order window as a dealer meets it: the order entry fixture's logon with the
// multi-leg class registered (so the logon pre-creates window 21), the host order interface made
// as at start-up, the host's futures spread as a row of the real market watch, and the keys that
// open the window on it (Ctrl+F3, F1 and F2 on the spread row). Spread orders the host keeps and
// the inquiries about them give the window the host's real 1723 and 1725 answers.
#pragma once

#include <QApplication>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/wire.h"
#include "marketwatch/marketwatch.h"
#include "orderentry/multilegorderwindow.h"
#include "orders/othosthelperfo.h"
#include "testhost/hostmarket.h"
#include "testhost/masterfiles.h"
#include "testhost/orderbook.h"
#include "tests/orderentry/orderentry_fixture.h"
#include "tests/orders/spread_leg.h"

namespace oetest {

// One WM_HOST_DATA as a window received it.
struct HOST_DATA_SEEN {
    WPARAM wParam;
    LPARAM lParam;
    int16_t code;   // the reply's transaction code (header in host order)
    int16_t error;  // its error code
};

inline HOST_DATA_SEEN SeeHostData(WPARAM wParam, LPARAM lParam) {
    HOST_DATA_SEEN seen{wParam, lParam, 0, 0};
    const void* data = nullptr;
    if (lParam != 0 && gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr && HIWORD(wParam) >= 14) {
        std::memcpy(&seen.code, static_cast<const uint8_t*>(data) + 10, 2);
        std::memcpy(&seen.error, static_cast<const uint8_t*>(data) + 12, 2);
    }
    return seen;
}

// The multi-leg window with what the tests look at: the host replies it was given, and the entry
// states that its validation and sending (not built yet) lead into.
class CTestMultiLegWindow : public CMultiLegOrderWindow {
public:
    void SetEntryState(int state) { m_nState = state; }
    std::vector<HOST_DATA_SEEN> hostData;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_HOST_DATA) hostData.push_back(SeeHostData(wParam, lParam));
        return CMultiLegOrderWindow::WindowProc(msg, wParam, lParam);
    }
};

// The order window, recording the host replies passed on to it.
class CHostRecordingOrderWindow : public CCountingOrderWindow {
public:
    std::vector<HOST_DATA_SEEN> hostData;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_HOST_DATA) hostData.push_back(SeeHostData(wParam, lParam));
        return CCountingOrderWindow::WindowProc(msg, wParam, lParam);
    }
};

class MultiLegWindowFixture : public OrderEntryFixture {
protected:
    void SetUp() override {
        logOnAtStart = false;
        OrderEntryFixture::SetUp();
        if (HasFatalFailure()) return;
        CAppFactory::RegisterViewClass("COrderWindow",
                                       [] { return static_cast<CMDIChildView*>(new CHostRecordingOrderWindow()); });
        CAppFactory::RegisterViewClass("CMultiLegOrderWindow",
                                       [] { return static_cast<CMDIChildView*>(new CTestMultiLegWindow()); });
        COTHostHelperFO::Install();
        // Contracts that still trade, expiring at 14:30 exchange time as the terminal keys them:
        // the order model looks the legs up by that key.
        int32_t today = 0;
        ASSERT_EQ(CUtility::GetTodaySeconds(&today), 1);
        testhost::MarketSpec spec;
        spec.orderEntryContracts = true;
        spec.firstExpiry = CUtility::AddExpiryTimeOfDay((today + 60 * 86400) / 86400 * 86400);
        host.SetMarket(testhost::BuildHostMarket(spec));
        ASSERT_TRUE(LogOn());
        platform::ClearMessageBoxRecords();
        QApplication::setActiveWindow(main->MainWindow());
        market = testhost::GenerateMarket(spec);
        for (const testhost::ContractLine& c : market.contracts)
            if (c.instrument.rfind("FUT", 0) == 0) futures.push_back(c);
        ASSERT_FALSE(market.spreads.empty());
    }
    void TearDown() override {
        DeleteOTHostHelperFO();
        OrderEntryFixture::TearDown();
        CAppFactory::UnregisterClass("CMultiLegOrderWindow");
    }

    static CTestMultiLegWindow* ML() {
        return dynamic_cast<CTestMultiLegWindow*>(gApp.GetWindow(WT_MULTI_LEG_ORDER, 0));
    }
    static CHostRecordingOrderWindow* OW() {
        return dynamic_cast<CHostRecordingOrderWindow*>(gApp.GetWindow(WT_ORDER_WINDOW, 0));
    }
    static bool MLShown() { return ML() != nullptr && ML()->GetFrame()->IsWindowVisible(); }
    static std::string MLField(int field) { return ML()->FieldText(field); }
    static std::string MLLabel(int label) {
        CWidgetWnd* l = ML()->GetLabel(label);
        return l != nullptr ? l->GetWindowTextString() : std::string();
    }
    static bool MLFree() { return gApp.IsWindowFree(WT_MULTI_LEG_ORDER, 0) != 0; }

    // The host's first futures spread as row 4 of the first watch, focused: true when the watch
    // shows it as a spread row (kind 5).
    bool FocusSpreadRow() {
        CMarketWatch* watch = Watch(0);
        if (watch == nullptr) return false;
        CGridCtrl* grid = watch->GetGrid();
        const int row = watch->RowAtPosition(4);
        if (grid->GetRowData(row, kMwAttrToken) == 0) {
            const TOKEN_ITEM_SPD_DATA spread{market.spreads[0].first, market.spreads[0].second, 1};
            grid->SelectRow(row, 1);
            if (!CMarketWatch::PostListItems(watch->GetSafeHwnd(), WM_MW_ADD_SPREADS, &spread, 1)) return false;
            platform::PumpMessages();
        }
        grid->SelectRow(watch->RowAtPosition(4), 1);
        grid->SetFocus();
        platform::PumpMessages();
        return CUtility::GetMarketWatchSelection() == 5;
    }
    // A key pressed on the watch's grid, as the dealer presses it.
    void PressOnGrid(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        dealerkeys::Press(Watch(0)->GetGrid()->GetSafeWidget(), key, modifiers);
    }
    // Ctrl+F3 (side 0), F1 (1) or F2 (2) on the spread row; true once the multi-leg window shows.
    bool OpenSpreadOrder(int key = 0) {
        if (!FocusSpreadRow()) return false;
        PressOnGrid(key == 2 ? Qt::Key_F2 : key == 1 ? Qt::Key_F1 : Qt::Key_F3,
                    key == 0 ? Qt::ControlModifier : Qt::NoModifier);
        return PumpUntil([] { return MLShown() && ML()->GetRequest() != nullptr; });
    }
    // Escape pressed in the multi-leg window: hidden and free again.
    static bool EscapeML() {
        return dealerkeys::Press(ML()->GetFrame()->GetSafeWidget(), Qt::Key_Escape) &&
               PumpUntil([] { return !MLShown() && MLFree(); });
    }

    // ---- spread orders the host keeps ----
    // A leg as the multi-leg order carries it: contract, side, quantity, price (hundredths).
    static MULTI_LEG_ORDER_LEG Leg(const testhost::ContractLine& c, int side, int32_t quantity, int32_t price) {
        return spreadtest::HostLeg(c, side, quantity, price);
    }
    // A resting buy spread on the first two futures, or a combination of two or three legs.
    MULTI_LEG_ORDER Spread() const {
        MULTI_LEG_ORDER o{};
        o.lSpreadKind = 1;
        o.Legs[0] = Leg(futures[0], 1, 100, 5);
        o.Legs[1] = Leg(futures[1], 2, 100, 0);
        return Client(o);
    }
    MULTI_LEG_ORDER Combination(int legs) const {
        MULTI_LEG_ORDER o{};
        o.lSpreadKind = legs == 3 ? 3 : 2;
        for (int i = 0; i < legs; ++i)
            o.Legs[i] = Leg(futures[static_cast<size_t>(i)], i % 2 == 0 ? 1 : 2, 100, 10000 + 50 * i);
        return Client(o);
    }
    static MULTI_LEG_ORDER Client(MULTI_LEG_ORDER o) {
        o.cClientMark = 1;
        std::strcpy(o.cAccount, "CLIAB12");
        std::strcpy(o.cParticipant, "PARTICIPANT");
        return o;
    }
    // The host's messages of a code to the dealer (network order).
    std::vector<testhost::Bytes> Own(int16_t code) const {
        std::vector<testhost::Bytes> out;
        for (const testhost::OrderMessage& m : host.OrderMessages())
            if (m.userId == kUser && m.Code() == code) out.push_back(m.msg);
        return out;
    }
    // Sends the order and waits for the host's answer of that code; the answer's order number.
    double Keep(MULTI_LEG_ORDER o, int16_t answer) {
        const size_t before = Own(answer).size();
        EXPECT_EQ(COTHostHelperFO::Get()->SendSpreadOrder(&o), 1);
        EXPECT_TRUE(PumpUntil([&] { return Own(answer).size() > before; }));
        const std::vector<testhost::Bytes> got = Own(answer);
        return got.size() > before ? WireDouble(got.back().data(), 98) : 0;
    }
    // The inquiry the window's lookup sends (kind 2 for a modification, 1 for a cancellation);
    // true once the host answered it with that code.
    bool Inquire(double number, int kind, int16_t answer) {
        const size_t before = Own(answer).size();
        if (COTHostHelperFO::Get()->SendOrderInquiry(number, kind) != kInquiryPosted) return false;
        return PumpUntil([&] { return Own(answer).size() > before; });
    }
    static double WireDouble(const uint8_t* at, size_t offset) {
        const uint64_t bits = ReadBE64(at + offset);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

    testhost::GeneratedMarket market;
    std::vector<testhost::ContractLine> futures;
};

}  // namespace oetest
