// The test host's answers to the order, trade and auction inquiries and to the quick cancellation
// by criteria, read off the socket at the offsets the terminal reads.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "tests/testhost/host_exchange.h"

using namespace testhost;
using namespace hosttest;
using testhost::fields::PutDouble;
using testhost::fields::PutText;

namespace {

constexpr int32_t kCorpManager = 20;    // type 4 of M0001, branch 1
constexpr int32_t kOtherDealer = 26;    // a dealer of M0001 in branch 2
constexpr int32_t kBranchManager = 50;  // type 5 of M0001, branch 1, added by the tests


// One layout serves the inquiry before a modification (1710) and before a cancellation (1720). It
// carries the member but no user, so whose orders may be seen depends on who is signed on at the
// connection.
Bytes OrderInquiry(int16_t code, double number) {
    Bytes r = BuildHostMessage(code, 58);
    r[8] = r[9] = ' ';
    WriteBE16(r.data() + 40, 0);
    PutText(r, 42, "M0001", 5);
    WriteBE16(r.data() + 48, 1);
    PutDouble(r, 50, number);
    return r;
}
// The trade number is a 32-bit integer at 40, unlike an order number, which travels as a double.
// Nothing in the request tells which side the asker was on; the answer says so at 104.
Bytes TradeInquiry(int32_t trade) {
    Bytes r = BuildHostMessage(1700, 54);
    r[8] = r[9] = ' ';
    WriteBE32(r.data() + 40, static_cast<uint32_t>(trade));
    PutText(r, 46, "M0001", 5);
    WriteBE16(r.data() + 52, 1);
    return r;
}
// The header letters are fixed to suit the KAPPA auction one test adds, and they go out unchanged
// for numbers the host does not hold.
Bytes AuctionInquiry(int16_t number, int16_t side) {
    Bytes r = BuildHostMessage(1740, 44);
    r[8] = 'K';
    r[9] = 'A';
    WriteBE16(r.data() + 40, static_cast<uint16_t>(number));
    WriteBE16(r.data() + 42, static_cast<uint16_t>(side));
    return r;
}

// The criteria of a quick cancellation as the order form gives them; empty texts and zeros are
// the form's placeholders.
struct Criteria {
    // Both 0 and -1 leave the instrument open.
    int32_t token = 0;
    std::string symbol;
    int32_t expiry = 0;
    // 8 takes in regular-lot and market-if-touched orders alike. 10 exists only in this struct:
    // both builders send it as book 3 with a separate mark, while a plain 3 goes out without the
    // mark.
    int16_t book = 8;  // 10: market-if-touched
    // 3 selects both sides, 2 the sells alone.
    int16_t side = 3;
    // 0 asks for all branches, which only the corporate manager is granted in these tests.
    int16_t branch = 1;
    // 0 asks for all users of the branch, which the host refuses to a dealer.
    int32_t user = kDealer;
    std::string account;
    // 3 leaves it open, 1 selects the client orders of the account, 2 the own-account orders.
    int16_t proClient = 3;
};

// 1730: texts as the form holds them, placeholders included.
Bytes Preview(const Criteria& c) {
    Bytes r = BuildHostMessage(1730, 106);
    // The header takes the symbol's first two letters: "ALPHA" gives 'A' and 'L', a single letter
    // is followed by a blank, and no symbol gives 'S' and 'Y', the start of the placeholder
    // written at 52.
    r[8] = c.symbol.empty() ? 'S' : c.symbol[0];
    r[9] = c.symbol.size() > 1 ? c.symbol[1] : c.symbol.empty() ? 'Y' : ' ';
    WriteBE32(r.data() + 42, static_cast<uint32_t>(c.token));
    PutText(r, 46, "INSTR", 6);
    PutText(r, 52, c.symbol.empty() ? "SYMBOL" : c.symbol, 10);
    WriteBE32(r.data() + 62, static_cast<uint32_t>(c.expiry));
    PutText(r, 70, "OP", 2);
    // The side is an ASCII digit here, '3' for both, but a 16-bit number in the 2060. In the 1731
    // answer the count of sells is read from this same offset.
    r[74] = static_cast<uint8_t>('0' + c.side);
    // The word at 78 is what separates market-if-touched from stop loss: book 10 is sent as 3 and
    // 1, book 3 as 3 and 0.
    WriteBE16(r.data() + 76, static_cast<uint16_t>(c.book == 10 ? 3 : c.book));
    WriteBE16(r.data() + 78, c.book == 10 ? 1 : 0);
    PutText(r, 80, "M0001", 5);
    WriteBE16(r.data() + 86, static_cast<uint16_t>(c.branch));
    WriteBE32(r.data() + 88, static_cast<uint32_t>(c.user));
    // The account is sent only for client orders. QuickCancel sends it whatever proClient is, so
    // with the member's id as account and proClient 2 the two requests differ, yet must select the
    // same orders.
    if (c.proClient == 1) PutText(r, 92, c.account, 10);
    WriteBE16(r.data() + 102, static_cast<uint16_t>(c.proClient));
    return r;
}

// 2060: placeholders as blanks and zeros.
Bytes QuickCancel(const Criteria& c) {
    Bytes r = BuildHostMessage(2060, 316);
    r[8] = c.symbol.empty() ? 'S' : c.symbol[0];
    r[9] = c.symbol.size() > 1 ? c.symbol[1] : c.symbol.empty() ? 'Y' : ' ';
    r[40] = r[46] = ' ';
    WriteBE32(r.data() + 54, static_cast<uint32_t>(c.token));
    PutText(r, 58, "", 6);
    PutText(r, 64, c.symbol, 10);
    WriteBE32(r.data() + 74, static_cast<uint32_t>(c.expiry));
    PutText(r, 82, "", 2);
    PutText(r, 86, "", 5);
    PutText(r, 106, c.account, 10);
    WriteBE16(r.data() + 116, static_cast<uint16_t>(c.book == 10 ? 3 : c.book));
    WriteBE16(r.data() + 118, static_cast<uint16_t>(c.side));
    // The market-if-touched mark is a bit in the terms byte here, where the preview has a word of
    // its own for it.
    r[164] = c.book == 10 ? 0x10 : 0;
    WriteBE16(r.data() + 166, static_cast<uint16_t>(c.branch));
    WriteBE32(r.data() + 168, static_cast<uint32_t>(c.user));
    PutText(r, 172, "M0001", 5);
    PutText(r, 177, "", 24);
    PutText(r, 202, "", 12);
    WriteBE16(r.data() + 214, static_cast<uint16_t>(c.proClient));
    return r;
}

// A terminal order with a contract's texts, numbered by the exchange.
Bytes TerminalOrder(OrderSpec s, const char* symbol, int32_t expiry, const char* account = "",
                    int16_t proClient = 2) {
    s.userId = kDealer;
    s.brokerId = "M0001";
    s.account = account;
    Bytes r = BuildOrderRequest(s);
    PutText(r, 58, "FUTIDX", 6);
    PutText(r, 64, symbol, 10);
    WriteBE32(r.data() + 74, static_cast<uint32_t>(expiry));
    WriteBE16(r.data() + 166, 1);
    WriteBE16(r.data() + 214, static_cast<uint16_t>(proClient));
    return r;
}

// An order of a user of M0001 placed at the host; its number.
double PlaceFor(Exchange& x, int32_t user, OrderSpec s) {
    s.userId = user;
    s.brokerId = "M0001";
    return x.host.PlaceOrder(s);
}

// Meant as the Exchange's prepare step, which runs after the market is set and before the host
// starts. The user has to exist by then, since the host may be started with him signed on.
void AddBranchManager(CTestHost& h) { h.AddLogonUser(kBranchManager, "Brm@0050", 5, "M0001", 1, "BRANCH MANAGER FIFTY"); }

}  // namespace

TEST(HostInquiries, AnOrderInquiryAnswersWithTheOrderOfTheUsersBookOrAnError) {
    Exchange x;
    ASSERT_TRUE(x.started);
    // Price 101.00 and trigger 100.50 differ so that the checks at 140 and 144 would notice the
    // two fields swapped.
    OrderSpec stop = InBook(Buy(100, 10100, orderreq::kFlagDay | orderreq::kFlagMarketIfTouched), 2080, 3);
    stop.trigger = 10050;
    x.SendAndRead(stop, 2);
    const double own = NumberAt(*x.Last(2073), 98);
    const double otherDealers = PlaceFor(x, kOtherDealer, Sell(50, 10500));
    const double otherMembers = x.Other(Sell(50, 10600));
    ASSERT_NE(otherDealers, 0);
    ASSERT_NE(otherMembers, 0);

    // An order outside the asker's scope gets the same error and text as a number that does not
    // exist, so the answer does not reveal that the order is there.
    struct Case {
        const char* name;
        int16_t code;
        double number;
        int16_t answer;
        int16_t error;
    } cases[] = {
        {"for a modification", 1710, own, 1711, 0},
        {"for a cancellation", 1720, own, 1721, 0},
        {"an unknown number", 1710, 123456.0, 1711, kInquiryErrorNotFound},
        {"another dealer's order", 1720, otherDealers, 1721, kInquiryErrorNotFound},
        {"another member's order", 1710, otherMembers, 1711, kInquiryErrorNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t from = x.client->messages.size();
        x.SendRawAndRead(OrderInquiry(c.code, c.number), 1);
        ASSERT_EQ(x.CodesFrom(from), std::vector<int16_t>{c.answer});
        const Bytes& m = x.client->messages[from];
        EXPECT_EQ(I16At(m, 12), c.error);
        // An error answer has its text from 54 on, where a good one has the token and the order's
        // fields, so the field checks below must not run on it.
        if (c.error != 0) {
            EXPECT_EQ(RawText(m, 54, 128), kInquiryTextOrderNotFound);
            continue;
        }
        // The order where the terminal reads it, up to 264 bytes.
        ASSERT_GE(m.size(), 264u);
        EXPECT_EQ(I16At(m, 38), static_cast<int16_t>(m.size()));
        EXPECT_EQ(I32At(m, 54), kToken);
        EXPECT_EQ(NumberAt(m, 98), own);
        EXPECT_EQ(I16At(m, 116), 3);
        EXPECT_EQ(I16At(m, 118), 1);
        EXPECT_EQ(I32At(m, 128), 100);
        EXPECT_EQ(I32At(m, 140), 10100);
        EXPECT_EQ(I32At(m, 144), 10050);
        EXPECT_GT(I32At(m, 152), 0);
        EXPECT_EQ(m[164], orderreq::kFlagDay | orderreq::kFlagMarketIfTouched);  // little-endian
        EXPECT_EQ(m[165], 0);
        EXPECT_EQ(I32At(m, 168), kDealer);
        EXPECT_EQ(RawText(m, 172, 5), "M0001");
    }
    EXPECT_TRUE(x.host.OrderFaults().empty());
}

TEST(HostInquiries, ManagersSeeTheOrdersOfTheirScope) {
    struct Case {
        const char* name;
        int32_t asker;
        bool seesBranch1;  // dealer 25's order
        bool seesBranch2;  // dealer 26's order
    } cases[] = {
        {"a dealer his own", kDealer, true, false},
        {"a branch manager his branch", kBranchManager, true, false},
        {"a corporate manager the member's", kCorpManager, true, true},
    };
    // The two requests are the same for each asker; only the signed-on user changes, so a
    // difference in the answers comes from his scope. Both orders are buys and cannot trade with
    // each other.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exchange x(c.asker, AddBranchManager);
        ASSERT_TRUE(x.started);
        const double first = PlaceFor(x, kDealer, Buy(50, 10000));
        const double second = PlaceFor(x, kOtherDealer, Buy(50, 10000));
        x.client->Drain(100);
        // Cleared so that messages 0 and 1 are the answers to the two inquiries and nothing from
        // the orders placed above.
        x.client->messages.clear();
        x.SendRawAndRead(OrderInquiry(1710, first), 1);
        x.SendRawAndRead(OrderInquiry(1710, second), 1);
        ASSERT_EQ(x.client->messages.size(), 2u);
        EXPECT_EQ(I16At(x.client->messages[0], 12), c.seesBranch1 ? 0 : kInquiryErrorNotFound);
        EXPECT_EQ(I16At(x.client->messages[1], 12), c.seesBranch2 ? 0 : kInquiryErrorNotFound);
    }
}

TEST(HostInquiries, ATradeInquiryAnswersWithBothPartiesOfTheTrade) {
    Exchange x;
    ASSERT_TRUE(x.started);
    // Against another member, then against the dealer's own sell, then between two others.
    x.Other(Sell(50, 10000));
    OrderSpec buy = Buy(50, 10000);
    buy.account = "CLIA01";
    // An order that only rests brings two answers, and a trade adds one for each side the dealer
    // holds: three here against another member, four below where he is both buyer and seller.
    x.SendAndRead(buy, 3);
    x.SendAndRead(Sell(50, 10100), 2);
    x.SendAndRead(Buy(50, 10100), 4);
    x.Other(Sell(50, 9900));
    x.Other(Buy(50, 9900), "M0003");
    const auto trades = x.host.Trades();
    ASSERT_EQ(trades.size(), 3u);

    // The three trades have different prices, so the price shows that the right one was answered.
    // The side kind is '1' where the dealer bought and '3' where he was on both sides; second is
    // the seller's member, read at 95. A trade between others is reported as not found, just like
    // an unknown number.
    struct Case {
        const char* name;
        int32_t trade;
        int16_t error;
        char sideKind;
        int32_t price;
        const char* second;
    } cases[] = {
        {"the dealer bought", trades[0].fillNumber, 0, '1', 10000, "M0002"},
        {"the dealer on both sides", trades[1].fillNumber, 0, '3', 10100, "M0001"},
        {"another members' trade", trades[2].fillNumber, kInquiryErrorNotFound, 0, 0, ""},
        {"an unknown trade", 999, kInquiryErrorNotFound, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t from = x.client->messages.size();
        x.SendRawAndRead(TradeInquiry(c.trade), 1);
        ASSERT_EQ(x.CodesFrom(from), std::vector<int16_t>{1701});
        const Bytes& m = x.client->messages[from];
        EXPECT_EQ(I16At(m, 12), c.error);
        if (c.error != 0) {
            EXPECT_EQ(RawText(m, 54, 128), kInquiryTextTradeNotFound);
            continue;
        }
        ASSERT_EQ(m.size(), 234u);
        EXPECT_EQ(I16At(m, 38), 234);
        EXPECT_EQ(I32At(m, 40), kToken);
        EXPECT_EQ(I32At(m, 72), c.trade);
        EXPECT_EQ(I32At(m, 76), 50);
        EXPECT_EQ(I32At(m, 80), c.price);
        EXPECT_EQ(RawText(m, 90, 5), "M0001");  // the buyer
        EXPECT_EQ(RawText(m, 95, 5), c.second);
        EXPECT_EQ(I32At(m, 100), kDealer);
        EXPECT_EQ(m[104], c.sideKind);
        EXPECT_EQ(m[85], 'O');
        EXPECT_EQ(m[105], 'O');
    }
    // Each party's account where it belongs.
    x.SendRawAndRead(TradeInquiry(trades[0].fillNumber), 1);
    // RawText stops only at a NUL, so the blanks filling the ten-byte field remain: six letters
    // and four blanks. The seller gave no account, and his field is all blanks.
    EXPECT_EQ(RawText(x.client->messages.back(), 106, 10), "CLIA01    ");
    EXPECT_EQ(RawText(x.client->messages.back(), 116, 10), "          ");
}

TEST(HostInquiries, AuctionDetailsAnswerTheAuctionTheHostHolds) {
    Exchange x;
    ASSERT_TRUE(x.started);
    x.host.AddAuction({12, 2, "KAPPA", "GS", 3, 240, 420});
    // Asked for with side 1 although the auction is held with side 2: the answer must show the
    // held side at 42. For the unknown auction 13 the side asked for comes back instead.
    x.SendRawAndRead(AuctionInquiry(12, 1), 1);
    x.SendRawAndRead(AuctionInquiry(13, 2), 1);
    ASSERT_EQ(x.client->Codes(), (std::vector<int16_t>{1741, 1741}));
    const Bytes& m = x.client->messages[0];
    ASSERT_EQ(m.size(), 62u);
    EXPECT_EQ(I16At(m, 12), 0);
    EXPECT_EQ(I16At(m, 40), 12);
    EXPECT_EQ(I16At(m, 42), 2);
    EXPECT_EQ(RawText(m, 44, 10), "KAPPA     ");
    EXPECT_EQ(RawText(m, 54, 2), "GS");
    EXPECT_EQ(I16At(m, 56), 3);
    EXPECT_EQ(I16At(m, 58), 240);
    EXPECT_EQ(I16At(m, 60), 420);
    // Unknown: the error with the number and side asked for, and the host's text.
    const Bytes& e = x.client->messages[1];
    EXPECT_EQ(I16At(e, 12), kInquiryErrorNotFound);
    EXPECT_EQ(I16At(e, 40), 13);
    EXPECT_EQ(I16At(e, 42), 2);
    EXPECT_EQ(RawText(e, 54, 128), kInquiryTextAuctionNotFound);
}

TEST(HostInquiries, QuickCancellationCountsAndCancelsWhatItsCriteriaSelect) {
    constexpr int32_t kExpiry = 1000000000;
    // Thirty days later, 1002592000, so that a search by symbol and expiry has an order of the
    // same symbol to leave out.
    constexpr int32_t kNextExpiry = kExpiry + 30 * 86400;
    constexpr int32_t kNextToken = 1006;
    // The dealer's orders: ALPHA buys and sells in two expiries, a client's sell, a
    // market-if-touched buy; and one of another member that nothing here selects.
    auto rest = [](Exchange& x) {
        x.SendRawAndRead(TerminalOrder(Buy(50, 9000), "ALPHA", kExpiry), 2);
        x.SendRawAndRead(TerminalOrder(Buy(50, 9100), "ALPHA", kExpiry), 2);
        x.SendRawAndRead(TerminalOrder(Sell(50, 11000), "ALPHA", kExpiry), 2);
        OrderSpec next = Sell(50, 11000);
        next.token = kNextToken;
        x.SendRawAndRead(TerminalOrder(next, "ALPHA", kNextExpiry), 2);
        x.SendRawAndRead(TerminalOrder(Sell(50, 11500), "ALPHA", kExpiry, "CLIB02", 1), 2);
        OrderSpec mit = InBook(Buy(50, 9500, orderreq::kFlagDay | orderreq::kFlagMarketIfTouched), 2080, 3);
        mit.trigger = 9500;
        x.SendRawAndRead(TerminalOrder(mit, "ALPHA", kExpiry), 2);
        x.Other(Buy(50, 9000));
    };
    // Criteria not named keep their defaults. Symbol and expiry lose the sell of the next expiry,
    // leaving 3 and 2; regular lot loses the market-if-touched buy, leaving 2 and 3; own-account
    // orders lose the sell for CLIB02, leaving 3 and 2. Book 3 alone finds nothing, since the only
    // order there is market-if-touched.
    struct Case {
        const char* name;
        Criteria criteria;
        int16_t buys, sells;
    } cases[] = {
        {"all placeholders", {}, 3, 3},
        {"all instruments (token -1)", {.token = -1}, 3, 3},
        {"a token", {.token = kNextToken}, 0, 1},
        {"a symbol and expiry", {.symbol = "ALPHA", .expiry = kExpiry}, 3, 2},
        {"another symbol", {.symbol = "BETA"}, 0, 0},
        {"sells", {.side = 2}, 0, 3},
        {"regular lot", {.book = 1}, 2, 3},
        {"market-if-touched (book 10)", {.book = 10}, 1, 0},
        {"stop loss only", {.book = 3}, 0, 0},
        {"a client's account", {.account = "CLIB02", .proClient = 1}, 0, 1},
        {"own-account orders", {.proClient = 2}, 3, 2},
        {"own-account orders, the member's id as account", {.account = "M0001", .proClient = 2}, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each case, because the cancellation removes the orders the next case
        // would count.
        Exchange x;
        ASSERT_TRUE(x.started);
        rest(x);
        const size_t from = x.client->messages.size();
        x.SendRawAndRead(Preview(c.criteria), 1);
        ASSERT_EQ(x.CodesFrom(from), std::vector<int16_t>{1731});
        const Bytes& preview = x.client->messages[from];
        EXPECT_EQ(I16At(preview, 12), 0);
        EXPECT_EQ(preview.size(), 106u);
        EXPECT_EQ(I16At(preview, 72), c.buys);
        EXPECT_EQ(I16At(preview, 74), c.sells);

        const size_t selected = static_cast<size_t>(c.buys + c.sells);
        const size_t before = x.client->messages.size();
        // The 2061 comes first, then one 2075 for each cancelled order, or a single 2072 when
        // nothing was selected. All six orders make 1 + 6 = 7 answers, and an unknown symbol makes
        // 1 + 1 = 2.
        x.SendRawAndRead(QuickCancel(c.criteria), 1 + std::max<size_t>(selected, 1));
        const auto codes = x.CodesFrom(before);
        ASSERT_FALSE(codes.empty());
        EXPECT_EQ(codes[0], 2061);
        EXPECT_EQ(I16At(x.client->messages[before], 12), 0);
        if (selected == 0) {
            ASSERT_EQ(codes, (std::vector<int16_t>{2061, 2072}));
            const Bytes& none = x.client->messages.back();
            EXPECT_EQ(NumberAt(none, 98), 0.0);
            EXPECT_EQ(I16At(none, 12), 16273);
            EXPECT_EQ(I16At(none, 48), 16);
        } else {
            // Filled with one 2075 more than were selected, and the first then replaced by the
            // 2061 that leads them.
            std::vector<int16_t> expected(selected + 1, 2075);
            expected[0] = 2061;
            EXPECT_EQ(codes, expected);
        }
        // What is left is what the criteria did not select, the other member's order with it.
        size_t left = 0;
        // Both tokens have to be added up, since one of the dealer's sells is in the next expiry.
        // With all six selected only the other member's order is left: 7 - 6 = 1.
        for (int32_t token : {kToken, kNextToken}) left += x.host.BookOrders(token).size();
        EXPECT_EQ(left, 7 - selected);
    }
}

TEST(HostInquiries, AQuickCancellationBeyondTheUsersScopeIsRefused) {
    struct Case {
        const char* name;
        int32_t asker;
        int16_t branch;
        int32_t user;
        bool refused;
        // Also the number of 2075 answers expected. They come to the asker's connection even for
        // orders of another dealer, so the corporate manager gets two.
        size_t cancelled;  // of dealer 25's and dealer 26's orders, one each
    } cases[] = {
        {"a dealer's own", kDealer, 1, kDealer, false, 1},
        {"a dealer for all users", kDealer, 1, 0, true, 0},
        {"a dealer for all branches", kDealer, 0, kDealer, true, 0},
        {"a dealer for another", kDealer, 2, kOtherDealer, true, 0},
        {"a branch manager's branch", kBranchManager, 1, 0, false, 1},
        {"a branch manager for all branches", kBranchManager, 0, 0, true, 0},
        {"a branch manager for another branch", kBranchManager, 2, kOtherDealer, true, 0},
        {"a corporate manager for all", kCorpManager, 0, 0, false, 2},
        {"a corporate manager for another branch", kCorpManager, 2, 0, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exchange x(c.asker, AddBranchManager);
        ASSERT_TRUE(x.started);
        PlaceFor(x, kDealer, Buy(50, 9000));
        PlaceFor(x, kOtherDealer, Buy(50, 9000));
        x.Other(Buy(50, 9000));
        x.client->Drain(100);
        x.client->messages.clear();
        Criteria criteria;
        criteria.branch = c.branch;
        criteria.user = c.user;
        x.SendRawAndRead(Preview(criteria), 1);
        // A refused cancellation is answered by the 2061 alone, with no message per order;
        // otherwise the cancelled orders follow it.
        x.SendRawAndRead(QuickCancel(criteria), 1 + (c.refused ? 0 : c.cancelled));
        const Bytes& preview = x.client->messages[0];
        const Bytes& answer = x.client->messages[1];
        EXPECT_EQ(I16At(preview, 10), 1731);
        EXPECT_EQ(I16At(answer, 10), 2061);
        EXPECT_EQ(I16At(preview, 12), c.refused ? kQuickCancelErrorScope : 0);
        EXPECT_EQ(I16At(answer, 12), c.refused ? kQuickCancelErrorScope : 0);
        if (c.refused) {
            EXPECT_EQ(RawText(answer, 54, 128), kQuickCancelTextScope);
        } else {
            // Comparing only the buys is enough because each order placed above is a buy.
            EXPECT_EQ(I16At(preview, 72), static_cast<int16_t>(c.cancelled));
        }
        // Three orders were placed, the other member's among them. A refusal leaves all three, and
        // the widest scope here still leaves one.
        EXPECT_EQ(x.host.BookOrders(kToken).size(), 3 - c.cancelled);
    }
}

// Most of these requests name an order, trade or auction that does not exist, so the scripted
// 16104 also shows that the script comes before the host's own lookup.
TEST(HostInquiries, AnyAnswerCanBeScriptedToFail) {
    struct Case {
        int16_t code;
        Bytes request;
    } cases[] = {
        {1710, OrderInquiry(1710, 1.0)}, {1720, OrderInquiry(1720, 1.0)}, {1700, TradeInquiry(1)},
        {1730, Preview({})},             {1740, AuctionInquiry(1, 1)},    {2060, QuickCancel({})},
    };
    Exchange x;
    ASSERT_TRUE(x.started);
    PlaceFor(x, kDealer, Buy(50, 9000));
    x.client->Drain(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        x.host.ScriptOrderRefusal(c.code, {16104, 0, 1, "System could not complete your transaction."});
        const size_t from = x.client->messages.size();
        x.SendRawAndRead(c.request, 1);
        // Each answer code is the request's plus 1, 1710 giving 1711. The addition yields an int,
        // so the cast is needed inside the braces, where narrowing is not allowed.
        ASSERT_EQ(x.CodesFrom(from), std::vector<int16_t>{static_cast<int16_t>(c.code + 1)});
        EXPECT_EQ(I16At(x.client->messages[from], 12), 16104);
        EXPECT_EQ(RawText(x.client->messages[from], 54, 128), "System could not complete your transaction.");
    }
    // The scripts were used up: the order is still there, and the next preview counts it.
    EXPECT_EQ(x.host.BookOrders(kToken).size(), 1u);
    x.SendRawAndRead(Preview({}), 1);
    EXPECT_EQ(I16At(x.client->messages.back(), 12), 0);
    EXPECT_EQ(I16At(x.client->messages.back(), 72), 1);
}

// With this error code the script does not refuse the whole request: of three orders two are
// cancelled, each with a 2075, and a 2072 carrying the error and order number 0 stands for the one
// left. Which order stays is not checked.
TEST(HostInquiries, AScriptedPartialFailureCancelsAllButOneAndSays16675) {
    Exchange x;
    ASSERT_TRUE(x.started);
    for (int32_t price : {9000, 9100, 9200}) PlaceFor(x, kDealer, Buy(50, price));
    x.client->Drain(100);
    x.client->messages.clear();
    x.host.ScriptOrderRefusal(2060, {kQuickCancelErrorPartial, 0, 1, {}});
    x.SendRawAndRead(QuickCancel({}), 4);
    EXPECT_EQ(x.client->Codes(), (std::vector<int16_t>{2061, 2075, 2075, 2072}));
    const Bytes& last = x.client->messages.back();
    EXPECT_EQ(I16At(last, 12), kQuickCancelErrorPartial);
    EXPECT_EQ(NumberAt(last, 98), 0.0);
    EXPECT_EQ(x.host.BookOrders(kToken).size(), 1u);
}

TEST(HostInquiries, ABrokenInquiryIsNotAnsweredAndIsRecorded) {
    Exchange x;
    ASSERT_TRUE(x.started);
    Bytes shortInquiry = OrderInquiry(1710, 1.0);
    shortInquiry.resize(50);
    // The length at 38 is rewritten to match the shortened message, so that the host receives one
    // whole message of 50 bytes and objects to the inquiry's length, not to its framing.
    WriteBE16(shortInquiry.data() + 38, 50);
    // No answer is awaited; the pause inside SendRawAndRead gives an unwanted one time to arrive
    // before the check.
    x.SendRawAndRead(shortInquiry, 0);
    EXPECT_TRUE(x.client->messages.empty());
    const auto faults = x.host.OrderFaults();
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("1710"), std::string::npos);
    EXPECT_NE(faults[0].find("length 50"), std::string::npos);
}

namespace {

// 1040 for token 1001 as the outstanding-orders model builds it: book, branch, user, account.
Bytes OutstandingInquiry(int32_t token, char book, int16_t branch, int32_t user, const char* account, char direction,
                         int32_t sellPrice = 0, int32_t sellTime = 0, double sellNumber = 0) {
    Bytes r = BuildHostMessage(1040, 150);
    WriteBE16(r.data() + 40, 0);
    WriteBE32(r.data() + 42, static_cast<uint32_t>(token));
    r[46] = static_cast<uint8_t>(book);
    r[50] = '0';
    PutText(r, 51, "M0001", 5);
    WriteBE16(r.data() + 56, static_cast<uint16_t>(branch));
    WriteBE32(r.data() + 58, static_cast<uint32_t>(user));
    PutText(r, 62, account, 10);
    PutText(r, 72, "M0001", 5);
    WriteBE32(r.data() + 90, static_cast<uint32_t>(sellPrice));
    WriteBE32(r.data() + 102, static_cast<uint32_t>(sellTime));
    PutDouble(r, 114, sellNumber);
    r[122] = static_cast<uint8_t>(direction);
    return r;
}

}  // namespace

// The outstanding-orders inquiry within the asker's scope: a dealer's own orders, a branch
// manager's branch, the member's for a corporate manager; beyond it, or for a token the host does
// not know, the error and its text at 54.
TEST(HostInquiries, TheOutstandingOrdersInquiryAnswersWithinTheAskersScope) {
    struct Case {
        const char* name;
        int32_t asker;
        int16_t branch;
        int32_t user;
        int32_t token;
        int16_t error;
        int16_t sells;  // of dealer 25's two and dealer 26's one
    } cases[] = {
        {"a dealer's own", kDealer, 1, kDealer, kToken, 0, 2},
        {"a dealer for all users", kDealer, 1, 0, kToken, kQuickCancelErrorScope, 0},
        {"a dealer for another", kDealer, 2, kOtherDealer, kToken, kQuickCancelErrorScope, 0},
        {"a branch manager's branch", kBranchManager, 1, 0, kToken, 0, 2},
        {"a branch manager for another branch", kBranchManager, 2, 0, kToken, kQuickCancelErrorScope, 0},
        {"a corporate manager for all", kCorpManager, 0, 0, kToken, 0, 3},
        {"a token the host does not know", kCorpManager, 0, 0, 4242, kInquiryErrorNotFound, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exchange x(c.asker, AddBranchManager);
        ASSERT_TRUE(x.started);
        // The worst price is placed first, so an answer in order of arrival would fail the checks
        // below. The other member's sell matches dealer 26's price, and the count of sells shows
        // that it was left out.
        const double first = PlaceFor(x, kDealer, Sell(50, 10100));
        const double second = PlaceFor(x, kDealer, Sell(100, 10050));
        PlaceFor(x, kOtherDealer, Sell(150, 10000));
        x.Other(Sell(50, 10000));
        x.client->Drain(100);
        x.client->messages.clear();
        x.SendRawAndRead(OutstandingInquiry(c.token, '1', c.branch, c.user, "ALL", ' '), 1);
        // Copied, not referenced: the messages are cleared before the second request, which still
        // takes its paging position from this answer.
        const Bytes a = x.client->messages.at(0);
        EXPECT_EQ(I16At(a, 10), 1041);
        EXPECT_EQ(I16At(a, 12), c.error);
        if (c.error != 0) {
            EXPECT_EQ(a.size(), 54u + 128u);
            continue;
        }
        ASSERT_EQ(a.size(), 408u);
        EXPECT_EQ(I32At(a, 40), kToken);
        EXPECT_EQ(I16At(a, 44), 0);
        EXPECT_EQ(I16At(a, 46), c.sells);
        // Best price first: dealer 26's 100.00 (when in scope), then 100.50, then 101.00.
        const size_t last = 224 + 42 * static_cast<size_t>(c.sells - 1);
        EXPECT_EQ(I32At(a, last + 20), 10100);
        EXPECT_EQ(std::bit_cast<double>(ReadBE64(a.data() + last + 30)), first);
        EXPECT_EQ(std::bit_cast<double>(ReadBE64(a.data() + last - 42 + 30)), second);
        EXPECT_EQ(a[last + 6], '1');
        EXPECT_EQ(I32At(a, last + 38), 50);
        // The total volume in scope: 50 + 100 = 150 for dealer 25's orders, and 300 with dealer
        // 26's 150.
        EXPECT_EQ(std::bit_cast<double>(ReadBE64(a.data() + 400)), c.sells == 3 ? 300.0 : 150.0);
        // Page Down after the best sell: the rest.
        x.client->messages.clear();
        const size_t best = 224;
        x.SendRawAndRead(OutstandingInquiry(kToken, '1', c.branch, c.user, "ALL", 'D', I32At(a, best + 20),
                                            I32At(a, best + 26), std::bit_cast<double>(ReadBE64(a.data() + best + 30))),
                         1);
        // The sell named as the position is itself excluded, so one fewer comes back: two of
        // three, or one of two.
        EXPECT_EQ(I16At(x.client->messages.at(0), 46), c.sells - 1);
    }
}
