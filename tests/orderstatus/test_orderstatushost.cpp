// The order status of a CONTROL user, asked of the host (1030) and shown from its 1031: the wait
// with both edits disabled, the host's record and trades in the grids, a refusal's text, a
// request the channel refuses, Escape during a wait, and answers cut short.
#include <QTest>

#include "core/wire.h"
#include "tests/common/mutations.h"
#include "tests/common/recording_wnd.h"
#include "tests/orderstatus/ost_fixture.h"

namespace osttest {
namespace {

class OrderStatusHost : public OstFixture {
protected:
    // Dealer 25's order at the host (the CONTROL user places none of its own).
    double HostPlaced(int16_t side, int32_t price, int32_t volume) {
        const double number = host.PlaceOrder(DealerSpec(futures[0], side, volume, price));
        EXPECT_GT(number, 0);
        return number;
    }
    // Enter pressed on the number; true once the request reached the host (held: once the
    // window waits).
    bool AskHost(double number, bool held = false) {
        if (!StatusShown() && !OpenStatus()) return false;
        const size_t before = Requests(1030).size();
        Query(NumberText(number));
        if (held) return PumpUntil([] { return Status()->IsWaiting(); });
        return PumpUntil([&] { return Requests(1030).size() > before; });
    }
    std::vector<testhost::Bytes> Answers() const {
        std::vector<testhost::Bytes> out;
        for (const testhost::OrderMessage& m : host.OrderMessages())
            if (m.Code() == 1031) out.push_back(m.msg);
        return out;
    }
};

TEST_F(OrderStatusHost, TheControlUserWaitsForTheHostAndSeesItsRecordAndTrades) {
    ASSERT_NO_FATAL_FAILURE(LogOnControl());
    const double number = HostPlaced(1, 10000, 150);
    for (int32_t q : {50, 50}) HostOrder(futures[0], 2, 10000, q);
    ASSERT_EQ(host.Trades().size(), 2u);
    host.ClearReceived();
    host.HoldRequests(1030, true);
    ASSERT_TRUE(AskHost(number, true));
    EXPECT_EQ(Line(), "Order Status");
    EXPECT_FALSE(Status()->GetControl(kOstMarketEdit)->IsWindowEnabled());
    EXPECT_FALSE(Status()->GetControl(kOstNumberEdit)->IsWindowEnabled());
    ASSERT_TRUE(PumpUntil([&] { return Requests(1030).size() == 1; }));
    // The request's bytes: user type, member, user id in 16 bits, the order number.
    const testhost::Bytes r = Requests(1030)[0];
    ASSERT_EQ(r.size(), 70u);
    EXPECT_EQ(ReadBE16(r.data() + 10), 1030);
    EXPECT_EQ(ReadBE16(r.data() + 40), 1) << "CONTROL0";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 42), 5), "M0001");
    EXPECT_EQ(ReadBE16(r.data() + 48), 25) << "the session's user: the dealer it acts for";
    EXPECT_EQ(std::bit_cast<double>(ReadBE64(r.data() + 50)), number);
    EXPECT_EQ(r[68], ' ');
    // Keys do nothing while it waits.
    KeyInWindow(Qt::Key_Return);
    KeyInWindow(Qt::Key_PageDown);
    EXPECT_EQ(Requests(1030).size(), 1u);
    EXPECT_EQ(Line(), "Order Status");

    host.ClearReceived();
    // The wait ends on Escape; the host's answer to it, coming late, is passed over, and the
    // next request's answer is shown.
    KeyInWindow(Qt::Key_Escape);
    ASSERT_TRUE(PumpUntil([] { return !StatusShown(); }));
    ASSERT_EQ(host.ReleaseHeldRequests(1030), 1);
    host.HoldRequests(1030, false);
    ASSERT_TRUE(ShowStatusOf(number)) << Line();
    EXPECT_EQ(Line(), "");
    EXPECT_TRUE(Status()->GetControl(kOstNumberEdit)->IsWindowEnabled());
    EXPECT_EQ(Cell(kOstOrderGrid, 0, 0), NumberText(number)) << "the number asked for";
    EXPECT_EQ(Cell(kOstContractGrid, 0, 3), futures[0].symbol);
    EXPECT_EQ(Cell(kOstOrderGrid, 0, 1), "Buy");
    EXPECT_EQ(Cell(kOstOrderGrid, 0, 3), "32") << "the answer carries no cover code";
    EXPECT_EQ(Cell(kOstOrderGrid, 0, 4), "150");
    EXPECT_EQ(Cell(kOstOrderGrid, 0, 5), "100.00");
    EXPECT_EQ(Cell(kOstOrderGrid, 0, 7), "CLIENT1");
    EXPECT_EQ(Cell(kOstTermsGrid, 0, 4), "DAY");
    EXPECT_EQ(Cell(kOstTotalsGrid, 0, 1), "100");
    EXPECT_EQ(Cell(kOstTotalsGrid, 0, 3), "50");
    EXPECT_EQ(Cell(kOstTotalsGrid, 0, 5), "100.00");
    ASSERT_EQ(Status()->Activities().size(), 2u);
    EXPECT_EQ(ShownTrades(), (std::vector<std::string>{std::to_string(host.Trades()[0].fillNumber),
                                                       std::to_string(host.Trades()[1].fillNumber)}));
    EXPECT_EQ(Cell(kOstTradeGrid, 0, 0), "50");
    EXPECT_EQ(Cell(kOstTradeGrid, 0, 1), "100.00");
}

// The dealer's order typed into the order window shows in the window from the local database;
// after the dealer logs off, the CONTROL user asks the host for it and sees the same order.
TEST_F(OrderStatusHost, ATypedOrderShowsLocallyAndThroughTheHostsInquiry) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const double number = TypeOrder();
    ASSERT_GT(number, 0);
    struct Expected {
        UINT grid;
        int column;
        std::string text;
    };
    const std::vector<Expected> cells = {
        {kOstOrderGrid, 0, NumberText(number)}, {kOstContractGrid, 3, futures[0].symbol},
        {kOstContractGrid, 5, DateText(futures[0].expiry)}, {kOstOrderGrid, 1, "Buy"}, {kOstOrderGrid, 4, "100"},
        {kOstOrderGrid, 5, "123.45"}, {kOstOrderGrid, 6, "CLI"}, {kOstOrderGrid, 7, "CLIENT1"},
        {kOstTermsGrid, 4, "DAY"}, {kOstTotalsGrid, 3, "100"}};
    const auto expectCells = [&] {
        for (const Expected& c : cells) EXPECT_EQ(Cell(c.grid, 0, c.column), c.text) << "grid " << c.grid << " column " << c.column;
    };
    host.ClearReceived();
    ASSERT_TRUE(ShowStatusOf(number)) << Line();
    EXPECT_TRUE(Requests(1030).empty()) << "a dealer reads the local database";
    expectCells();
    KeyInTrades(Qt::Key_Escape);
    ASSERT_TRUE(PumpUntil([] { return !StatusShown(); }));

    ASSERT_TRUE(LogOff());
    ASSERT_NO_FATAL_FAILURE(LogOnControl());
    ASSERT_TRUE(ShowStatusOf(number)) << Line();
    ASSERT_EQ(Requests(1030).size(), 1u);
    EXPECT_EQ(std::bit_cast<double>(ReadBE64(Requests(1030)[0].data() + 50)), number);
    ASSERT_FALSE(Answers().empty());
    expectCells();
}

TEST_F(OrderStatusHost, ARefusalShowsTheHostsTextToItsPointAndReturnsToEntry) {
    ASSERT_NO_FATAL_FAILURE(LogOnControl());
    ASSERT_TRUE(AskHost(1234567890123.0));
    ASSERT_TRUE(PumpUntil([] { return !Status()->IsWaiting(); }));
    EXPECT_EQ(Line(), "Order Number not found");
    EXPECT_EQ(Status()->GetState(), 0);
    EXPECT_TRUE(Status()->GetControl(kOstNumberEdit)->IsWindowEnabled());
    EXPECT_FALSE(Status()->Grid(kOstOrderGrid)->IsWindowVisible());
    // Another member's order is refused the same way.
    const double other = host.PlaceOrder(OtherMemberSpec(futures[0], 1, 50, 9000));
    ASSERT_GT(other, 0);
    ASSERT_TRUE(AskHost(other));
    ASSERT_TRUE(PumpUntil([] { return !Status()->IsWaiting(); }));
    EXPECT_EQ(Line(), "Order Number not found");
    // A scripted text without a point shows whole.
    testhost::OrderRefusal refusal;
    refusal.text = "No status for you today";
    host.ScriptOrderRefusal(1030, refusal);
    ASSERT_TRUE(AskHost(other));
    ASSERT_TRUE(PumpUntil([] { return !Status()->IsWaiting(); }));
    EXPECT_EQ(Line(), "No status for you today");
}

// A market-if-touched order with all-or-none, good till a date: the answer's flag byte is 0x11
// (all-or-none and the book-type flag, no validity bit), which reads "MT", "AON" and "GTD" with
// the order's date.
TEST_F(OrderStatusHost, AnAnswerWithFlagByte0x11ReadsAllOrNoneTheBookFlagAndGoodTillADate) {
    ASSERT_NO_FATAL_FAILURE(LogOnControl());
    const int32_t goodTill = futures[0].expiry - 2 * 86400;
    testhost::OrderSpec spec = DealerSpec(futures[0], 1, 100, 10000);
    spec.book = 3;
    spec.trigger = 10050;
    spec.flags = orderreq::kFlagAllOrNone | orderreq::kFlagMarketIfTouched;
    spec.goodTill = goodTill;
    const double number = host.PlaceOrder(spec);
    ASSERT_GT(number, 0) << [&] {
        std::string why;
        for (const std::string& f : host.OrderFaults()) why += f + "; ";
        return why;
    }();
    ASSERT_TRUE(ShowStatusOf(number)) << Line();
    ASSERT_FALSE(Answers().empty());
    EXPECT_EQ(Answers().back()[68], 0x11);
    char date[16] = {};
    CUtility::FormatDateTime(goodTill, date, nullptr);
    EXPECT_EQ(Cell(kOstContractGrid, 0, 0), "MT") << "the book-type flag";
    EXPECT_EQ(Cell(kOstTermsGrid, 0, 1), "AON");
    EXPECT_EQ(Cell(kOstTermsGrid, 0, 3), "100.50");
    EXPECT_EQ(Cell(kOstTermsGrid, 0, 4), "GTD") << "no validity bit";
    EXPECT_EQ(Cell(kOstTermsGrid, 0, 5), date);
    EXPECT_EQ(Cell(kOstOrderGrid, 0, 4), "100");
}

// The fault: a request the channel does not take ends the query at once with its text; the
// window does not wait for an answer that cannot come.
TEST_F(OrderStatusHost, ARequestTheChannelRefusesReturnsToEntry) {
    ASSERT_NO_FATAL_FAILURE(LogOnControl());
    const double number = HostPlaced(1, 10000, 50);
    ASSERT_TRUE(OpenStatus());
    // The channel's window goes while the status window is open.
    CWnd* channel = gApp.GetChannelWindow(1);
    ASSERT_NE(channel, nullptr);
    {
        CRecordingWnd gone;
        gApp.SetChannelWindow(1, &gone);
    }
    Query(NumberText(number));
    gApp.SetChannelWindow(1, channel);
    EXPECT_EQ(Line(), "Host Request Could Not Be Sent ");
    EXPECT_FALSE(Status()->IsWaiting());
    EXPECT_EQ(Status()->GetState(), 0);
    EXPECT_TRUE(Status()->GetControl(kOstNumberEdit)->IsWindowEnabled());
    EXPECT_TRUE(Status()->GetControl(kOstNumberEdit)->IsWindowVisible());
}

// The fault: Escape during a wait ends it and resets the window; the answer that comes after
// changes nothing.
TEST_F(OrderStatusHost, EscapeDuringAWaitResetsAndALateAnswerIsDropped) {
    ASSERT_NO_FATAL_FAILURE(LogOnControl());
    const double number = HostPlaced(1, 10000, 50);
    host.SetAutoCredit(false);
    ASSERT_TRUE(host.SendCredit(0));
    ASSERT_TRUE(PumpUntil([] { return gApp.m_Utility.GetSendCredit(1) == 0; }));
    ASSERT_TRUE(AskHost(number, true));
    KeyInWindow(Qt::Key_Escape);
    ASSERT_TRUE(PumpUntil([] { return !StatusShown(); }));
    EXPECT_FALSE(Status()->IsWaiting());
    EXPECT_EQ(Status()->GetState(), 0);
    EXPECT_TRUE(Status()->Activities().empty());
    const size_t answers = Answers().size();
    host.SetAutoCredit(true);
    host.SendCredit(5);
    ASSERT_TRUE(PumpUntil([&] { return Answers().size() > answers; })) << "the held request goes and is answered";
    OsqFixture::Settle();
    EXPECT_FALSE(StatusShown());
    EXPECT_EQ(Status()->GetState(), 0);
    EXPECT_FALSE(Status()->Grid(kOstOrderGrid)->IsWindowVisible());
    EXPECT_EQ(Status()->Grid(kOstOrderGrid)->GetItemText(0, 1), "Sell") << "still the sample text";
}

// A 1031 names no order: ask for one order, Escape during the wait, ask for another, and the
// first answer, coming first, is the given-up request's; the second order's own answer is shown
// under its number.
TEST_F(OrderStatusHost, AfterEscapeTheGivenUpOrdersAnswerIsNotShownUnderTheNextOrder) {
    ASSERT_NO_FATAL_FAILURE(LogOnControl());
    const double first = HostPlaced(2, 10100, 50);
    const double second = HostPlaced(1, 10000, 150);
    host.HoldRequests(1030, true);
    ASSERT_TRUE(AskHost(first, true));
    ASSERT_TRUE(PumpUntil([&] { return host.HeldRequests(1030) == 1; }));
    KeyInWindow(Qt::Key_Escape);
    ASSERT_TRUE(PumpUntil([] { return !StatusShown(); }));
    ASSERT_TRUE(AskHost(second, true));
    ASSERT_TRUE(PumpUntil([&] { return host.HeldRequests(1030) == 2; }));

    ASSERT_EQ(host.ReleaseHeldRequests(1030, 1), 1);
    ASSERT_TRUE(PumpUntil([&] { return Answers().size() == 1; }));
    OsqFixture::Settle();
    EXPECT_TRUE(Status()->IsWaiting()) << "the second order's answer has not come";
    EXPECT_FALSE(Status()->Grid(kOstOrderGrid)->IsWindowVisible());

    ASSERT_EQ(host.ReleaseHeldRequests(1030), 1);
    host.HoldRequests(1030, false);
    ASSERT_TRUE(PumpUntil([] { return !Status()->IsWaiting() && Status()->Grid(kOstOrderGrid)->IsWindowVisible(); }));
    EXPECT_EQ(Cell(kOstOrderGrid, 0, 0), NumberText(second));
    EXPECT_EQ(Cell(kOstOrderGrid, 0, 1), "Buy");
    EXPECT_EQ(Cell(kOstOrderGrid, 0, 4), "150");
    EXPECT_EQ(Cell(kOstOrderGrid, 0, 5), "100.00");
}

// An answer shorter than its trade count says is logged and dropped: the wait ends with "Order
// Status not available." and nothing of it is shown. Run under the sanitizers.
TEST_F(OrderStatusHost, AnAnswerCutShortOfItsTradesIsDropped) {
    ASSERT_NO_FATAL_FAILURE(LogOnControl());
    const double number = HostPlaced(1, 10000, 100);
    for (int i = 0; i < 2; ++i) HostOrder(futures[0], 2, 10000, 50);
    ASSERT_TRUE(ShowStatusOf(number)) << Line();
    ASSERT_EQ(Answers().size(), 1u);
    const robust::Bytes seed = Answers()[0];
    ASSERT_EQ(seed.size(), 180u);
    host.SetAnswerOrders(false);
    // The count field lying upwards, and the answer cut inside its header part and its trades.
    std::vector<robust::Bytes> cuts;
    const robust::Field count{118, 2, true};
    for (uint32_t v : robust::EdgeValues(count, 2))
        if (v > 2) {
            robust::Bytes b = seed;
            robust::SetField(b, count, v);
            cuts.push_back(b);
        }
    for (size_t n : {size_t{60}, size_t{119}, size_t{121}, size_t{150}, size_t{179}}) cuts.push_back(robust::Bytes(seed.begin(), seed.begin() + static_cast<long>(n)));
    for (robust::Bytes& b : cuts) {
        SCOPED_TRACE(b.size());
        robust::SetField(b, robust::Field{38, 2, true}, static_cast<uint32_t>(b.size()));
        if (Status()->GetState() == 1) {
            KeyInTrades(Qt::Key_Escape);
            ASSERT_TRUE(PumpUntil([] { return !StatusShown(); }));
        }
        ASSERT_TRUE(AskHost(number, true));
        ASSERT_TRUE(host.SendHostMessage(b));
        ASSERT_TRUE(PumpUntil([] { return !Status()->IsWaiting(); }));
        EXPECT_EQ(Line(), "Order Status not available.");
        EXPECT_EQ(Status()->GetState(), 0);
        EXPECT_TRUE(Status()->Activities().empty());
        EXPECT_FALSE(Status()->Grid(kOstOrderGrid)->IsWindowVisible());
    }
}

}  // namespace
}  // namespace osttest
