// The activity log windows as the dealer meets them: the terminal's main frame and keys, the logon
// by keystrokes against the test host on loopback, dealer 25's orders sent through the order
// helper, changed, cancelled and traded at the host, stored by the row store; F7 on the market
// watch, the contract typed into the header and Enter pressed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orderstatus/activityloginq.h"
#include "orderstatus/spdactivitylog.h"
#include "tests/outstanding/osq_fixture.h"

namespace altest {

using osqtest::Trim;

class ActivityLogFixture : public osqtest::OsqFixture {
protected:
    void SetUp() override {
        CActivityLogInq::Register();
        CSpdActivityLog::Register();
        OsqFixture::SetUp();
    }
    void TearDown() override {
        OsqFixture::TearDown();
        for (const char* name : {"CActivityLogInq", "CSpdActivityLog"}) CAppFactory::UnregisterClass(name);
        CComInquiryWnd::RegisterHelper(INQ_SPREAD_ACTIVITY_LOG, nullptr);
    }

    static CActivityLogInq* Log() { return dynamic_cast<CActivityLogInq*>(gApp.GetWindow(WT_ACTIVITY_LOG_INQUIRY, 0)); }
    static bool LogShown() { return Log() != nullptr && Log()->GetFrame() != nullptr && Log()->GetFrame()->IsWindowVisible(); }
    static CGridCtrl* LogGrid(UINT id) { return Log()->Grid(id); }
    static std::string LogStatus() { return Log()->GetStatusText(); }
    static std::string HeaderCell(int column) { return Trim(LogGrid(kAlqHeaderGrid)->GetItemText(0, column)); }
    static std::string DataCell(int row, int column) { return Trim(LogGrid(kAlqDataGrid)->GetItemText(row, column)); }

    // F7 on the market watch, as the dealer presses it.
    bool OpenLog() {
        PressOnWatch(Qt::Key_F7);
        return PumpUntil([] { return LogShown(); });
    }
    // The dealer clicks into the results (Enter hands the keyboard back to the market watch).
    void ClickResults() {
        CGridCtrl* g = LogGrid(kAlqDataGrid);
        QTest::mouseClick(g->ClientWidget(), Qt::LeftButton, Qt::NoModifier, CellPoint(g, 0, 1));
        platform::PumpMessages();
    }
    void LogKey(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { KeyIn(key, mods, Log()); }
    static int LogFocus() { return FocusedEntry(Log()); }
    void LogTabTo(int control) { TabTo(control, Log()); }
    void LogStepTo(int control, const std::string& text) { StepTo(control, text, Log()); }
    void LogTypeInto(int control, const std::string& text) { TypeInto(control, text, Log()); }
    // F7, the contract typed, the filter stepped, Enter; true once the results or a status show.
    bool ShowLogOf(const testhost::ContractLine& c, const std::string& forText = "ALL") {
        if (!OpenLog()) return false;
        LogStepTo(IC_INSTRUMENT, c.instrument);
        LogTypeInto(IC_SYMBOL, c.symbol);
        LogTypeInto(IC_EXPIRY, ExpiryText(c));
        if (forText != "ALL") LogStepTo(kAlqForField, forText);
        if (HasFatalFailure()) return false;
        LogKey(Qt::Key_Return);
        return PumpUntil([] { return Log()->IsEntryMode() == 0 || !LogStatus().empty(); });
    }

    // Dealer 25's modification (price) or cancellation of a confirmed order through the order
    // helper, as the order window sends it; waits for the host's answer and its row.
    void Change(const testhost::ContractLine& c, double number, int16_t side, const std::string& price, int16_t action) {
        const int16_t answer = action == kActionModify ? 2074 : 2075;
        testhost::Bytes last;
        for (const testhost::OrderMessage& m : host.OrderMessages())
            if (m.userId == 25 && (m.Code() == 2073 || m.Code() == 2074) &&
                std::bit_cast<double>(ReadBE64(m.msg.data() + 98)) == number)
                last = m.msg;
        ASSERT_FALSE(last.empty());
        ORDER_INFO fetched{};
        fetched.dOrderNumber = number;
        fetched.lEntryDateTime = static_cast<int32_t>(ReadBE32(last.data() + 152));
        fetched.lLastModified = static_cast<int32_t>(ReadBE32(last.data() + 160));
        fetched.lVolFilledToday = static_cast<int32_t>(ReadBE32(last.data() + 136));
        std::strcpy(fetched.cBranchId, "1");
        std::strcpy(fetched.cTraderId, "25");
        ORDER_INFO change = orderstest::NewClientOrder(c);
        change.iBuySell = side;
        std::memset(change.cPrice, 0, sizeof change.cPrice);
        std::memcpy(change.cPrice, price.data(), std::min(price.size(), sizeof change.cPrice - 1));
        std::strcpy(change.cQuantity, "50");
        change.nAction = action;
        const size_t before = Own(answer).size();
        ASSERT_EQ(COTHostHelperFO::Get()->SendOrderRequest(&change, &fetched), 1);
        ASSERT_TRUE(PumpUntil([&] { return Own(answer).size() > before; }));
        // Stored once the message server has written the row.
        ASSERT_TRUE(PumpUntil([&] { return RowKinds(number).size() > 0 && RowKinds(number).back() == (action == kActionModify ? 2 : 5); }));
    }
    // A simulated member's order meeting the dealer's; waits for the dealer's trade row.
    void TradeWith(const testhost::ContractLine& c, double number, int16_t dealerSide, int32_t price, int32_t quantity) {
        const size_t before = Own(2222).size();
        testhost::OrderSpec s;
        s.token = c.token;
        s.side = dealerSide == 1 ? 2 : 1;
        s.volume = quantity;
        s.price = price;
        s.userId = testhost::COrderBooks::kSimulatedUser;
        s.brokerId = testhost::COrderBooks::kSimulatedBroker;
        ASSERT_NE(host.PlaceOrder(s), 0);
        ASSERT_TRUE(PumpUntil([&] { return Own(2222).size() > before; }));
        ASSERT_TRUE(PumpUntil([&] {
            for (int16_t k : RowKinds(number))
                if (k >= 11) return true;
            return false;
        }));
    }
    // The record kinds stored for an order, in the order of its rows.
    static std::vector<int16_t> RowKinds(double number) {
        std::vector<ldb_order_info> rows;
        std::vector<int16_t> kinds;
        if (gApp.m_pDB == nullptr || gApp.m_pDB->ReadOrderHistory(number, rows, 1) != 0) return kinds;
        for (const ldb_order_info& r : rows) kinds.push_back(r.iOrderTradeStatus);
        return kinds;
    }
    // The data grid's rows as "order number/activity" (the first column the page's order).
    static std::vector<std::string> Rows() {
        std::vector<std::string> out;
        for (int r = 0; r < 4; ++r) {
            const std::string number = DataCell(r, 1);
            if (number.empty()) continue;
            out.push_back(number + "/" + LogGrid(kAlqDataGrid)->GetItemText(r, 15).substr(0, 2));
        }
        return out;
    }
    static std::string N(double number) {
        char text[40];
        std::snprintf(text, sizeof text, "%.0f", number);
        return text;
    }
};

}  // namespace altest
