// The test host's side of the spread and combination orders: 480-byte requests laid out as the
// terminal lays them out, every answer read off the socket at the offsets the terminal reads.
#include <gtest/gtest.h>

#include "testhost/marketdata.h"
#include "tests/testhost/host_exchange.h"

using namespace testhost;
using namespace hosttest;
using testhost::fields::PutDouble;
using testhost::fields::PutText;

namespace {

constexpr int32_t kNextToken = 1006;   // the next expiry's future
constexpr int32_t kThirdToken = 1011;  // the one after
// The spread case in the first test adds 49 to this to send 5050, the quantity the 3L case writes
// out directly; both are refused with 16606.
constexpr int32_t kFreeze = 5001;

// One leg as a test describes it. Side 1 buys and 2 sells. The price is written into the request
// even when it is 0, so a spread's legs go out unpriced and its only price is the difference at
// 316.
struct Leg {
    int32_t token;
    int16_t side;
    int32_t quantity;
    int32_t price = 0;  // combinations only
};


// The 480-byte request: code 2100, 2102 or 2104 new, 2118 the modification (0x1000 in the legs,
// the first leg's quantity as both legs' volume), 2106 the cancellation. Number 0 at 220: the
// exchange numbers it in turn.
Bytes SpreadRequest(int16_t code, const std::vector<Leg>& legs, int32_t difference, uint16_t flags,
                    double orderNumber = 0, uint8_t byte218 = 0) {
    Bytes r = BuildHostMessage(code, 480);
    r[8] = 'A';
    r[9] = 'L';
    // Only 2118 changes what the legs carry. The flag is added before the leg writer below is
    // used, and that writer captures by reference, so each leg present goes out with the modify
    // flag in its terms.
    const bool modification = code == 2118;
    if (modification) flags |= orderreq::kFlagModify;
    // Writes the fields that the legs have in common. The offsets are arguments because the first
    // leg lies scattered through the order's head, while the second and third sit in blocks of
    // their own with another spacing. A leg the order lacks is passed over, leaving its bytes as
    // BuildHostMessage made them.
    auto leg = [&](size_t i, size_t token, size_t side, size_t remaining, size_t volume, size_t price, size_t flagsAt,
                   size_t openClose) {
        if (i >= legs.size()) return;
        WriteBE32(r.data() + token, static_cast<uint32_t>(legs[i].token));
        WriteBE16(r.data() + side, static_cast<uint16_t>(legs[i].side));
        // A modification takes both volumes from the first leg and ignores the quantity given for
        // the second; a third leg would get 0. With legs of 150 and 150, the volumes at 132 and
        // 374 are both 150.
        const int32_t q = modification ? (i == 0 || i == 1 ? legs[0].quantity : 0) : legs[i].quantity;
        // Only the first leg of a modification carries a remaining quantity: 150 at 128, but 0 at
        // 370 for the second leg. A new order or a cancellation writes the leg's own quantity in
        // both places.
        WriteBE32(r.data() + remaining, static_cast<uint32_t>(modification && i > 0 ? 0 : q));
        WriteBE32(r.data() + volume, static_cast<uint32_t>(q));
        WriteBE32(r.data() + price, static_cast<uint32_t>(legs[i].price));
        // The terms go low byte first, unlike the big-endian numbers around them, so WriteBE16
        // would swap the two flag bytes here.
        r[flagsAt] = static_cast<uint8_t>(flags);
        r[flagsAt + 1] = static_cast<uint8_t>(flags >> 8);
        r[openClose] = 'O';
    };
    PutText(r, 58, "FUTIDX", 6);
    PutText(r, 64, "ALPHA", 10);
    PutText(r, 82, "XX", 2);
    PutText(r, 86, "", 5);
    PutDouble(r, 98, orderNumber);
    WriteBE16(r.data() + 116, 1);
    // The first leg's fields: token 54, side 118, remaining 128, volume 132, price 140, terms 164
    // and 165, open or close 201. The texts written later at 177 (24 bytes, ending at 200) and at
    // 202 stop just short of that last byte and start just after it, so the 'O' survives.
    leg(0, 54, 118, 128, 132, 140, 164, 201);
    WriteBE16(r.data() + 166, 1);
    WriteBE32(r.data() + 168, kDealer);
    PutText(r, 172, "M0001", 5);
    PutText(r, 177, "", 24);
    PutText(r, 202, "M0001", 12);
    WriteBE16(r.data() + 214, 2);
    r[218] = byte218;
    r[219] = 'P';
    PutText(r, 264, "", 52);
    // The difference follows directly on the 52 bytes at 264. The cast keeps the bits of a
    // negative difference, so a reader taking the field as signed gets it back.
    WriteBE32(r.data() + 316, static_cast<uint32_t>(difference));
    // The second leg's block starts at 320 and the third's at 400, 80 bytes each, which ends the
    // message at 480. The block's texts and its 'P' are written only for a leg that exists.
    for (size_t i = 1; i < 3; ++i) {
        const size_t b = 320 + 80 * (i - 1);
        if (i < legs.size()) {
            PutText(r, b + 4, "FUTIDX", 6);
            PutText(r, b + 10, "ALPHA", 10);
            PutText(r, b + 28, "XX", 2);
            PutText(r, b + 32, "", 5);
            r[b + 78] = 'P';
        }
        // This may stand outside the check above because the leg writer returns by itself when
        // there is no such leg.
        leg(i, b, b + 40, b + 50, b + 54, b + 62, b + 74, b + 76);
    }
    return r;
}

// Buys the near future and sells the next one, which makes it a buy of the spread. The
// combinations below price each leg instead, and their requests carry a difference of 0.
const std::vector<Leg> kSpread = {{kToken, 1, 100}, {kNextToken, 2, 100}};
const std::vector<Leg> kTwoLegs = {{kToken, 1, 100, 10000}, {kNextToken, 2, 100, 10100}};
const std::vector<Leg> kThreeLegs = {{kToken, 1, 50, 10000}, {kNextToken, 2, 50, 10100}, {kThirdToken, 1, 50, 10200}};

}  // namespace

// Each case gets an exchange of its own, so no earlier order can fill it or leave a script behind.
// With empty books a combination has nothing to trade against and ends in its cancellation code,
// while a day spread stays in the book.
TEST(HostSpreadOrders, NewOrdersAreEchoedAndConfirmedOrRefused) {
    using orderreq::kFlagDay;
    using orderreq::kFlagIoc;
    struct Case {
        const char* name;
        int16_t code;
        std::vector<Leg> legs;
        uint16_t flags;
        int16_t scripted;  // 0: no script
        // The answers in the order they must arrive; the length of this list is also how many
        // messages the test reads.
        std::vector<int16_t> codes;
        int16_t error;     // of the last answer
        bool kept;
    } cases[] = {
        {"a spread", 2100, kSpread, kFlagDay, 0, {2101, 2124}, 0, true},
        {"an IOC spread goes whole", 2100, kSpread, kFlagIoc, 0, {2101, 2124, 2130}, 0, false},
        {"a 2L (IOC) goes whole", 2102, kTwoLegs, kFlagIoc, 0, {2103, 2125, 2131}, 0, false},
        {"a 3L (IOC) goes whole", 2104, kThreeLegs, kFlagIoc, 0, {2105, 2126, 2132}, 0, false},
        {"a 2L that is not IOC finds nothing to fill its legs and goes whole", 2102, kTwoLegs, kFlagDay, 0, {2103, 2125, 2131}, 0, false},
        {"a spread leg at the freeze quantity", 2100, {{kToken, 1, 100}, {kNextToken, 2, kFreeze + 49}}, kFlagDay, 0,
         {2101, 2154}, 16606, false},
        {"a 3L leg at the freeze quantity", 2104, {{kToken, 1, 50}, {kNextToken, 2, 50}, {kThirdToken, 1, 5050}},
         kFlagIoc, 0, {2105, 2156}, 16606, false},
        {"spread entry refused on script", 2100, kSpread, kFlagDay, 16607, {2101, 2154}, 16607, false},
        {"a 2L refused on script", 2102, kTwoLegs, kFlagIoc, 16608, {2103, 2155}, 16608, false},
        {"a 3L refused on script", 2104, kThreeLegs, kFlagIoc, 16608, {2105, 2156}, 16608, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exchange x;
        ASSERT_TRUE(x.started);
        // The script has to be in place before the request goes out, and is tied to the case's own
        // code. Its first value is the error expected at 12 of the last answer.
        if (c.scripted) x.host.ScriptOrderRefusal(c.code, {c.scripted, 0, 1, {}});
        x.SendRawAndRead(SpreadRequest(c.code, c.legs, c.code == 2100 ? 150 : 0, c.flags), c.codes.size());
        ASSERT_EQ(x.client->Codes(), c.codes);
        // The request carried 0 here, so a number above 0 was given by the exchange. It is there
        // from the first answer on, in the refused cases too, and the later answers must repeat
        // it.
        const double number = NumberAt(x.client->messages[0], 98);
        EXPECT_GT(number, 0);
        for (const Bytes& m : x.client->messages) {
            ASSERT_EQ(m.size(), 480u);
            EXPECT_EQ(I16At(m, 38), 480);
            EXPECT_EQ(NumberAt(m, 98), number);
            EXPECT_EQ(I32At(m, 54), c.legs[0].token);
            EXPECT_EQ(I32At(m, 320), c.legs[1].token);
            // An order of two legs must come back with 0 as its third token, so the host may not
            // fill that block with anything of its own.
            EXPECT_EQ(I32At(m, 400), c.legs.size() > 2 ? c.legs[2].token : 0);
            EXPECT_EQ(I16At(m, 360), c.legs[1].side);
            EXPECT_EQ(TermsAt(m, 164), c.flags);
        }
        // Only the last answer's error is compared: in a refused case that is the refusal that
        // follows the echo.
        EXPECT_EQ(I16At(x.client->messages.back(), 12), c.error);
        EXPECT_EQ(I32At(x.client->messages.back(), 316), c.code == 2100 ? 150 : 0);
        EXPECT_EQ(x.host.SpreadOrderNumbers(), c.kept ? std::vector<double>{number} : std::vector<double>{});
        EXPECT_TRUE(x.host.OrderFaults().empty());
    }
}

// The steps share one exchange and one order, and each depends on what the earlier ones left: the
// modification raises the order to 150 at 200, the cancellation removes it, and the steps after
// that must not find it. They cannot be reordered.
TEST(HostSpreadOrders, AKeptOrderIsFoundModifiedAndCancelled) {
    Exchange x;
    ASSERT_TRUE(x.started);
    x.SendRawAndRead(SpreadRequest(2100, kSpread, 150, orderreq::kFlagDay), 2);
    const double number = NumberAt(x.client->messages[1], 98);
    // This value is set at entry and has to stay the same through the inquiries, the modification
    // and the cancellation; the loop compares it in the answers without an error.
    const int32_t entered = I32At(x.client->messages[1], 152);
    EXPECT_GT(entered, 0);

    struct Step {
        const char* name;
        Bytes request;
        std::vector<int16_t> codes;
        int16_t error;
        int32_t difference;  // at 316 of the last answer
        // Shows where an answer's figures come from. The cancellation asks with 100 but is
        // answered with 150, the order as kept. The same request sent again finds no order, and
        // its answer holds the request's own 100.
        int32_t quantity;    // at 128 and 374 of the last answer
    } steps[] = {
        {"the inquiry for a modification", BuildHostMessage(1710, 58), {1723}, 0, 150, 100},
        {"the modification", SpreadRequest(2118, {{kToken, 1, 150}, {kNextToken, 2, 150}}, 200, orderreq::kFlagDay, number),
         {2119, 2136}, 0, 200, 150},
        {"the inquiry for a cancellation", BuildHostMessage(1720, 58), {1725}, 0, 200, 150},
        {"the cancellation", SpreadRequest(2106, kSpread, 200, orderreq::kFlagDay, number), {2130}, 0, 200, 150},
        {"a cancellation of an order gone", SpreadRequest(2106, kSpread, 200, orderreq::kFlagDay, number), {2127},
         kInquiryErrorNotFound, 200, 100},
        {"a modification of an order gone",
         SpreadRequest(2118, {{kToken, 1, 100}, {kNextToken, 2, 100}}, 250, orderreq::kFlagDay, number), {2119, 2133},
         kInquiryErrorNotFound, 250, 100},
        {"a 3L cancellation the host does not know", SpreadRequest(2106, kThreeLegs, 0, orderreq::kFlagIoc, number),
         {2129}, kInquiryErrorNotFound, 0, 50},
        {"the inquiry when it is gone", BuildHostMessage(1710, 58), {1711}, kInquiryErrorNotFound, 0, 0},
    };
    for (Step& s : steps) {
        SCOPED_TRACE(s.name);
        // The 58-byte inquiries are completed here, which is why the steps are not const. The
        // order number is their last field, 8 bytes from 50 to the end.
        if (s.request.size() == 58) {
            s.request[8] = s.request[9] = ' ';
            PutText(s.request, 42, "M0001", 5);
            PutDouble(s.request, 50, number);
        }
        // Messages pile up in the client over the steps, so the codes are compared from this
        // position on.
        const size_t from = x.client->messages.size();
        x.SendRawAndRead(s.request, s.codes.size());
        ASSERT_EQ(x.CodesFrom(from), s.codes);
        const Bytes& m = x.client->messages.back();
        EXPECT_EQ(I16At(m, 12), s.error);
        // The refused inquiry is checked for its code and error only. The checks below belong to
        // the 480-byte layout, and the two zeros in its step are never compared.
        if (s.codes.back() == 1711) continue;
        ASSERT_EQ(m.size(), 480u);
        EXPECT_EQ(NumberAt(m, 98), number);
        EXPECT_EQ(I32At(m, 316), s.difference);
        EXPECT_EQ(I32At(m, 128), s.quantity);
        EXPECT_EQ(I32At(m, 374), s.quantity);
        if (s.error == 0) {
            EXPECT_EQ(I32At(m, 152), entered);
        }
    }
    EXPECT_TRUE(x.host.SpreadOrderNumbers().empty());
    EXPECT_TRUE(x.host.OrderFaults().empty());
}

// A refused modification or cancellation must leave the order in the book, so the exchange can
// still cancel it afterwards, and only once.
TEST(HostSpreadOrders, ScriptedRefusalsAndTheSystemsCancellation) {
    Exchange x;
    ASSERT_TRUE(x.started);
    x.SendRawAndRead(SpreadRequest(2100, kSpread, 150, orderreq::kFlagDay), 2);
    const double number = NumberAt(x.client->messages[1], 98);
    // Starts the count afresh: messages 0 and 1 answer the modification, 2 the cancellation, and 3
    // is the exchange's own cancellation.
    x.client->messages.clear();

    x.host.ScriptOrderRefusal(2118, {16610, 0, 1, {}});
    x.SendRawAndRead(SpreadRequest(2118, kSpread, 150, orderreq::kFlagDay, number), 2);
    // The script's second value, 12, is the one expected at 48 of the refusal; the error itself is
    // at 12.
    x.host.ScriptOrderRefusal(2106, {16387, 12, 1, {}});
    x.SendRawAndRead(SpreadRequest(2106, kSpread, 150, orderreq::kFlagDay, number), 1);
    EXPECT_EQ(x.client->Codes(), (std::vector<int16_t>{2119, 2133, 2127}));
    EXPECT_EQ(I16At(x.client->messages[1], 12), 16610);
    EXPECT_EQ(I16At(x.client->messages[2], 12), 16387);
    EXPECT_EQ(I16At(x.client->messages[2], 48), 12);
    EXPECT_EQ(x.host.SpreadOrderNumbers(), std::vector<double>{number});

    // The exchange cancels it: 9004 with its reason, by the exchange.
    EXPECT_TRUE(x.host.CancelSpreadBySystem(number, 16795));
    // No request leads to this message, so it is read off the socket by itself and not through
    // SendRawAndRead.
    ASSERT_TRUE(x.client->ReadCount(4));
    const Bytes& m = x.client->messages[3];
    EXPECT_EQ(I16At(m, 10), 9004);
    EXPECT_EQ(I16At(m, 12), 16795);
    EXPECT_EQ(m[46], 'C');
    EXPECT_EQ(NumberAt(m, 98), number);
    EXPECT_TRUE(x.host.SpreadOrderNumbers().empty());
    // The order is gone by now, so a second cancellation has nothing to act on and returns false.
    EXPECT_FALSE(x.host.CancelSpreadBySystem(number));
}

// Orders and spreads of one user share one run of numbers, so the cases go through one exchange in
// sequence. These faults are only recorded: the request is still answered with its two messages,
// unlike one whose layout is broken.
TEST(HostSpreadOrders, NumbersThatDoNotRiseAndAWrongSelfTradeBitAreFaults) {
    Exchange x;
    ASSERT_TRUE(x.started);
    x.host.ExpectSelfTradePrevention(kDealer, true);
    auto spread = [](int32_t number, uint8_t byte218) {
        Bytes r = SpreadRequest(2100, kSpread, 150, orderreq::kFlagDay, 0, byte218);
        // SpreadRequest leaves the number at 0 for the exchange to fill; here the test sets its
        // own, so that it can repeat one or go back.
        WriteBE32(r.data() + 220, static_cast<uint32_t>(number));
        return r;
    };
    auto order = [](int32_t number, uint8_t byte218) {
        OrderSpec s = Buy(50, 9000);
        s.userId = kDealer;
        s.brokerId = "M0001";
        s.sequence = number;
        Bytes r = BuildOrderRequest(s);
        r[218] = byte218;
        return r;
    };
    struct Case {
        const char* name;
        Bytes request;
        size_t answers;
        const char* fault;  // nullptr: none
    } cases[] = {
        {"an order starts the numbers", order(1, 0x10), 2, nullptr},
        {"a spread one above", spread(2, 0x10), 2, nullptr},
        {"a spread repeating it", spread(2, 0x10), 2, "number 2 repeated"},
        // One rule for both: a gap is taken (a request dropped on the way, a restart's block).
        {"a spread leaving a gap", spread(5, 0x10), 2, nullptr},
        {"an order leaving a gap", order(7, 0x10), 2, nullptr},
        {"a spread below the order", spread(6, 0x10), 2, "number 6 after 7"},
        {"a spread one above the order", spread(8, 0x10), 2, nullptr},
        {"a spread without the bit", spread(9, 0x00), 2, "self-trade prevention bit clear, not set"},
        {"an order without the bit", order(10, 0x00), 2, "self-trade prevention bit clear, not set"},
    };
    // The host's list of faults grows over the whole test. Each case must add exactly one or none,
    // so the total goes 0, 0, 1, 1, 1, 2, 2, 3, 4.
    size_t faults = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t from = x.client->messages.size();
        x.SendRawAndRead(c.request, c.answers);
        EXPECT_EQ(x.client->messages.size() - from, c.answers);
        const auto now = x.host.OrderFaults();
        // This must stop the test on failure, as the check below reads the last fault and takes it
        // to be this case's.
        ASSERT_EQ(now.size(), faults + (c.fault ? 1 : 0));
        if (c.fault) {
            EXPECT_NE(now.back().find(c.fault), std::string::npos) << now.back();
        }
        faults = now.size();
    }
}

// Each request is built correctly first and then spoilt in one respect, by a lambda called on the
// spot. A new exchange for each case makes the single fault recorded its own.
TEST(HostSpreadOrders, ABrokenLayoutIsNotAnsweredAndIsRecorded) {
    struct Case {
        const char* name;
        Bytes request;
        const char* fault;
    } cases[] = {
        {"no 'P' at 219", [] {
             Bytes r = SpreadRequest(2100, kSpread, 150, orderreq::kFlagDay);
             r[219] = 0;
             return r;
         }(), "byte 219"},
        {"the single order's length", [] {
             Bytes r = SpreadRequest(2102, kTwoLegs, 0, orderreq::kFlagIoc);
             // Cuts the request off just before the difference, so the second leg goes too. The
             // length field at 38 is changed along with it, so the message agrees with itself and
             // is wrong only for its code.
             r.resize(316);
             WriteBE16(r.data() + 38, 316);
             return r;
         }(), "length 316, not 480"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exchange x;
        ASSERT_TRUE(x.started);
        x.SendRawAndRead(c.request, 0);
        EXPECT_TRUE(x.client->messages.empty());
        const auto faults = x.host.OrderFaults();
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
        EXPECT_TRUE(x.host.SpreadOrderNumbers().empty());
    }
}

// Spreads of one leg pair meet by price difference, then time: a buyer of the first leg at 1.10
// takes the sellers at 1.00 (the older first) and leaves the one at 1.20; each match trades both
// legs at the resting difference over the first leg's price.
TEST(HostSpreadOrders, TheSpreadBookTradesByDifferenceThenTime) {
    Exchange x;
    ASSERT_TRUE(x.started);
    const std::vector<Leg> sellFirst = {{kToken, 2, 100}, {kNextToken, 1, 100}};
    std::vector<double> resting;
    // The dearest seller goes in first, so time alone would pick it. The book must pass over
    // resting[0] at 120 and take resting[1] before resting[2], both at 100.
    for (int32_t difference : {120, 100, 100}) {
        const size_t from = x.client->messages.size();
        x.SendRawAndRead(SpreadRequest(2100, sellFirst, difference, orderreq::kFlagDay), 2);
        ASSERT_EQ(x.CodesFrom(from), (std::vector<int16_t>{2101, 2124}));
        resting.push_back(NumberAt(x.client->messages.back(), 98));
    }
    const size_t from = x.client->messages.size();
    // The 150 takes all 100 of resting[1] and 50 of resting[2]. Two matches of two legs make four
    // trades, and this client is both buyer and seller in each, hence eight 2222 after the two
    // answers.
    x.SendRawAndRead(SpreadRequest(2100, {{kToken, 1, 150}, {kNextToken, 2, 150}}, 110, orderreq::kFlagDay), 10);
    EXPECT_EQ(x.CodesFrom(from), (std::vector<int16_t>{2101, 2124, 2222, 2222, 2222, 2222, 2222, 2222, 2222, 2222}));
    const double taker = NumberAt(x.client->messages[from], 98);
    struct Expected {
        int32_t token, price, quantity;
        double buy, sell;
    };
    // The taker buys the first leg and sells the second, so buyer and seller change places from
    // row to row. The second leg's price is 10000 plus the resting 100, not the taker's 110.
    const std::vector<Expected> expected = {{kToken, 10000, 100, taker, resting[1]},
                                            {kNextToken, 10100, 100, resting[1], taker},
                                            {kToken, 10000, 50, taker, resting[2]},
                                            {kNextToken, 10100, 50, resting[2], taker}};
    const std::vector<HostTrade> trades = x.host.Trades();
    ASSERT_EQ(trades.size(), expected.size());
    for (size_t i = 0; i < trades.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(trades[i].token, expected[i].token);
        EXPECT_EQ(trades[i].price, expected[i].price);
        EXPECT_EQ(trades[i].quantity, expected[i].quantity);
        EXPECT_EQ(trades[i].buyOrder, expected[i].buy);
        EXPECT_EQ(trades[i].sellOrder, expected[i].sell);
    }
    // Each 2222 carries its spread order's number and leg.
    for (size_t i = from + 2; i < x.client->messages.size(); ++i) {
        const Bytes& t = x.client->messages[i];
        const double number = NumberAt(t, 40);
        EXPECT_TRUE(number == taker || number == resting[1] || number == resting[2]);
    }
    // The seller at 1.20 rests whole; the second at 1.00 with its 50 left.
    EXPECT_EQ(x.host.SpreadOrderNumbers(), (std::vector<double>{resting[0], resting[2]}));
    // The book's picture for its 7211: 150 traded at 1.00, the best sell the rest of it.
    const SpreadBookQuote book = x.host.SpreadBook(kToken, kNextToken);
    // The volume counts a match once and not once for each leg: 100 and 50.
    EXPECT_EQ(book.volume, 150);
    EXPECT_EQ(book.last, 100);
    EXPECT_EQ(book.high, 100);
    EXPECT_EQ(book.low, 100);
    EXPECT_EQ(book.sellPrice, 100);
    EXPECT_EQ(book.sellQty, 50);
    // The taker was filled completely, so nothing of it rests on the buying side.
    EXPECT_EQ(book.buyQty, 0);
    EXPECT_TRUE(x.host.OrderFaults().empty());
}

// A combination fills every leg against the books at its own price, or nothing of it trades.
TEST(HostSpreadOrders, ACombinationFillsEveryLegOrNone) {
    Exchange x;
    ASSERT_TRUE(x.started);
    // Places the other member's order straight into the host, without the socket. His side of a
    // trade is not this client's, so a filled leg brings the client one 2222, not the two of the
    // spread test.
    auto other = [&](int32_t token, int16_t side, int32_t price) {
        OrderSpec s;
        s.token = token;
        s.side = side;
        s.volume = 100;
        s.price = price;
        s.userId = 7;
        s.brokerId = "M0002";
        return x.host.PlaceOrder(s);
    };
    // Only the first leg can fill: the order goes whole and the book keeps its order.
    const double sell = other(kToken, 2, 10000);
    ASSERT_GT(sell, 0);
    size_t from = x.client->messages.size();
    x.SendRawAndRead(SpreadRequest(2102, kTwoLegs, 0, orderreq::kFlagIoc), 3);
    EXPECT_EQ(x.CodesFrom(from), (std::vector<int16_t>{2103, 2125, 2131}));
    EXPECT_TRUE(x.host.Trades().empty());
    // The first leg could have traded at 10000, so the seller still being here shows that no leg
    // is filled before all of them can be.
    ASSERT_EQ(x.host.BookOrders(kToken).size(), 1u);
    // With the second leg's buyer there, both legs trade.
    ASSERT_GT(other(kNextToken, 1, 10100), 0);
    from = x.client->messages.size();
    x.SendRawAndRead(SpreadRequest(2102, kTwoLegs, 0, orderreq::kFlagIoc), 4);
    EXPECT_EQ(x.CodesFrom(from), (std::vector<int16_t>{2103, 2125, 2222, 2222}));
    const std::vector<HostTrade> trades = x.host.Trades();
    ASSERT_EQ(trades.size(), 2u);
    EXPECT_EQ(trades[0].price, 10000);
    EXPECT_EQ(trades[1].price, 10100);
    EXPECT_TRUE(x.host.BookOrders(kToken).empty());
    EXPECT_TRUE(x.host.OrderFaults().empty());
}

// The spread depth request 1022 (legs' tokens at 44 and 78) of a pair: 1023 from the kept spreads,
// five differences a side (the buyers' highest first) with their orders and quantities, totals
// of every kept order, the day's traded quantity and open, high, low and last differences. Asked
// with the legs the other way round it answers the pair as kept; a pair with nothing, or an
// unknown leg, gets the error with the legs at 40 and 44 and the text at 54.
TEST(HostSpreadOrders, TheSpreadDepthAnswerShowsTheKeptSpreadsFiveDifferencesASide) {
    Exchange x;
    ASSERT_TRUE(x.started);
    const std::vector<Leg> sellFirst = {{kToken, 2, 100}, {kNextToken, 1, 100}};
    // Two trades: at 1.10, then 1.05.
    for (int32_t difference : {110, 105}) {
        x.SendRawAndRead(SpreadRequest(2100, sellFirst, difference, orderreq::kFlagDay), 2);
        // Meets the seller just entered at the same difference: two answers, then four 2222 for
        // two legs with this client on both sides. Each round trades 100, which gives the 200
        // expected at 56.
        x.SendRawAndRead(SpreadRequest(2100, kSpread, difference, orderreq::kFlagDay), 6);
    }
    for (int32_t difference : {120, 130, 130}) x.SendRawAndRead(SpreadRequest(2100, sellFirst, difference, orderreq::kFlagDay), 2);
    // Six buyers for five rows: the one at 40 is not shown but still counts in the total. The best
    // buyer at 90 stays below the best seller at 120, so nothing here trades.
    for (int32_t difference : {90, 80, 70, 60, 50, 40}) x.SendRawAndRead(SpreadRequest(2100, kSpread, difference, orderreq::kFlagDay), 2);
    auto request = [](int32_t leg1, int32_t leg2) {
        Bytes r = BuildHostMessage(kCodeSpreadDepthRequest, kSpreadDepthRequestLength);
        WriteBE32(r.data() + 40, static_cast<uint32_t>(kDealer));
        WriteBE32(r.data() + 44, static_cast<uint32_t>(leg1));
        WriteBE32(r.data() + 78, static_cast<uint32_t>(leg2));
        return r;
    };
    for (const auto& [leg1, leg2] : {std::pair{kToken, kNextToken}, std::pair{kNextToken, kToken}}) {
        SCOPED_TRACE(leg1);
        const size_t from = x.client->messages.size();
        x.SendRawAndRead(request(leg1, leg2), 1);
        ASSERT_EQ(x.CodesFrom(from), std::vector<int16_t>{kCodeSpreadDepthAnswer});
        const Bytes& a = x.client->messages[from];
        ASSERT_EQ(a.size(), static_cast<size_t>(kSpreadDepthAnswerLength));
        EXPECT_EQ(I16At(a, 12), 0);
        EXPECT_EQ(I32At(a, 40), kToken);
        EXPECT_EQ(I32At(a, 44), kNextToken);
        EXPECT_EQ(I32At(a, 56), 200);
        struct Row {
            int16_t orders;
            int32_t quantity, difference;
        };
        // Buyers fill the first five rows and sellers the last five, best first. The two sellers
        // at 130 share a row of 2 orders and 200, and rows without a difference are zero.
        const Row rows[10] = {{1, 100, 90}, {1, 100, 80}, {1, 100, 70}, {1, 100, 60}, {1, 100, 50},
                              {1, 100, 120}, {2, 200, 130}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
        for (size_t i = 0; i < 10; ++i) {
            SCOPED_TRACE(i);
            // A row takes 10 bytes: orders in 2, quantity in 4, difference in 4. The first
            // seller's row is at 118, and the tenth ends at 168, where the totals begin.
            const size_t at = 68 + 10 * i;
            EXPECT_EQ(I16At(a, at), rows[i].orders);
            EXPECT_EQ(I32At(a, at + 2), rows[i].quantity);
            EXPECT_EQ(I32At(a, at + 6), rows[i].difference);
        }
        // The buyers' 600 includes the sixth order, which has no row; the sellers' 300 is the 100
        // at 120 and the 200 at 130.
        EXPECT_EQ(NumberAt(a, 168), 600.0);
        EXPECT_EQ(NumberAt(a, 176), 300.0);
        // Open, high, low and last in turn. The first trade at 110 is both open and high, the
        // second at 105 both low and last.
        EXPECT_EQ(I32At(a, 184), 110);
        EXPECT_EQ(I32At(a, 188), 110);
        EXPECT_EQ(I32At(a, 192), 105);
        EXPECT_EQ(I32At(a, 196), 105);
    }
    struct Refused {
        int32_t leg1, leg2;
        int16_t error;
        const char* text;
    };
    // The first pair has a known second leg but no spreads; the second names a token the host does
    // not know. Both answers must give the legs back as they were asked.
    const Refused refused[] = {{kToken, kThirdToken, kErrorNoDepth, kDepthTextNoDepth},
                               {kToken, 4242, kErrorUnknownToken, kDepthTextUnknownToken}};
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.leg2);
        const size_t from = x.client->messages.size();
        x.SendRawAndRead(request(r.leg1, r.leg2), 1);
        ASSERT_EQ(x.CodesFrom(from), std::vector<int16_t>{kCodeSpreadDepthAnswer});
        const Bytes& a = x.client->messages[from];
        EXPECT_EQ(I16At(a, 12), r.error);
        EXPECT_EQ(I32At(a, 40), r.leg1);
        EXPECT_EQ(I32At(a, 44), r.leg2);
        // The text is read up to the end of the message, so the refusal's length is taken from the
        // message itself and not from the full answer's constant.
        EXPECT_EQ(RawText(a, 54, a.size() - 54), r.text);
    }
    EXPECT_TRUE(x.host.OrderFaults().empty());
}
