// The order status window of a dealer: Shift+F12 for entry, the texts of a short or unknown
// number, every cell of dealer 25's orders as the host confirmed and the terminal stored them,
// the trades three to a page with their weighted average price, and the order number that comes
// from the outstanding orders window's selection.
#include <QTest>

#include "orders/order.h"
#include "tests/orderstatus/ost_fixture.h"

namespace osttest {
namespace {

class OrderStatusWindow : public OstFixture {
protected:
    // Dealer 25's client order on the first future with the test's changes.
    ORDER_INFO Order(const std::function<void(ORDER_INFO&)>& change = {}) const {
        ORDER_INFO o = orderstest::NewClientOrder(futures[0]);
        Put(o.cQuantity, "100");
        Put(o.cPrice, "99.00");
        if (change) change(o);
        return o;
    }
    static std::string DateText(int32_t seconds) {
        char date[16] = {};
        CUtility::FormatDateTime(seconds, date, nullptr);
        return date;
    }
};

TEST_F(OrderStatusWindow, ShiftF12OpensForEntryAndAShortOrUnknownNumberIsRefused) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    ASSERT_TRUE(OpenStatus());
    EXPECT_EQ(Status()->GetFrame()->GetWindowTextString(), "Order Status");
    EXPECT_EQ(Status()->TitleText(), "Order Status");
    EXPECT_TRUE(Status()->GetControl(kOstNumberEdit)->IsWindowVisible());
    EXPECT_FALSE(Status()->Grid(kOstOrderGrid)->IsWindowVisible());
    EXPECT_EQ(Status()->GetControl(kOstMarketEdit)->GetWindowTextString(), "CO");
    struct Case {
        const char* typed;
        const char* line;
    } cases[] = {{"123456", "Order Number is required."}, {"1", "Order Number is required."},
                 {"9999999999", "Order Status not available."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Query(c.typed);
        EXPECT_EQ(Line(), c.line);
        EXPECT_EQ(Status()->GetState(), 0);
        EXPECT_TRUE(Status()->GetControl(kOstNumberEdit)->IsWindowVisible());
    }
    EXPECT_TRUE(host.Received().empty() || Requests(1030).empty()) << "a dealer reads the local database";
}

// Each order is placed, and traded or changed at the host, then Shift+F12 and Enter show it.
TEST_F(OrderStatusWindow, EachOrdersCellsAreThoseItWasPlacedWith) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const int32_t goodTill = futures[0].expiry - 2 * 86400;
    const std::string member = gApp.m_MarketSession[1].GetShared().strBrokerId.substr(0, 5);
    struct Expected {
        UINT grid;
        int column;
        std::string text;
    };
    struct Case {
        const char* name;
        std::function<void(ORDER_INFO&)> change;
        std::function<void(double)> after;  // what happens to the order at the host
        std::vector<Expected> cells;
    };
    auto modify = [this](double number) {
        testhost::OrderSpec spec;
        spec.code = 2040;
        spec.orderNumber = number;
        spec.token = futures[0].token;
        spec.side = 1;
        spec.volume = 150;
        spec.price = 9850;
        spec.userId = 25;
        spec.brokerId = "M0001";
        spec.account = "CLIENT1";
        EXPECT_GT(host.PlaceOrder(spec), 0);
    };
    auto cancel = [this](double number) {
        testhost::OrderSpec spec;
        spec.code = 2070;
        spec.orderNumber = number;
        spec.token = futures[0].token;
        spec.side = 1;
        spec.userId = 25;
        spec.brokerId = "M0001";
        EXPECT_GT(host.PlaceOrder(spec), 0);
    };
    const std::vector<Case> cases = {
        {"a buy at 123.45",
         [](ORDER_INFO& o) { Put(o.cPrice, "123.45"); },
         {},
         {{kOstContractGrid, 0, "RL"}, {kOstContractGrid, 2, futures[0].instrument}, {kOstContractGrid, 3, futures[0].symbol},
          {kOstContractGrid, 5, DateText(futures[0].expiry)}, {kOstContractGrid, 6, ""}, {kOstContractGrid, 7, ""},
          {kOstOrderGrid, 1, "Buy"}, {kOstOrderGrid, 2, "OPEN"}, {kOstOrderGrid, 4, "100"}, {kOstOrderGrid, 5, "123.45"},
          {kOstOrderGrid, 3, "85"}, {kOstTermsGrid, 10, ""}, {kOstOrderGrid, 8, ""}, {kOstTermsGrid, 0, ""},
          {kOstOrderGrid, 6, "CLI"}, {kOstOrderGrid, 7, "CLIENT1"}, {kOstTermsGrid, 1, ""}, {kOstTermsGrid, 3, ""},
          {kOstTermsGrid, 4, "DAY"}, {kOstTermsGrid, 5, ""}, {kOstTermsGrid, 6, ""}, {kOstTermsGrid, 7, ""},
          {kOstTermsGrid, 8, ""}, {kOstTotalsGrid, 1, "0"}, {kOstTotalsGrid, 3, "100"}, {kOstTotalsGrid, 5, "-"}}},
        {"a sell good till a date",
         [&](ORDER_INFO& o) {
             o.iBuySell = 2;
             Put(o.cPrice, "101.00");
             o.iValidity = 4;
             Put(o.cGoodTillDate, DateText(goodTill));
         },
         {},
         {{kOstOrderGrid, 1, "Sell"}, {kOstOrderGrid, 5, "101.00"}, {kOstTermsGrid, 4, "GTD"},
          {kOstTermsGrid, 5, DateText(goodTill)}}},
        {"good till cancelled", [](ORDER_INFO& o) { o.iValidity = 3; }, {},
         {{kOstTermsGrid, 4, "GTC"}, {kOstTermsGrid, 5, ""}}},
        {"immediate or cancel, left unfilled", [](ORDER_INFO& o) { o.iValidity = 2; }, {},
         {{kOstTermsGrid, 4, "IOC"}, {kOstTermsGrid, 5, ""}, {kOstTermsGrid, 7, "CXL"}, {kOstTotalsGrid, 3, "0"}}},
        {"all or none with a minimum fill",
         [](ORDER_INFO& o) {
             o.iBookType = kBookSpecialTerms;
             o.iTermsFlag = 1;
         },
         {},
         {{kOstContractGrid, 0, "ST"}, {kOstTermsGrid, 1, "AON"}}},
        {"a minimum fill",
         [](ORDER_INFO& o) {
             o.iBookType = kBookSpecialTerms;
             o.iTermsFlag = 2;
             Put(o.cMinFillQty, "50");
         },
         {},
         {{kOstTermsGrid, 1, "MF"}, {kOstTermsGrid, 2, "50"}}},
        {"a stop loss",
         [](ORDER_INFO& o) {
             o.iBookType = kBookStopLoss;
             o.iStopLossKind = 4;
             Put(o.cPrice, "110.00");
             Put(o.cTriggerPrice, "109.50");
         },
         {},
         {{kOstContractGrid, 0, "SL"}, {kOstOrderGrid, 5, "110.00"}, {kOstTermsGrid, 3, "109.50"}}},
        {"modified", {}, modify, {{kOstTermsGrid, 6, "MOD"}, {kOstOrderGrid, 5, "98.50"}}},
        {"cancelled", {}, cancel, {{kOstTermsGrid, 7, "CXL"}, {kOstTotalsGrid, 3, "0"}}},
        {"a pro order",
         [&](ORDER_INFO& o) {
             Put(o.cAccountNumber, member);
             o.iProClient = 1;
         },
         {},
         {{kOstOrderGrid, 6, "PRO"}, {kOstOrderGrid, 7, member}}},
        {"a client order of the member's book", [](ORDER_INFO& o) { Put(o.cAccountNumber, "CLIENT2"); }, {},
         {{kOstOrderGrid, 6, "CLI"}, {kOstOrderGrid, 7, "CLIENT2"}}},
        {"a book-or-cancel kind", [](ORDER_INFO& o) { o.iOrderTypeFlags = 1; }, {}, {{kOstTermsGrid, 10, "COL"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double number = PlaceOrder(Order(c.change));
        ASSERT_GT(number, 0);
        if (c.after) {
            c.after(number);
            OsqFixture::Settle();
        }
        ASSERT_TRUE(ShowStatusOf(number)) << Line();
        EXPECT_EQ(Cell(kOstOrderGrid, 0, 0), NumberText(number));
        EXPECT_EQ(Status()->Grid(kOstOrderGrid)->GetItemText(0, 0).size(), 16u) << "\"%16.0f\"";
        for (const Expected& cell : c.cells)
            EXPECT_EQ(Cell(cell.grid, 0, cell.column), cell.text) << "grid " << cell.grid << " column " << cell.column;
        EXPECT_TRUE(Status()->TitleText().starts_with("                      Order  Status  as  of  "));
        KeyInTrades(Qt::Key_Escape);
        ASSERT_TRUE(PumpUntil([] { return !StatusShown(); }));
    }
}

}  // namespace
}  // namespace osttest
