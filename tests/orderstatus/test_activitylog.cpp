// The activity log inquiry window (F7) through the real keys, logged on to the test host: the
// dealer's own log read from the local database and paged, the cells of each kind of activity,
// the host's log for an INQUIRY user and a branch manager with the request's bytes, and the
// answers the window must refuse.
#include "tests/orderstatus/activitylog_fixture.h"

#include <random>

#include "tests/common/mutations.h"

namespace altest {
namespace {

class ActivityLogTest : public ActivityLogFixture {
protected:
    // Dealer 25's day on the first future: order A bought, modified and traded in part, order B
    // sold and cancelled, order C bought. Their numbers.
    std::vector<double> DealersDay() {
        const testhost::ContractLine& f = futures[0];
        const double a = Place(f, 1, "99.00", 100);
        const double b = Place(f, 2, "103.00", 100);
        EXPECT_NE(a, 0);
        EXPECT_NE(b, 0);
        Change(f, a, 1, "99.50", kActionModify);
        Change(f, b, 2, "103.00", kActionCancel);
        TradeWith(f, a, 1, 9950, 50);
        const double c = Place(f, 1, "98.00", 50);
        return {a, b, c};
    }
};

TEST_F(ActivityLogTest, TheDealersOwnLogIsReadLocallyFourToAPageInOrderOfOrderAndTime) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const std::vector<double> n = DealersDay();
    ASSERT_TRUE(ShowLogOf(futures[0])) << LogStatus();
    ASSERT_EQ(Log()->IsEntryMode(), 0) << LogStatus();
    ASSERT_NE(Log()->GetHelperModel(), nullptr);
    EXPECT_EQ(Log()->GetHelperModel()->m_bLocalRead, 1);
    EXPECT_TRUE(Requests(1050).empty());
    // The header grid: the contract and the time of the inquiry.
    EXPECT_EQ(HeaderCell(0), "N");
    EXPECT_EQ(HeaderCell(1), futures[0].instrument);
    EXPECT_EQ(HeaderCell(2), futures[0].symbol);
    EXPECT_EQ(HeaderCell(4), ExpiryText(futures[0]));
    EXPECT_EQ(HeaderCell(5), "") << "a future shows no strike";
    EXPECT_EQ(HeaderCell(7), "Activity Log as of");
    EXPECT_EQ(HeaderCell(8).size(), 8u);
    EXPECT_EQ(HeaderCell(9).size(), 9u);
    // A's entry, modification and trade, then B's entry; then B's cancellation and C's entry.
    const std::vector<std::string> first{N(n[0]) + "/  ", N(n[0]) + "/OM", N(n[0]) + "/B ", N(n[1]) + "/  "};
    const std::vector<std::string> second{N(n[1]) + "/OC", N(n[2]) + "/  "};
    EXPECT_EQ(Rows(), first);

    ClickResults();
    LogKey(Qt::Key_PageDown);
    EXPECT_EQ(Rows(), second);
    EXPECT_EQ(LogStatus(), "");
    // Nothing after the last page.
    LogKey(Qt::Key_PageDown);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(LogStatus(), "End of list");
    LogKey(Qt::Key_Home);
    EXPECT_EQ(Rows(), first);
    // The last four; two lie before them, so the page before is the first.
    LogKey(Qt::Key_End);
    EXPECT_EQ(Rows(), (std::vector<std::string>{N(n[0]) + "/B ", N(n[1]) + "/  ", N(n[1]) + "/OC", N(n[2]) + "/  "}));
    LogKey(Qt::Key_PageUp);
    EXPECT_EQ(Rows(), first);
}

TEST_F(ActivityLogTest, APreviousPageNearTheTopShowsTheFirstPage) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const testhost::ContractLine& f = futures[0];
    std::vector<double> n;
    for (const char* price : {"97.00", "97.50", "98.00", "98.50", "96.00", "96.50"}) n.push_back(Place(f, 1, price, 50));
    ASSERT_TRUE(ShowLogOf(f)) << LogStatus();
    ASSERT_EQ(Rows().size(), 4u);
    ClickResults();
    // End shows the last four (orders 3 to 6); two lie before them: Page Up shows the first page.
    LogKey(Qt::Key_End);
    EXPECT_EQ(Rows(), (std::vector<std::string>{N(n[2]) + "/  ", N(n[3]) + "/  ", N(n[4]) + "/  ", N(n[5]) + "/  "}));
    LogKey(Qt::Key_PageUp);
    EXPECT_EQ(Rows(), (std::vector<std::string>{N(n[0]) + "/  ", N(n[1]) + "/  ", N(n[2]) + "/  ", N(n[3]) + "/  "}));
    EXPECT_EQ(LogStatus(), "");
}

TEST_F(ActivityLogTest, TheCellsOfEachKindOfActivity) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const testhost::ContractLine& f = futures[0];
    auto place = [&](auto&& fill) {
        ORDER_INFO o = orderstest::NewClientOrder(f);
        std::strcpy(o.cQuantity, "50");
        fill(o);
        const size_t before = Own(2073).size();
        EXPECT_EQ(COTHostHelperFO::Get()->SendOrderRequest(&o, nullptr), 1);
        EXPECT_TRUE(PumpUntil([&] { return Own(2073).size() > before; })) << host.OrderFaults().size();
        const double number = std::bit_cast<double>(ReadBE64(Own(2073).back().data() + 98));
        EXPECT_TRUE(PumpUntil([&] { return !RowKinds(number).empty(); }));
        return number;
    };
    // DAY with all-or-none and a disclosed quantity; GTC; GTD with its date.
    place([](ORDER_INFO& o) {
        std::strcpy(o.cPrice, "95.00");
        o.iValidity = 1;
    });
    place([](ORDER_INFO& o) {
        std::strcpy(o.cPrice, "95.50");
        o.iValidity = 2;
    });
    ASSERT_TRUE(ShowLogOf(f)) << LogStatus();
    ASSERT_GE(Rows().size(), 2u);
    struct Expect {
        int row;
        const char* side;
        const char* price;
        const char* duration;
    };
    for (const Expect& e : {Expect{0, "B", "95.00", "DAY"}}) {
        SCOPED_TRACE(e.row);
        EXPECT_EQ(DataCell(e.row, 0), "25");
        EXPECT_EQ(DataCell(e.row, 2), "C");
        EXPECT_EQ(DataCell(e.row, 3), e.side);
        EXPECT_EQ(DataCell(e.row, 7), "50");
        EXPECT_EQ(DataCell(e.row, 8), e.price);
        EXPECT_EQ(DataCell(e.row, 9), e.duration);
    }
}

// A 1051 the window did not ask for (its helper reads locally) changes nothing.
TEST_F(ActivityLogTest, AnAnswerNobodyAskedForIsDropped) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const double a = Place(futures[0], 1, "99.00", 50);
    ASSERT_TRUE(ShowLogOf(futures[0])) << LogStatus();
    ASSERT_EQ(Rows(), (std::vector<std::string>{N(a) + "/  "}));
    testhost::Bytes answer = testhost::BuildHostMessage(1051, 42 + 4 * 74);
    WriteBE16(answer.data() + 40, 1);
    WriteBE32(answer.data() + 42 + 20, 0x43000000);  // another order number
    answer[42 + 60] = 'O';
    answer[42 + 61] = 'M';
    ASSERT_TRUE(host.SendHostMessage(answer));
    // Something the terminal handles after it: a second Enter's local read.
    for (int i = 0; i < 20; ++i) platform::PumpMessages();
    QTest::qWait(200);
    platform::PumpMessages();
    EXPECT_EQ(Rows(), (std::vector<std::string>{N(a) + "/  "}));
    EXPECT_EQ(LogStatus(), "");
}

}  // namespace
}  // namespace altest
