// The multiple-trade dialog opened over the market watch: the watch hands its focused contract
// back to the dialog, which lists the traded orders of that contract.
#include <QTest>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "controls/gridctrl.h"
#include "ldb/ldb_order_info.h"
#include "ldb/razevurodb.h"
#include "orders/othosthelperfo.h"
#include "platform/controls.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "testhost/hostmarket.h"
#include "tests/common/crossed_orders.h"
#include "tests/common/modal_dialog.h"
#include "tests/marketwatch/securitylist_standin.h"
#include "tests/orderentry/orderentry_fixture.h"
#include "tests/trades/trades_fixture.h"
#include "trades/multipletradecxl.h"

namespace {

constexpr int32_t kAuriva = 70001;  // the host's future "FUTBLN" "AURIVA"

class MultipleTradeFromWatch : public oetest::OrderEntryFixture {
protected:
    void SetUp() override {
        logOnAtStart = false;
        // The host order interface the terminal makes at start-up: it stores the trade rows.
        COTHostHelperFO::Install();
        OrderEntryFixture::SetUp();
        if (HasFatalFailure()) return;
        // The order forms' contracts, expiring at the exchange's expiry time of day two months on,
        // as a traded future does: the dialog keys a contract by its expiry text at that time.
        int32_t today = 0;
        ASSERT_EQ(CUtility::GetTodaySeconds(&today), 1);
        testhost::MarketSpec spec;
        spec.orderEntryContracts = true;
        spec.firstExpiry = today + 60 * 86400;
        traded = testhost::BuildHostMarket(spec);
        for (testhost::ContractLine& c : traded.contracts) {
            char date[16] = {};
            if (c.expiry <= 0) continue;
            CUtility::FormatDateTime(c.expiry, date, nullptr);
            c.expiry = CUtility::ExpiryTextToSeconds(date);
        }
        host.SetMarket(traded);
        ASSERT_TRUE(LogOn());
        platform::ClearMessageBoxRecords();
        CMultipleTradeCxl::Install();
    }
    void TearDown() override {
        list.reset();
        VEVARORADEre::SetCommandTarget(ID_MULTIPLE_TRADE_CANCEL, {});
        OrderEntryFixture::TearDown();
        DeleteOTHostHelperFO();
    }
    // The dealer's buy of AURIVA met twice by another member: its order number, once the terminal
    // has stored both trade rows.
    double TradedTwice() {
        const testhost::ContractLine* auriva = traded.FindContract(kAuriva);
        if (auriva == nullptr) {
            ADD_FAILURE() << "no AURIVA";
            return 0;
        }
        testhost::OrderSpec own = crossedorders::DealerOrder(*auriva, 1, 2 * auriva->regularLot, 10000, "CLIWATCH");
        own.proClient = 1;
        const double order = host.PlaceOrder(own);
        EXPECT_GT(order, 0);
        for (int i = 0; i < 2; ++i) {
            testhost::OrderSpec other = crossedorders::CounterOrder(own);
            other.volume = auriva->regularLot;
            EXPECT_GT(host.PlaceOrder(other), 0);
        }
        EXPECT_TRUE(PumpUntil([&] { return tradestest::StoredTrades(order) == 2; }));
        return order;
    }
    static std::string Text(CMultipleTradeCxl& d, int id) { return tradestest::ControlText(d, id); }
    static std::vector<std::string> Entries(CMultipleTradeCxl& d, int id) { return tradestest::ComboEntries(d, id); }
    std::unique_ptr<mwtest::CSecurityListStandIn> list;
    testhost::HostMarket traded;
};

// Shift+F6 over the watch row of a future the dealer traded: the dialog takes that contract from
// the watch, lists the order among the contract's traded orders, and Get Details lists its trades.
TEST_F(MultipleTradeFromWatch, ShiftF6OnATradedFutureOpensWithItsContractAndItsOrders) {
    const double order = TradedTwice();
    ASSERT_NE(order, 0);
    CMarketWatch* watch = Watch(0);
    ASSERT_NE(watch, nullptr);
    list = std::make_unique<mwtest::CSecurityListStandIn>();
    ASSERT_TRUE(list->SetTo(watch, {kAuriva}, 0));
    list->Select({});
    ASSERT_TRUE(PumpUntil([&] { return watch->GetGrid()->GetRowData(watch->RowAtPosition(0), kMwAttrToken) == kAuriva; }));
    watch->GetGrid()->SelectRow(watch->RowAtPosition(0), 1);
    watch->GetGrid()->SetFocus();
    platform::PumpMessages();
    char number[32];
    std::snprintf(number, sizeof number, "%.0f", order);
    const bool looked = modaltest::WithModalDialog<CMultipleTradeCxl>(
        [&] {
            dealerkeys::ActivateAsTheWindowManagerWould(main->MainWindow());
            dealerkeys::Press(main->MainWindow(), Qt::Key_F6, Qt::ShiftModifier);
        },
        [&](CMultipleTradeCxl& d) {
            ASSERT_TRUE(PumpUntil([&] { return Text(d, resources::IDC_MTC_SYMBOL) == "AURIVA"; }));
            EXPECT_EQ(Text(d, resources::IDC_MTC_INSTRUMENT), "FUTBLN");
            EXPECT_FALSE(Text(d, resources::IDC_MTC_EXPIRY).empty());
            EXPECT_EQ(Entries(d, resources::IDC_MTC_ORDER_NUMBER), std::vector<std::string>{number});
            EXPECT_EQ(Text(d, resources::IDC_MTC_ORDER_NUMBER), number);
            EXPECT_EQ(Text(d, resources::IDC_MTC_STATUS), "");
            CWidgetWnd* details = d.GetDlgItem(resources::IDC_MTC_GET_DETAILS);
            ASSERT_NE(details, nullptr);
            QTest::mouseClick(details->GetSafeWidget(), Qt::LeftButton);
            platform::PumpMessages();
            auto* trades = dynamic_cast<CListCtrl*>(d.GetDlgItem(resources::IDC_MTC_TRADES));
            ASSERT_NE(trades, nullptr);
            EXPECT_EQ(trades->GetItemCount(), 2);
            EXPECT_EQ(trades->GetItemText(0, 4), "CLIWATCH");
            EXPECT_EQ(Text(d, resources::IDC_MTC_ORDER_SYMBOL), "AURIVA");
            EXPECT_TRUE(d.GetDlgItem(resources::IDC_MTC_MODIFY_TRADES)->IsWindowEnabled());
        });
    EXPECT_TRUE(looked);
}

}  // namespace
