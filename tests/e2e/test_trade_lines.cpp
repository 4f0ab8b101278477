// An order of a logged-on dealer, through the order helper, confirmed by the test host and traded
// against another member's resting order; its lines as the message windows the logon opened show
// them. Everything runs as in the terminal: the logon typed into the logon window, the worker
// threads, the interactive channel, the message server's thread and its dispatch.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/wire.h"
#include "messages/messagewindow.h"
#include "messages/onlinefilter.h"
#include "net/messageserver.h"
#include "orders/order.h"
#include "testhost/orderbook.h"
#include "tests/orders/order_host_fixture.h"
#include "tests/orders/order_app_fixture.h"

using namespace orderstest;

namespace {

// Puts a resting order of another user in the host's book, sends the dealer's matching buy, and
// rebuilds the six expected text lines from the raw bytes of the host's own messages. SetUp
// registers the window class and the filters before the test logs on, because the logon opens the
// windows that use them. Own reads what the host sent, Lines and Shows read what the panes hold,
// and the two sides meet in the final polling loop.
class TradeLinesEndToEnd : public OrderAppFixture {
protected:
    void SetUp() override {
        OrderAppFixture::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so it has to be checked
        // here before going on.
        if (HasFatalFailure()) return;
        // The message windows the logon opens, with their online filters.
        CMessageWindow::Register();
        COnLineFilter::Install();
    }
    void TearDown() override {
        CMessageServer::InstallFilterMaker(nullptr);
        OrderAppFixture::TearDown();
    }

    // Null when the slot is empty or holds another kind of window.
    static CMessageWindow* Pane(int i) { return dynamic_cast<CMessageWindow*>(gApp.GetWindow(WT_MESSAGE_WINDOW, i)); }
    // Every line the panes hold.
    static std::vector<std::string> Lines() {
        std::vector<std::string> out;
        for (int p = 0; p < 2; ++p)
            if (CMessageWindow* pane = Pane(p))
                for (int slot = 0; slot < CMessageWindow::kRingLines; ++slot) out.push_back(pane->GetRingLine(slot));
        return out;
    }
    // The whole line must match, tabs and trailing spaces included.
    static bool Shows(const std::string& line) {
        for (const std::string& l : Lines())
            if (l == line) return true;
        return false;
    }
    // The host's messages of code to the dealer (network order).
    std::vector<testhost::Bytes> Own(int16_t code) const {
        std::vector<testhost::Bytes> out;
        for (const testhost::OrderMessage& m : host.OrderMessages())
            if (m.userId == 25 && m.Code() == code) out.push_back(m.msg);
        return out;
    }
    static std::string TimeText(int32_t seconds) {
        char time[16] = {};
        CUtility::SecondsToTimeText(seconds, time);
        return time;
    }

};

}  // namespace

TEST_F(TradeLinesEndToEnd, AnOrderIsRequestedConfirmedAndTradedInTheMessageWindow) {
    LogOn();
    const testhost::ContractLine* future = nullptr;
    // rfind with position 0 tests the prefix only. The first match is kept, and the pointer stays
    // valid while market.contracts is unchanged.
    for (const testhost::ContractLine& c : market.contracts)
        if (future == nullptr && c.instrument.rfind("FUT", 0) == 0) future = &c;
    ASSERT_NE(future, nullptr);
    const testhost::ContractLine& c = *future;
    testhost::OrderSpec resting;
    resting.token = c.token;
    resting.side = 2;
    // The volume equals the 100 bought, so one trade fills the order. The price is in hundredths:
    // 10000 is shown as 100.00.
    resting.volume = 100;
    resting.price = 10000;
    resting.userId = 7;
    resting.brokerId = "M0002";
    ASSERT_GT(host.PlaceOrder(resting), 0);

    ORDER_INFO buy = NewClientOrder(c);
    std::strcpy(buy.cAccountNumber, "AB1234");
    ASSERT_EQ(COTHostHelperFO::Get()->SendOrderRequest(&buy, nullptr), 1);
    // The trade comes last, so waiting for it covers the request and the confirmation too; at(0)
    // throws if either is absent.
    ASSERT_TRUE(PumpUntil([&] { return !Own(2222).empty(); }));
    const testhost::Bytes requested = Own(2001).at(0);
    const testhost::Bytes confirmed = Own(2073).at(0);
    const testhost::Bytes traded = Own(2222).at(0);

    char number[32];
    // The order number travels as the bits of a double in network order. It is read from the
    // confirmation, yet the REQUESTED line is expected to show the same number.
    std::snprintf(number, sizeof number, "%.0f", std::bit_cast<double>(ReadBE64(confirmed.data() + 98)));
    char expiry[16] = {};
    CUtility::FormatDateTime(c.expiry, expiry, nullptr);
    std::string contract = c.instrument + " " + c.symbol;
    std::string padded = contract;
    // The order lines pad the contract to 17 characters; the trade line uses it unpadded.
    padded.resize(17, ' ');
    const std::string branch = std::to_string(gApp.m_MarketSession[1].GetShared().nBranchNumber);
    // The order's terms as the order lines give them, then the handler's word.
    const std::string terms1 = "ORDER " + std::string(number) + "   O U  BUY 100  " + padded + " " + expiry + "  N  ";
    const std::string terms2 = "\t\tat 100.00 DAY For 25   M0001 For CLI AB1234 PC ";
    // Each order line carries its own message's time, so the two may differ by a second.
    const std::string start2001 = TimeText(static_cast<int32_t>(ReadBE32(requested.data() + 4))) + "  M/C :0  ";
    const std::string start2073 = TimeText(static_cast<int32_t>(ReadBE32(confirmed.data() + 4))) + "  M/C :0  ";

    ldb_security_info security{};
    gApp.m_pDB->GetSymbolPrecision(c.symbol, &security);
    char amount[48];
    // Price 100.00 times volume 100 times the multiplier: a multiplier of 1 gives 10000.00.
    std::snprintf(amount, sizeof amount, "%.2f", 100.0 * 100 * security.lPriceMultiplier);
    // The trade's time is taken from byte 114, not from byte 4 as for the order messages.
    const std::string trade1 = TimeText(static_cast<int32_t>(ReadBE32(traded.data() + 114))) +
                               "  M/C :0  TRD : BOUGHT for Ord " + number + "   O U " + contract + " " + expiry +
                               " N  100 OF";
    const std::string trade2 = "\t\t100 at 100.00 Amt " + std::string(amount) + " CLI AB1234 Trd " +
                               std::to_string(ReadBE32(traded.data() + 96)) + "   Usr 25   Br " + branch + "  \t";

    const std::vector<std::string> expected = {
        start2001 + terms1, terms2 + "REQUESTED\t", start2073 + terms1, terms2 + "CONFIRMED\t", trade1, trade2,
    };
    // The panes fill after the host has sent, so the lines are polled for, in any order.
    EXPECT_TRUE(PumpUntil([&] {
        for (const std::string& line : expected)
            if (!Shows(line)) return false;
        return true;
    }));
    // Checked again one by one, so that a failure names each missing line.
    for (const std::string& line : expected) EXPECT_TRUE(Shows(line)) << "not shown: " << line;
    if (HasFailure())
        for (const std::string& line : Lines())
            if (!line.empty()) ADD_FAILURE() << "shown: " << line;
    EXPECT_TRUE(host.OrderFaults().empty());
}
