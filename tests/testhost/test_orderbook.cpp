// The test host's order books through its interactive port: 316-byte requests framed as the
// terminal frames them, every answer read off the socket; the other side of each trade is
// placed through the host's interface as another member's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/testhost/host_exchange.h"

using namespace testhost;
using namespace hosttest;

namespace {

// One row of the matching table: a book built by another member, one order sent by the terminal,
// and what must come back. The answers are checked on the socket, while fills and leftovers are
// checked in the host, so a row fails if the two disagree.
struct MatchCase {
    const char* name;
    // The position in this list is the identity used by fills below. The order numbers the host
    // gives out are not known until the row runs.
    std::vector<OrderSpec> resting;  // another member's orders, placed in this order
    OrderSpec order;                 // the terminal's
    std::vector<int16_t> codes;      // what the terminal gets
    // Listed in the order the trades happen, not the order of placing. In the row where a sell of
    // 100 meets buys at 9990 and 9995, the expected list is {1, 50}, {0, 50}, because the second
    // buy has the better price.
    std::vector<std::pair<int, int32_t>> fills;  // the resting order each fill met, and its quantity
    int32_t firstFillPrice;          // 0: no fill
    // Counts the terminal's own order and not what the other member still has resting. An order of
    // 100 that fills 50 leaves 50 here, or 0 when its terms have the rest cancelled.
    int32_t left;                    // the order's quantity resting afterwards
    int16_t error;                   // of the last answer
};

}  // namespace

// A row places its resting orders, sends the terminal's order through the socket, then compares
// answer codes, fills, first price, leftover quantity and error. A refused order still gets its
// echo (2001, 2011 and so on) before the 2231, so a refusal is two messages, not one.
TEST(HostOrderBooks, MatchPriceTimeAndTermsAsTheTableSays) {
    // Prices are whole numbers of hundredths, so 10005 is 100.05. In the disclosed row a sell of
    // 100 shows 50 at a time and a second sell of 50 stands behind it. A buy of 150 takes the
    // shown 50, then the second sell's 50, then the hidden 50, giving fills {0, 1, 0}. If the next
    // part kept its place the list would be {0, 0, 1}.
    const MatchCase cases[] = {
        {"a crossing limit buy trades at the resting price", {Sell(100, 10000)}, Buy(100, 10005),
         {2001, 2073, 2222}, {{0, 100}}, 10000, 0, 0},
        {"a partial fill leaves the rest resting", {Sell(50, 10000)}, Buy(100, 10000),
         {2001, 2073, 2222}, {{0, 50}}, 10000, 50, 0},
        {"a limit that does not cross rests", {Sell(50, 10010)}, Buy(50, 10005), {2001, 2073}, {}, 0, 50, 0},
        {"the better price trades first", {Sell(50, 10010), Sell(50, 10000)}, Buy(50, 10010),
         {2001, 2073, 2222}, {{1, 50}}, 10000, 0, 0},
        {"two orders at one price trade in time order", {Sell(50, 10000), Sell(50, 10000)}, Buy(50, 10000),
         {2001, 2073, 2222}, {{0, 50}}, 10000, 0, 0},
        {"a sell meets the highest buy", {Buy(50, 9990), Buy(50, 9995)}, Sell(100, 9990),
         {2001, 2073, 2222, 2222}, {{1, 50}, {0, 50}}, 9995, 0, 0},
        {"the unfilled rest of an IOC order is cancelled", {Sell(50, 10000)}, Buy(100, 10000, orderreq::kFlagIoc),
         {2001, 2073, 2222, 2075}, {{0, 50}}, 10000, 0, 0},
        {"an IOC order that meets nothing is cancelled whole", {}, Buy(50, 10000, orderreq::kFlagIoc), {2001, 2073, 2075}, {}, 0, 0, 0},
        {"a market order takes the best prices", {Sell(50, 10020), Sell(50, 10010)}, Market(Buy(100, 0)),
         {2001, 2073, 2222, 2222}, {{1, 50}, {0, 50}}, 10010, 0, 0},
        {"a market order's unfilled rest is cancelled", {Sell(50, 10000)}, Market(Buy(100, 0)),
         {2001, 2073, 2222, 2075}, {{0, 50}}, 10000, 0, 0},
        {"all-or-none waits for its whole quantity", {Sell(50, 10000)}, SpecialTerms(Buy(100, 10000), orderreq::kFlagAllOrNone),
         {2021, 2073}, {}, 0, 100, 0},
        {"all-or-none trades whole against several", {Sell(50, 10000), Sell(50, 10000)},
         SpecialTerms(Buy(100, 10000), orderreq::kFlagAllOrNone), {2021, 2073, 2222, 2222}, {{0, 50}, {1, 50}}, 10000, 0, 0},
        {"a resting all-or-none order is passed over by a smaller one",
         {SpecialTerms(Sell(100, 10000), orderreq::kFlagAllOrNone)}, Buy(50, 10000), {2001, 2073}, {}, 0, 50, 0},
        {"a minimum fill not available waits", {Sell(50, 10000)}, SpecialTerms(Buy(150, 10000), orderreq::kFlagMinFill, 100),
         {2021, 2073}, {}, 0, 150, 0},
        {"a minimum fill available trades and the rest rests", {Sell(100, 10000)},
         SpecialTerms(Buy(150, 10000), orderreq::kFlagMinFill, 100), {2021, 2073, 2222}, {{0, 100}}, 10000, 50, 0},
        {"a disclosed order's next part waits behind the orders at its price",
         {Disclosed(Sell(100, 10000), 50), Sell(50, 10000)}, Buy(150, 10000),
         {2001, 2073, 2222, 2222, 2222}, {{0, 50}, {1, 50}, {0, 50}}, 10000, 0, 0},
        {"odd lots trade among themselves", {InBook(Sell(10, 10000), 2010, 5)}, InBook(Buy(10, 10000), 2010, 5),
         {2011, 2073, 2222}, {{0, 10}}, 10000, 0, 0},
        {"an odd lot does not meet a regular-lot order", {Sell(50, 10000)}, InBook(Buy(10, 10000), 2010, 5),
         {2011, 2073}, {}, 0, 10, 0},
        {"a negotiated order meets the one naming this member at its price and quantity",
         {Negotiated(Sell(50, 10000), "M0001")}, Negotiated(Buy(50, 10000), "M0002"), {2007, 2073, 2222},
         {{0, 50}}, 10000, 0, 0},
        {"a negotiated order for another quantity waits", {Negotiated(Sell(50, 10000), "M0001")},
         Negotiated(Buy(100, 10000), "M0002"), {2007, 2073}, {}, 0, 100, 0},
        {"a negotiated order naming another member waits", {Negotiated(Sell(50, 10000), "M0003")},
         Negotiated(Buy(50, 10000), "M0002"), {2007, 2073}, {}, 0, 50, 0},
        {"a negotiated order does not meet the regular book", {Sell(50, 10000)}, Negotiated(Buy(50, 10000), "M0002"),
         {2007, 2073}, {}, 0, 50, 0},
        {"an auction order is confirmed and held", {Sell(50, 10000)}, InBook(Buy(50, 10000), 2004, 7),
         {2005, 2073}, {}, 0, 50, 0},
        {"a price off the tick is refused", {}, Buy(50, 10002), {2001, 2231}, {}, 0, 0, 16283},
        {"a quantity off the lot is refused", {}, Buy(70, 10000), {2001, 2231}, {}, 0, 0, 16328},
        {"a price outside the day's band is refused", {}, Buy(50, 20000), {2001, 2231}, {}, 0, 0, 16284},
        {"a disclosed quantity above the volume is refused", {}, Disclosed(Buy(50, 10000), 100), {2001, 2231}, {}, 0,
         0, 16324},
        {"a stop loss with its limit below its trigger is refused", {},
         [] {
             // A buy whose limit of 10000 lies under its trigger of 10050. The two prices are each
             // on the tick and the quantity is a full lot, so the error can come from nothing but
             // their order.
             OrderSpec s = InBook(Buy(50, 10000), 2080, 3);
             s.flags |= orderreq::kFlagStopLoss;
             s.trigger = 10050;
             return s;
         }(),
         {2081, 2231}, {}, 0, 0, 16315},
        {"an unknown contract is refused",
         {},
         [] {
             OrderSpec s = Buy(50, 10000);
             // Everything but the token is as in the accepted orders of the table, so the error is
             // the one for the contract.
             s.token = 4999;
             return s;
         }(),
         {2001, 2231}, {}, 0, 0, 16012},
        {"an order at the freeze quantity waits for the exchange", {Sell(5050, 10000)}, Buy(5050, 10000),
         {2001, 2170}, {}, 0, 5050, 0},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh host for each row, so resting orders, trades and recorded faults of one row
        // cannot reach the next. The trade checks below compare the host's complete list and
        // depend on this.
        Exchange x;
        ASSERT_TRUE(x.started);
        std::vector<double> resting;
        // Placed one at a time, because time priority at a price follows this order. The returned
        // numbers stay at the same index as their specs, which is what the fills refer to.
        for (const OrderSpec& s : c.resting) resting.push_back(x.Other(s));
        // The length of the expected list decides how many answers are read, so a row with a
        // missing code also stops reading too early.
        x.SendAndRead(c.order, c.codes.size());
        EXPECT_EQ(x.client->Codes(), c.codes);
        const auto trades = x.host.Trades();
        // Stops the row when the counts differ, since the loop below uses one index for both
        // lists.
        ASSERT_EQ(trades.size(), c.fills.size());
        for (size_t i = 0; i < trades.size(); ++i) {
            // The resting order is on the side opposite the terminal's: with side 1, a buy, it is
            // the trade's sell order.
            const double maker = c.order.side == 1 ? trades[i].sellOrder : trades[i].buyOrder;
            EXPECT_EQ(maker, resting[static_cast<size_t>(c.fills[i].first)]) << "fill " << i;
            EXPECT_EQ(trades[i].quantity, c.fills[i].second) << "fill " << i;
        }
        // Rows without a fill have 0 here, and at(0) would throw on their empty trade list.
        if (c.firstFillPrice) {
            EXPECT_EQ(trades.at(0).price, c.firstFillPrice);
        }
        int32_t left = 0;
        // The book still holds the other member's orders in rows where nothing matched, so entries
        // are filtered by user. In the row with a buy of 100 against a sell of 50 for another
        // contract term, both rest and 100 is counted, not 150.
        for (const BookEntry& e : x.host.BookOrders(c.order.token))
            if (e.userId == kDealer) left += e.remaining;
        EXPECT_EQ(left, c.left);
        // Offset 12 holds the error code. It is checked on the last message, which is the refusal
        // in refused rows and a confirmation, trade or cancellation with 0 in the others.
        EXPECT_EQ(I16At(x.client->messages.back(), 12), c.error);
        // A business refusal is not a fault: the fault list is for requests whose numbering or
        // layout is wrong, so it stays empty even in the rows that expect 2231.
        EXPECT_TRUE(x.host.OrderFaults().empty());
    }
}

// Checks the fields by raw byte offset, as a client with its own idea of the layout would read
// them. Quantities and prices are chosen to differ from one another, so a value written at the
// wrong offset shows up: 150 ordered, 100 filled, 50 left, limit 10005, fill price 10000.
TEST(HostOrderBooks, TheAnswersCarryTheOrderAndTheTradeWhereTheTerminalReadsThem) {
    Exchange x;
    ASSERT_TRUE(x.started);
    const double sell = x.Other(Sell(100, 10000));
    ASSERT_NE(sell, 0);
    OrderSpec buy = Buy(150, 10005);
    // Seven characters for a ten-byte field. The checks below expect three trailing spaces, so the
    // padding is tested along with the text.
    buy.account = "ACC0001";
    x.SendAndRead(buy, 3);
    ASSERT_EQ(x.client->Codes(), (std::vector<int16_t>{2001, 2073, 2222}));
    // These are references into the client's message list, taken after the last read of this test.
    // Reading more messages while holding them could move what they refer to.
    const Bytes& echo = x.client->messages[0];
    const Bytes& confirmed = x.client->messages[1];
    const Bytes& trade = x.client->messages[2];
    EXPECT_EQ(I16At(confirmed, 38), 316);
    const double number = NumberAt(confirmed, 98);
    EXPECT_GT(number, 0);
    // The echo already carries the number that the confirmation gives, so the order is numbered
    // before the first answer goes out.
    EXPECT_EQ(NumberAt(echo, 98), number);
    EXPECT_GT(I32At(confirmed, 152), 0);                   // entry time
    // Equal is allowed: an order that has just been entered has not been changed since.
    EXPECT_GE(I32At(confirmed, 160), I32At(confirmed, 152));  // last modified
    EXPECT_EQ(I32At(confirmed, 54), kToken);
    EXPECT_EQ(I16At(confirmed, 116), 1);
    EXPECT_EQ(I16At(confirmed, 118), 1);
    // The full 150, although 100 of it trades at once. The confirmation describes the order as
    // entered, and the trade message that follows reports the reduced quantity.
    EXPECT_EQ(I32At(confirmed, 128), 150);
    EXPECT_EQ(I32At(confirmed, 140), 10005);
    EXPECT_EQ(TermsAt(confirmed, 164), orderreq::kFlagDay);
    EXPECT_EQ(std::string(confirmed.begin() + 106, confirmed.begin() + 116), "ACC0001   ");

    // A trade message has its own layout, 296 bytes long against 316 for the confirmation. The
    // order number sits at 40 here and at 98 there, so offsets must not be carried over from one
    // to the other.
    EXPECT_EQ(I16At(trade, 38), 296);
    EXPECT_EQ(NumberAt(trade, 40), number);
    EXPECT_EQ(std::string(trade.begin() + 48, trade.begin() + 53), "M0001");
    EXPECT_EQ(I32At(trade, 54), kDealer);
    EXPECT_EQ(I16At(trade, 68), 1);
    EXPECT_EQ(I32At(trade, 70), 150);      // volume
    // 150 ordered less the 100 filled. The volume checked above stays at 150, so the two fields
    // together tell how far the order has got.
    EXPECT_EQ(I32At(trade, 78), 50);       // remaining after the trade
    EXPECT_EQ(I32At(trade, 86), 10005);    // the order's price
    EXPECT_EQ(TermsAt(trade, 90), orderreq::kFlagDay);
    EXPECT_EQ(I32At(trade, 100), 100);     // fill quantity
    // The resting sell's price, not the buy's limit of 10005 that the same message carries at 86.
    EXPECT_EQ(I32At(trade, 104), 10000);   // fill price
    EXPECT_EQ(I32At(trade, 108), 100);     // filled today
    EXPECT_EQ(NumberAt(trade, 118), sell);  // the counter order
    EXPECT_EQ(std::string(trade.begin() + 126, trade.begin() + 131), "M0002");
    EXPECT_EQ(trade[166], '1');
    EXPECT_EQ(std::string(trade.begin() + 58, trade.begin() + 68), "ACC0001   ");

    // The other side's record, kept by the host (its user has no connection).
    std::vector<OrderMessage> theirs;
    // The list kept by the host holds messages for more than one user and code, so it is narrowed
    // to the other user's trades before being counted.
    for (const OrderMessage& m : x.host.OrderMessages())
        if (m.userId == kOtherUser && m.Code() == 2222) theirs.push_back(m);
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_EQ(NumberAt(theirs[0].msg, 40), sell);
    EXPECT_EQ(NumberAt(theirs[0].msg, 118), number);
    // The sell of 100 was filled completely, while the dealer's side of the same trade still shows
    // 50. Each side's message must be built from its own order.
    EXPECT_EQ(I32At(theirs[0].msg, 78), 0);
    EXPECT_EQ(I32At(theirs[0].msg, 96), I32At(trade, 96));  // one fill number for both sides
}

// When one user owns both orders, the trade produces two messages on the same connection. The buy
// side comes first and the sell side second, even though the sell was the order resting.
TEST(HostOrderBooks, BothSidesOfATradeOfTheSignedOnUserReachTheTerminal) {
    Exchange x;
    ASSERT_TRUE(x.started);
    x.SendAndRead(Sell(50, 10000), 2);
    // Four answers: echo and confirmation for the buy, then one trade message for each side.
    x.SendAndRead(Buy(50, 10000), 4);
    EXPECT_EQ(x.client->Codes(), (std::vector<int16_t>{2001, 2073, 2001, 2073, 2222, 2222}));
    const Bytes& first = x.client->messages[4];
    const Bytes& second = x.client->messages[5];
    EXPECT_EQ(I16At(first, 68), 1);
    EXPECT_EQ(I16At(second, 68), 2);
    // Each message names the other's order as its counter order, so the two must refer to each
    // other crosswise.
    EXPECT_EQ(NumberAt(first, 118), NumberAt(second, 40));
    EXPECT_EQ(NumberAt(second, 118), NumberAt(first, 40));
}

// Follows one order through modification, a trade caused by modification, and cancellation, then
// tries the changes that must be refused. The steps depend on one another: each change is built
// from the latest message about the order.
TEST(HostOrderBooks, ModificationAndCancellationOfRestingAndTradedOrders) {
    Exchange x;
    ASSERT_TRUE(x.started);
    x.SendAndRead(Buy(100, 9990), 2);
    const double number = NumberAt(*x.Last(2073), 98);

    // A new price and quantity: 2041, then 2074 with what the book now holds.
    OrderSpec change = Buy(150, 9995);
    change.code = 2040;
    change.orderNumber = number;
    change.flags |= orderreq::kFlagModify;
    size_t from = x.client->messages.size();
    // AsOf fills the request with the state of the order taken from a message the terminal
    // received. The host refuses a change made from an older state, so the message has to be the
    // most recent one for that order.
    x.SendAndRead(AsOf(change, *x.Last(2073)), 2);
    EXPECT_EQ(x.CodesFrom(from), (std::vector<int16_t>{2041, 2074}));
    // A copy, because this message is needed again after more answers have been read.
    const Bytes modified = *x.Last(2074);
    EXPECT_EQ(NumberAt(modified, 98), number);
    EXPECT_EQ(I32At(modified, 140), 9995);
    EXPECT_EQ(I32At(modified, 128), 150);
    EXPECT_EQ(I16At(modified, 12), 0);
    // Still one entry: the modification replaced the order in the book and did not add a second
    // one.
    ASSERT_EQ(x.host.BookOrders(kToken).size(), 1u);
    EXPECT_EQ(x.host.BookOrders(kToken)[0].price, 9995);

    // Modified to cross: it trades at once.
    x.Other(Sell(50, 10000));
    change.price = 10000;
    from = x.client->messages.size();
    x.SendAndRead(AsOf(change, modified), 3);
    EXPECT_EQ(x.CodesFrom(from), (std::vector<int16_t>{2041, 2074, 2222}));

    // Cancelled: 2071, then 2075 with the quantity that was left.
    OrderSpec cancel = Buy(100, 10000);
    cancel.code = 2070;
    cancel.orderNumber = number;
    from = x.client->messages.size();
    // The trade is the latest news of the order, not the 2074 before it. Of the 150, 50 traded,
    // which is why the cancellation below reports 100.
    x.SendAndRead(AsOf(cancel, *x.Last(2222)), 2);
    EXPECT_EQ(x.CodesFrom(from), (std::vector<int16_t>{2071, 2075}));
    EXPECT_EQ(I32At(*x.Last(2075), 128), 100);
    EXPECT_EQ(I16At(*x.Last(2075), 12), 0);
    EXPECT_TRUE(x.host.BookOrders(kToken).empty());

    // An order traded in full can be neither cancelled nor modified; an unknown one is not found.
    x.Other(Sell(50, 10000));
    x.SendAndRead(Buy(50, 10000), 3);
    const double traded = NumberAt(*x.Last(2073), 98);
    cancel.orderNumber = traded;
    from = x.client->messages.size();
    // Sent without AsOf, since what is tested is that an order no longer in the book is refused.
    // The code tells a traded order (16344) from one the host cannot find (16273).
    x.SendAndRead(cancel, 2);
    EXPECT_EQ(x.CodesFrom(from), (std::vector<int16_t>{2071, 2072}));
    EXPECT_EQ(I16At(*x.Last(2072), 12), 16344);
    EXPECT_EQ(NumberAt(*x.Last(2072), 98), traded);
    change.orderNumber = traded;
    x.SendAndRead(change, 2);
    // The modification has its own refusal message and code for the same situation: 2042 with
    // 16346, against 2072 with 16344 for the cancellation.
    EXPECT_EQ(I16At(*x.Last(2042), 12), 16346);
    cancel.orderNumber = 12345;
    x.SendAndRead(cancel, 2);
    EXPECT_EQ(I16At(*x.Last(2072), 12), 16273);

    // Another member's order is not the dealer's to cancel.
    cancel.orderNumber = x.Other(Sell(50, 10100));
    x.SendAndRead(cancel, 2);
    EXPECT_EQ(I16At(*x.Last(2072), 12), 16273);
    EXPECT_EQ(x.host.BookOrders(kToken).size(), 1u);
}

// Uses two orders at one price to see who is first in line, by sending a buy that can fill just
// one of them. The first half lowers a quantity, the second raises one.
TEST(HostOrderBooks, AModificationKeepsItsPlaceOnlyWhenItLowersTheQuantityAtThePrice) {
    Exchange x;
    ASSERT_TRUE(x.started);
    x.SendAndRead(Sell(100, 10000), 2);
    const double mine = NumberAt(*x.Last(2073), 98);
    x.Other(Sell(50, 10000));
    OrderSpec change = Sell(50, 10000);
    change.code = 2040;
    change.orderNumber = mine;
    x.SendAndRead(AsOf(change, *x.Last(2073)), 2);  // less at the same price: still first
    x.Other(Buy(50, 10000));
    ASSERT_EQ(x.host.Trades().size(), 1u);
    // Both sells are now 50 at 10000, so quantity cannot decide. The trade goes to the modified
    // order because it kept its earlier time.
    EXPECT_EQ(x.host.Trades()[0].sellOrder, mine);

    // At 100.10: first, then more, and behind the other member's order that came between.
    x.SendAndRead(Sell(50, 10010), 2);
    const double again = NumberAt(*x.Last(2073), 98);
    const double theirs = x.Other(Sell(50, 10010));
    change.orderNumber = again;
    change.price = 10010;
    // The price stays at 10010 and the quantity goes from 50 to 100, so the increase is the single
    // reason for losing the place.
    change.volume = 100;
    x.SendAndRead(AsOf(change, *x.Last(2073)), 2);
    // The buy of 100 uses 50 on the sell left at 10000 from the first half, which leaves 50 for
    // 10010. That makes three trades in the test, and the third shows who stands first at 10010.
    x.Other(Buy(100, 10010));  // the other member's 100.00 first, then the first at 100.10
    ASSERT_EQ(x.host.Trades().size(), 3u);
    EXPECT_EQ(x.host.Trades()[2].sellOrder, theirs);
}

// Six orders with different lifetimes are carried over two day ends. The day order, the one good
// for one day and the one whose time falls before the next day go on the first; the one good for
// two days goes on the second; two remain.
TEST(HostOrderBooks, AtTheDaysEndDayOrdersGoAndGoodTillOrdersLastTheirTime) {
    Exchange x;
    ASSERT_TRUE(x.started);
    // The goodTill values in the table are of two kinds: 1 and 2 count trading days, while values
    // near this one are points in time in seconds. An order with nextDay - 1 has run out when the
    // next day begins.
    const int32_t nextDay = 1500000000;
    struct Resting {
        uint16_t flags;
        int32_t goodTill;
        int lastDay;  // the day's end that cancels it (0: none)
    };
    const Resting orders[] = {
        {orderreq::kFlagDay, 0, 1},          {orderreq::kFlagGtc, 0, 0},           {0, 1, 1}, {0, 2, 2},
        {0, nextDay - 1, 1},                 {0, nextDay + 86400 * 5, 0},
    };
    std::vector<double> numbers;
    for (const Resting& r : orders) {
        OrderSpec s = Buy(50, 9990, r.flags);
        s.goodTill = r.goodTill;
        x.SendAndRead(s, 2);
        numbers.push_back(NumberAt(*x.Last(2073), 98));
    }
    for (int day = 1; day <= 2; ++day) {
        const size_t from = x.client->messages.size();
        // Day 1 ends with the next day starting at nextDay, day 2 with one 86400 seconds later.
        // The order good until nextDay + 86400 * 5 outlasts both.
        x.host.EndTradingDay(nextDay + 86400 * (day - 1));
        // No request is sent here, so there is no number of answers to wait for. The socket is
        // drained instead, which also catches a cancellation that should not have come.
        x.client->Drain(200);
        std::vector<double> gone;
        for (size_t i = from; i < x.client->messages.size(); ++i) {
            const Bytes& m = x.client->messages[i];
            ASSERT_EQ(I16At(m, 10), 2075);
            EXPECT_EQ(m[46], 'C');  // by the exchange
            gone.push_back(NumberAt(m, 98));
        }
        std::vector<double> expected;
        for (size_t i = 0; i < std::size(orders); ++i)
            if (orders[i].lastDay == day) expected.push_back(numbers[i]);
        // Compares the numbers in sequence, so the cancellations must arrive in the order the
        // orders were entered: the first, third and fifth on day 1, the fourth on day 2.
        EXPECT_EQ(gone, expected) << "day " << day;
    }
    // The good-till-cancelled order and the one dated five days on.
    EXPECT_EQ(x.host.BookOrders(kToken).size(), 2u);
}

// Moves the last price with trades between other members and watches when the dealer's waiting
// orders wake. A buy stop wakes when the price rises to its trigger and then keeps its limit; the
// market-if-touched sell also wakes on a rise, but takes whatever price the book offers.
TEST(HostOrderBooks, StopLossAndMarketIfTouchedTriggerWhenTheLastPriceReachesThem) {
    Exchange x;
    ASSERT_TRUE(x.started);
    OrderSpec stop = InBook(Buy(50, 10100), 2080, 3);
    stop.flags |= orderreq::kFlagStopLoss;
    stop.trigger = 10050;
    // Two answers, as for any order that rests. The host lists it among the book's orders but
    // marks it as waiting, so it cannot be matched yet.
    x.SendAndRead(stop, 2);
    EXPECT_EQ(x.client->Codes(), (std::vector<int16_t>{2081, 2073}));
    const double number = NumberAt(*x.Last(2073), 98);
    ASSERT_EQ(x.host.BookOrders(kToken).size(), 1u);
    EXPECT_TRUE(x.host.BookOrders(kToken)[0].waiting);

    // A sell at 10,100 waits; trades below the trigger leave the stop alone.
    x.Other(Sell(50, 10100));
    x.Other(Sell(50, 10040));
    // Trades at 10040, ten below the trigger of 10050. The sell at 10100 is within the stop's
    // limit, so a stop that was already active would have traded with it.
    x.Other(Buy(50, 10040), "M0003");
    x.client->Drain(200);
    EXPECT_EQ(x.client->messages.size(), 2u);

    // A trade at the trigger: 2212, then the order enters the book and meets the waiting sell.
    x.Other(Sell(50, 10050));
    x.Other(Buy(50, 10050), "M0003");
    // ReadCount takes the total number of messages held, not the number of new ones as SendAndRead
    // does: two from entering the stop, plus the trigger and the trade.
    ASSERT_TRUE(x.client->ReadCount(4));
    x.client->Drain(100);
    EXPECT_EQ(x.CodesFrom(2), (std::vector<int16_t>{2212, 2222}));
    const Bytes& trigger = x.client->messages[2];
    EXPECT_EQ(I16At(trigger, 38), 296);
    EXPECT_EQ(NumberAt(trigger, 40), number);
    EXPECT_EQ(trigger[166], '3');
    EXPECT_EQ(TermsAt(trigger, 90) & orderreq::kFlagStopLoss, orderreq::kFlagStopLoss);
    EXPECT_GT(I32At(trigger, 114), 0);
    // The stop's limit and the waiting sell are both 10100. The 10050 that set it off is the price
    // of somebody else's trade.
    EXPECT_EQ(I32At(x.client->messages[3], 104), 10100);

    // Market-if-touched: a sell that triggers when the price rises to it, then trades at market.
    OrderSpec touched = Market(InBook(Sell(50, 0), 2080, 3));
    touched.flags |= orderreq::kFlagMarketIfTouched;
    touched.trigger = 10200;
    x.SendAndRead(touched, 2);
    x.Other(Buy(50, 10150));
    x.Other(Sell(50, 10200), "M0003");
    x.Other(Buy(50, 10200));  // the trade at 10,200 touches it; it sells to the 10,150 buy
    ASSERT_TRUE(x.client->ReadCount(8));
    x.client->Drain(100);
    EXPECT_EQ(x.CodesFrom(6), (std::vector<int16_t>{2212, 2222}));
    EXPECT_EQ(I32At(x.client->messages[7], 104), 10150);
}

// An auction's held orders trade when it closes: each in time order meets the earlier orders of the
// other side, at the earlier order's price; another auction's orders stay held.
TEST(HostOrderBooks, AnAuctionsOrdersTradeAmongThemselvesWhenItCloses) {
    Exchange x;
    ASSERT_TRUE(x.started);
    // Puts an order in the auction book under the given auction number. Orders of different
    // numbers share the book but must not meet when one auction is closed.
    auto auction = [](OrderSpec s, int16_t number) {
        s = InBook(s, 2004, 7);
        s.auction = number;
        return s;
    };
    x.SendAndRead(auction(Buy(100, 10010), 31), 2);
    EXPECT_EQ(x.client->Codes(), (std::vector<int16_t>{2005, 2073}));
    const double own = NumberAt(*x.Last(2073), 98);
    const double lower = x.Other(auction(Sell(50, 10000), 31));
    // At 10020 this sell cannot meet the dealer's 10010, so it stays unmatched until the later buy
    // at 10030 comes up in time order.
    const double above = x.Other(auction(Sell(100, 10020), 31));  // above the dealer's buy
    const double otherAuction = x.Other(auction(Sell(50, 9990), 32));
    const double later = x.Other(auction(Buy(100, 10030), 31));
    ASSERT_TRUE(lower != 0 && above != 0 && otherAuction != 0 && later != 0);
    // The prices already cross, 10000 against 10010, so the empty list shows that the orders are
    // held until the close.
    EXPECT_TRUE(x.host.Trades().empty());

    // Returns the number of trades made.
    ASSERT_EQ(x.host.CloseAuction(kToken, 31), 2);
    const std::vector<HostTrade> trades = x.host.Trades();
    ASSERT_EQ(trades.size(), 2u);
    struct Expected {
        double buy, sell;
        int32_t quantity, price;
    };
    // The first pair trades at 10010 because the dealer's buy came before the sell; the second at
    // 10020 because there the sell came before the buy. The earlier order sets the price whichever
    // side it is on.
    const Expected expected[] = {{own, lower, 50, 10010}, {later, above, 100, 10020}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(trades[i].buyOrder, expected[i].buy) << i;
        EXPECT_EQ(trades[i].sellOrder, expected[i].sell) << i;
        EXPECT_EQ(trades[i].quantity, expected[i].quantity) << i;
        EXPECT_EQ(trades[i].price, expected[i].price) << i;
    }
    // The dealer's side: the auction book and the auction's number, where the terminal reads them.
    ASSERT_TRUE(x.client->ReadCount(3));
    const Bytes trade = *x.Last(2222);
    EXPECT_EQ(trade[host_trade::kBookDigit], '7');
    EXPECT_EQ(I32At(trade, host_trade::kGoodTill), 31);
    EXPECT_EQ(NumberAt(trade, host_trade::kOrderNumber), own);
    EXPECT_EQ(I32At(trade, host_trade::kFillQty), 50);
    EXPECT_EQ(I32At(trade, host_trade::kRemaining), 50);

    // What is left stays held: the dealer's rest and the other auction's order.
    std::vector<std::pair<int32_t, int32_t>> held;
    for (const BookEntry& e : x.host.BookOrders(kToken)) held.emplace_back(e.price, e.remaining);
    // Sorted by price so that the comparison does not depend on the order in which the book lists
    // its entries.
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, (std::vector<std::pair<int32_t, int32_t>>{{9990, 50}, {10010, 50}}));
    // Closing again makes no trades: auction 31 has just the dealer's remaining buy of 50, and
    // auction 32 a single sell, so neither has two sides.
    EXPECT_EQ(x.host.CloseAuction(kToken, 31), 0);
    EXPECT_EQ(x.host.CloseAuction(kToken, 32), 0);
    EXPECT_EQ(x.host.Trades().size(), 2u);

    // An order without a price trades at its counter order's.
    ASSERT_NE(x.Other(auction(Sell(50, 0), 33)), 0);
    x.SendAndRead(auction(Buy(50, 10040), 33), 2);
    ASSERT_EQ(x.host.CloseAuction(kToken, 33), 1);
    EXPECT_EQ(x.host.Trades().back().price, 10040);
    EXPECT_EQ(x.host.Trades().back().quantity, 50);
}

TEST(HostOrderBooks, AFrozenOrderWaitsForTheExchangesApprovalOrRefusal) {
    Exchange x;
    ASSERT_TRUE(x.started);
    // An order of the same size from another member, resting without any approval call. It is what
    // the dealer's buy trades with once it is released.
    x.Other(Sell(5050, 10000));
    x.SendAndRead(Buy(5050, 10000), 2);
    EXPECT_EQ(x.client->Codes(), (std::vector<int16_t>{2001, 2170}));
    const double frozen = NumberAt(*x.Last(2170), 98);
    ASSERT_TRUE(x.host.ApproveFreeze(frozen));
    ASSERT_TRUE(x.client->ReadCount(5));
    // The confirmation comes after the approval and matching after that, so a frozen order goes
    // through the usual entry steps late and keeps the number it was given in the 2170.
    EXPECT_EQ(x.CodesFrom(2), (std::vector<int16_t>{2171, 2073, 2222}));
    EXPECT_EQ(NumberAt(*x.Last(2073), 98), frozen);
    // A decision can be made once. The order is no longer frozen, so a second approval reports
    // failure.
    EXPECT_FALSE(x.host.ApproveFreeze(frozen));

    x.SendAndRead(Buy(6000, 10000), 2);
    const double refused = NumberAt(*x.Last(2170), 98);
    ASSERT_TRUE(x.host.RejectFreeze(refused));
    ASSERT_TRUE(x.client->ReadCount(8));
    // Seven messages were held before the decision: five from the first order and two from this
    // one. The refusal is the eighth.
    EXPECT_EQ(x.CodesFrom(7), (std::vector<int16_t>{2173}));
    EXPECT_TRUE(x.host.BookOrders(kToken).empty());

    // Decided at once when the host is told to.
    x.host.SetFreezeHandling(FreezeHandling::Reject);
    size_t from = x.client->messages.size();
    x.SendAndRead(Buy(6000, 10000), 3);
    EXPECT_EQ(x.CodesFrom(from), (std::vector<int16_t>{2001, 2170, 2173}));
    x.host.SetFreezeHandling(FreezeHandling::Approve);
    from = x.client->messages.size();
    x.SendAndRead(Buy(6000, 10000), 4);
    // No trade this time, as the earlier sell is gone and the approved buy has nothing to meet.
    EXPECT_EQ(x.CodesFrom(from), (std::vector<int16_t>{2001, 2170, 2171, 2073}));
}

TEST(HostOrderBooks, RefusalsCarryTheHostsErrorAndReasonCodes) {
    {
        // Scripted: the next two new orders, and one cancellation.
        Exchange x;
        ASSERT_TRUE(x.started);
        // Error code, reason code and how many requests it applies to. With a count of 2, the
        // first two of the three buys below are refused and the third is entered.
        x.host.ScriptOrderRefusal(2000, {16000, 35, 2});
        x.host.ScriptOrderRefusal(2070, {16387, 0, 1});
        for (int i = 0; i < 3; ++i) x.SendAndRead(Buy(50, 9990), 2);
        EXPECT_EQ(x.client->Codes(), (std::vector<int16_t>{2001, 2231, 2001, 2231, 2001, 2073}));
        const Bytes& refused = x.client->messages[1];
        EXPECT_EQ(I16At(refused, 12), 16000);
        EXPECT_EQ(I16At(refused, 48), 35);
        // A refused order has a number too, the same in the echo and in the refusal, so the
        // terminal can tie the two together.
        EXPECT_EQ(NumberAt(refused, 98), NumberAt(x.client->messages[0], 98));
        OrderSpec cancel = Buy(50, 9990);
        cancel.code = 2070;
        cancel.orderNumber = NumberAt(*x.Last(2073), 98);
        cancel = AsOf(cancel, *x.Last(2073));
        x.SendAndRead(cancel, 2);
        EXPECT_EQ(I16At(*x.Last(2072), 12), 16387);
        // The identical request now succeeds: the scripted refusal was used up by the one before,
        // and that refusal left the order unchanged, so the state the request was made from is
        // still current.
        x.SendAndRead(cancel, 2);
        EXPECT_EQ(x.client->Codes().back(), 2075);
    }
    {
        // A contract not open: "Contract" "is not active."
        Exchange x(kDealer, [](CTestHost& h) {
            // Changes the contract in the host's market through the setup function given to the
            // constructor. The order itself is an ordinary one, so the refusal comes from the
            // contract's status.
            h.EditMarket([](HostMarket& m) { m.FindContract(kTokenOption)->status[0] = 3; });
        });
        ASSERT_TRUE(x.started);
        OrderSpec s = Buy(50, 10000);
        s.token = kTokenOption;
        x.SendAndRead(s, 2);
        EXPECT_EQ(I16At(*x.Last(2231), 12), 16285);
        EXPECT_EQ(I16At(*x.Last(2231), 48), 20);
    }
    {
        // An inquiry user may not enter, change or cancel orders.
        Exchange x(77, [](CTestHost& h) { h.AddLogonUser(77, "Inq@0077", 3, "M0001", 1, "INQUIRY SEVENTY SEVEN"); });
        ASSERT_TRUE(x.started);
        x.SendAndRead(Buy(50, 10000), 2);
        EXPECT_EQ(x.client->Codes(), (std::vector<int16_t>{2001, 2231}));
        EXPECT_EQ(I16At(*x.Last(2231), 12), 16372);
        EXPECT_TRUE(x.host.BookOrders(kToken).empty());
    }
}

// Separates two kinds of fault. A request number out of sequence is recorded and the order still
// answered, while a layout the host does not take is recorded and left unanswered. Neither ends
// the connection.
TEST(HostOrderBooks, RequestNumbersThatRepeatOrFallAndBrokenLayoutsAreRecorded) {
    Exchange x;
    ASSERT_TRUE(x.started);
    OrderSpec s = Buy(50, 9990);
    // Gaps are allowed: 9 after 6 rises, and rising is what is required.
    for (int32_t n : {5, 6, 9}) {
        s.sequence = n;
        x.SendAndRead(s, 2);
    }
    EXPECT_TRUE(x.host.OrderFaults().empty());
    for (int32_t n : {9, 7}) {
        s.sequence = n;
        x.SendAndRead(s, 2);  // answered all the same
    }
    const auto faults = x.host.OrderFaults();
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_NE(faults[0].find("number 9 repeated"), std::string::npos) << faults[0];
    EXPECT_NE(faults[1].find("number 7 after 9"), std::string::npos) << faults[1];
    // Five requests with two answers each. The same figure is checked again below to show that the
    // broken requests add nothing.
    EXPECT_EQ(x.client->messages.size(), 10u);

    // Layouts the host does not take: not answered, recorded.
    s.sequence = 20;
    Bytes shortOne = BuildOrderRequest(s);
    shortOne.resize(300);
    // The length field is changed along with the size. The frame is then consistent in itself, and
    // what the host objects to is 300 in place of 316.
    WriteBE16(shortOne.data() + 38, 300);
    Bytes wrongBook = BuildOrderRequest(s);
    WriteBE16(wrongBook.data() + 116, 2);
    Bytes noMarker = BuildOrderRequest(s);
    noMarker[219] = ' ';
    for (const Bytes& b : {shortOne, wrongBook, noMarker}) ASSERT_TRUE(x.client->Send(b));
    // With no answers to read, the test waits on the host's side for the five earlier requests and
    // these three. Looking at the faults sooner could miss some of them.
    ASSERT_TRUE(x.host.WaitForFrames(8, 2000));
    x.client->Drain(200);
    EXPECT_EQ(x.client->messages.size(), 10u);
    const auto more = x.host.OrderFaults();
    // The list is not cleared by reading it: the two numbering faults come first, then one per
    // broken layout in the order sent.
    ASSERT_EQ(more.size(), 5u);
    EXPECT_NE(more[2].find("length 300"), std::string::npos) << more[2];
    EXPECT_NE(more[3].find("book 2"), std::string::npos) << more[3];
    EXPECT_NE(more[4].find("219"), std::string::npos) << more[4];
    EXPECT_TRUE(x.host.IsConnected());
}

TEST(HostOrderBooks, ARequestBeforeASignOnIsNotAnswered) {
    // User 0 connects without signing on.
    Exchange x(0);
    ASSERT_TRUE(x.started);
    // Send alone, since waiting for answers would be waiting for something that must not come.
    x.Send(Buy(50, 10000));
    ASSERT_TRUE(x.host.WaitForFrames(1, 2000));
    x.client->Drain(200);
    EXPECT_TRUE(x.client->messages.empty());
    ASSERT_EQ(x.host.OrderFaults().size(), 1u);
    EXPECT_TRUE(x.host.BookOrders(kToken).empty());
}

TEST(HostOrderBooks, SimulatedMembersRestBothSidesSoAMarketableOrderTradesAtOnce) {
    Exchange x;
    ASSERT_TRUE(x.started);
    // Two orders on each side of a contract that trades, hence four in the book. The setting
    // reaches the option as well, which the check below shows.
    x.host.SetRestingDepth(2);
    const auto book = x.host.BookOrders(kToken);
    ASSERT_EQ(book.size(), 4u);
    for (const BookEntry& e : book) EXPECT_EQ(e.userId, COrderBooks::kSimulatedUser);
    EXPECT_FALSE(x.host.BookOrders(kTokenOption).empty());
    EXPECT_TRUE(x.host.BookOrders(1).empty());  // an underlying does not trade

    // A quantity large enough to go through the best sell level at 10005 and on to the next at
    // 10010, so two trades come back from one order.
    x.SendAndRead(Market(Buy(1000, 0)), 4);
    EXPECT_EQ(x.client->Codes(), (std::vector<int16_t>{2001, 2073, 2222, 2222}));
    EXPECT_EQ(I32At(x.client->messages[2], 104), 10005);
    EXPECT_EQ(I32At(x.client->messages[3], 104), 10010);
    // The members put their orders back.
    EXPECT_EQ(x.host.BookOrders(kToken).size(), 4u);
    // A depth of 0 takes the simulated orders out again. Nothing of the dealer's is left resting,
    // so the book ends up empty.
    x.host.SetRestingDepth(0);
    EXPECT_TRUE(x.host.BookOrders(kToken).empty());
}

TEST(HostOrderBooks, AChangeMadeFromAnOlderStateOfTheOrderIsRefused) {
    // The dealer fetched the order for 150; 50 traded before the modification went. Going ahead
    // would put 150 back in the book beside the 50 traded.
    Exchange x;
    ASSERT_TRUE(x.started);
    x.SendAndRead(Buy(150, 10000), 2);
    // A copy kept on purpose from before the trade. It plays the part of the outdated state in the
    // two requests below.
    const Bytes fetched = *x.Last(2073);
    const double number = NumberAt(fetched, 98);
    x.Other(Sell(50, 10000));
    // Waits until the terminal has been told of the trade. From this point the book is ahead of
    // the fetched copy.
    ASSERT_TRUE(x.client->ReadCount(3));
    const Bytes traded = *x.Last(2222);

    OrderSpec change = Buy(150, 10005);
    change.code = 2040;
    change.orderNumber = number;
    OrderSpec cancel = Buy(150, 10000);
    cancel.code = 2070;
    cancel.orderNumber = number;
    size_t from = x.client->messages.size();
    x.SendAndRead(AsOf(change, fetched), 2);
    x.SendAndRead(AsOf(cancel, fetched), 2);
    EXPECT_EQ(x.CodesFrom(from), (std::vector<int16_t>{2041, 2042, 2071, 2072}));
    EXPECT_EQ(I16At(*x.Last(2042), 12), 16346);
    // A stale cancellation has its own code, 16343, apart from the 16344 given for an order
    // already traded in full.
    EXPECT_EQ(I16At(*x.Last(2072), 12), 16343);
    // The refusals show the order as the book holds it.
    EXPECT_EQ(I32At(*x.Last(2042), 128), 100);
    // Of the 150, 100 is open (at 128) and 50 traded (at 136), which gives the terminal what it
    // needs to bring its view up to date.
    EXPECT_EQ(I32At(*x.Last(2042), 136), 50);
    ASSERT_EQ(x.host.BookOrders(kToken).size(), 1u);
    EXPECT_EQ(x.host.BookOrders(kToken)[0].remaining, 100);
    EXPECT_EQ(x.host.BookOrders(kToken)[0].price, 10000);

    // Made again from the trade, the order as it now is: taken.
    change.volume = 100;
    from = x.client->messages.size();
    x.SendAndRead(AsOf(change, traded), 2);
    EXPECT_EQ(x.CodesFrom(from), (std::vector<int16_t>{2041, 2074}));
    EXPECT_EQ(I32At(*x.Last(2074), 128), 100);
    EXPECT_EQ(I32At(*x.Last(2074), 132), 150);  // volume: 50 traded and 100 open
    // The modification changed the order again, so the cancellation has to start from the 2074.
    // The trade message is out of date by now.
    x.SendAndRead(AsOf(cancel, *x.Last(2074)), 2);
    EXPECT_EQ(x.client->Codes().back(), 2075);
    EXPECT_TRUE(x.host.BookOrders(kToken).empty());
}

// Resting orders with terms have to be tried again whenever an order arrives, because the newcomer
// may complete a quantity it could not supply alone. In the first case the sells of 50 and 50 make
// the 100 the all-or-none buy needs, and both trade at the buy's 10000, though one asked for 9995.
TEST(HostOrderBooks, RestingOrdersTradeAsSoonAsTheirTermsCanBeMet) {
    struct Case {
        const char* name;
        std::vector<std::pair<OrderSpec, const char*>> orders;  // placed in turn, with their member
        std::vector<std::pair<int32_t, int32_t>> trades;        // quantity and price
        std::vector<int32_t> left;                              // what rests, in arrival order
    };
    const OrderSpec aon = SpecialTerms(Buy(100, 10000), orderreq::kFlagAllOrNone);
    const Case cases[] = {
        {"a resting all-or-none buy fills once two sells make its quantity, at its own price",
         {{aon, "M0002"}, {Sell(50, 10000), "M0003"}, {Sell(50, 9995), "M0004"}},
         {{50, 10000}, {50, 10000}},
         {}},
        {"an all-or-none order that still cannot fill leaves the smaller order resting",
         {{aon, "M0002"}, {Sell(50, 9995), "M0003"}},
         {},
         {100, 50}},
        {"a resting minimum-fill buy trades once its minimum is there, the rest rests",
         {{SpecialTerms(Buy(150, 10000), orderreq::kFlagMinFill, 100), "M0002"}, {Sell(50, 10000), "M0003"},
          {Sell(50, 10000), "M0004"}},
         {{50, 10000}, {50, 10000}},
         {50}},
        {"a resting all-or-none sell passed over by smaller buys fills when they make its quantity",
         {{SpecialTerms(Sell(100, 10000), orderreq::kFlagAllOrNone), "M0002"}, {Buy(50, 10000), "M0003"},
          {Buy(50, 10005), "M0004"}},
         {{50, 10000}, {50, 10000}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exchange x;
        ASSERT_TRUE(x.started);
        // Each spec goes in under its own member. An order that got no number ends the case here,
        // before its absence could be mistaken for a matching result.
        for (const auto& [spec, member] : c.orders) ASSERT_GT(x.Other(spec, member), 0);
        const auto trades = x.host.Trades();
        ASSERT_EQ(trades.size(), c.trades.size());
        for (size_t i = 0; i < trades.size(); ++i) {
            EXPECT_EQ(trades[i].quantity, c.trades[i].first) << i;
            EXPECT_EQ(trades[i].price, c.trades[i].second) << i;
        }
        std::vector<int32_t> left;
        for (const BookEntry& e : x.host.BookOrders(kToken)) left.push_back(e.remaining);
        // In the case that cannot fill, the sell at 9995 and the buy at 10000 both rest although
        // their prices cross: 50 is not the 100 the buy insists on.
        EXPECT_EQ(left, c.left);
    }

    // The dealer's sells complete another member's all-or-none buy: the terminal hears of both.
    Exchange x;
    ASSERT_TRUE(x.started);
    x.Other(aon);
    x.SendAndRead(Sell(50, 10000), 2);
    // The first sell drew no trade. The second completes the 100, so besides its own echo and
    // confirmation there is a trade message for each of the two sells.
    x.SendAndRead(Sell(50, 10000), 4);
    EXPECT_EQ(x.client->Codes(), (std::vector<int16_t>{2001, 2073, 2001, 2073, 2222, 2222}));
    EXPECT_TRUE(x.host.BookOrders(kToken).empty());
}

// The trigger is compared with the last price on entry as well as on later trades. Otherwise this
// stop would wait for another trade even though its condition is already met.
TEST(HostOrderBooks, AStopTheLastPriceHasAlreadyPassedTriggersAsItEnters) {
    Exchange x;
    ASSERT_TRUE(x.started);
    x.Other(Sell(50, 10050));
    // Sets the last price to 10050. The sell at 10060 placed next is what the triggered stop will
    // buy.
    x.Other(Buy(50, 10050), "M0003");
    x.Other(Sell(50, 10060));
    OrderSpec stop = InBook(Buy(50, 10100), 2080, 3);
    stop.flags |= orderreq::kFlagStopLoss;
    stop.trigger = 10000;  // the last trade, 100.50, is above it
    x.SendAndRead(stop, 4);
    // The order is confirmed first and triggers after that, so the terminal knows the order before
    // it hears of the trigger.
    EXPECT_EQ(x.client->Codes(), (std::vector<int16_t>{2081, 2073, 2212, 2222}));
    EXPECT_EQ(I32At(x.client->messages.back(), 104), 10060);
    EXPECT_TRUE(x.host.BookOrders(kToken).empty());
}

TEST(HostOrderBooks, AnAttemptThatCannotFillLeavesNoTradeBehind) {
    // An all-or-none order tries the book and puts it back: no trade, and no trade record a trade
    // inquiry could find.
    COrderBooks books;
    books.SetContracts(BuildHostMarket(MarketSpec{}).contracts);
    std::vector<OrderMessage> out;
    // Sets the user and the member on a copy of the spec, so the same helpers for building orders
    // serve three different parties.
    auto place = [&](OrderSpec s, int32_t user, const char* member) {
        s.userId = user;
        s.brokerId = member;
        return books.Place(s, 1000, &out);
    };
    place(Sell(50, 10000), kOtherUser, "M0002");
    // Needs 100 and finds 50, so it rests whole and the sell must be back in the book for the next
    // buyer.
    place(SpecialTerms(Buy(100, 10000), orderreq::kFlagAllOrNone), kDealer, "M0001");
    EXPECT_TRUE(books.TradeLog().empty());
    EXPECT_FALSE(books.TradeRecord(1).has_value());
    // The next real trade takes the number, with its own parties.
    place(Buy(50, 10000), 9, "M0003");
    ASSERT_EQ(books.TradeLog().size(), 1u);
    const std::optional<Bytes> record = books.TradeRecord(books.TradeLog()[0].fillNumber);
    ASSERT_TRUE(record.has_value());
    // The buyer of the real trade. A record left over from the failed attempt would name M0001
    // here.
    EXPECT_EQ(RawText(*record, host_trade_inquiry::kFirstBroker, 5), "M0003");
    EXPECT_FALSE(books.TradeRecord(books.TradeLog()[0].fillNumber + 1).has_value());
}

// A close-out order (a 2000 with the user id in bytes 0-3) names another member in its broker
// field: taken as any IOC order from a corporate manager of a category 3 or 4 member for a member
// the host knows, refused with 2231 otherwise; an order without the mark is no close-out order.
TEST(HostOrderBooks, CloseoutOrdersOfCorporateManagersForKnownMembers) {
    constexpr int32_t kManager = 20;
    const struct {
        const char* name;
        int32_t user;
        int16_t category;
        const char* broker;
        // Whether the user id is written into bytes 0-3. The last row leaves it out and is taken
        // as an ordinary order, though a dealer of a category 1 member could not enter a close-out
        // order.
        bool closeout;
        int16_t error;  // 0: taken
    } cases[] = {
        {"a member of another user of the host", kManager, 3, "M0002", true, 0},
        {"a member a test added", kManager, 4, "M0777", true, 0},
        {"the user's own member", kManager, 3, "M0001", true, kCloseoutErrorBroker},
        {"a member the host does not know", kManager, 3, "ZZ999", true, kCloseoutErrorBroker},
        {"a manager of a category 2 member", kManager, 2, "M0002", true, kCloseoutErrorNotManager},
        {"a dealer", kDealer, 3, "M0002", true, kCloseoutErrorNotManager},
        {"a dealer's own order without the mark", kDealer, 1, "M0001", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exchange x(c.user, [&](CTestHost& h) {
            SignOnValues values;
            values.memberCategory = c.category;
            h.SetSignOnValues(c.user, values);
            // Makes M0002 known through one of its users. M0777 is added below as a member without
            // a user, and ZZ999 is not added at all, so the rows cover the ways a member can be
            // known or not.
            h.AddLogonUser(kOtherUser, "Oth@0007", 0, "M0002", 1, "OTHER MEMBER SEVEN");
            h.AddMember("M0777");
        });
        ASSERT_TRUE(x.started);
        OrderSpec s = Buy(50, 10000, orderreq::kFlagIoc);
        s.userId = c.user;
        s.brokerId = c.broker;
        Bytes request = BuildOrderRequest(s);
        // Copied in the machine's own byte order, unlike the two-byte fields that other tests
        // write with WriteBE16. It is done after the request is built, as the order spec has no
        // field for the mark.
        if (c.closeout) std::memcpy(request.data(), &c.user, sizeof c.user);
        // Three answers when taken (echo, confirmation and the cancellation of the unfilled IOC
        // order), two when refused.
        x.SendRawAndRead(request, c.error == 0 ? 3 : 2);
        if (c.error == 0) {
            EXPECT_EQ(x.client->Codes(), (std::vector<int16_t>{2001, 2073, 2075}));
        } else {
            EXPECT_EQ(x.client->Codes(), (std::vector<int16_t>{2001, 2231}));
            EXPECT_EQ(I16At(*x.Last(2231), 12), c.error);
        }
    }
}
